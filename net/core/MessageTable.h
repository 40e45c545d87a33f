#pragma once
// The building blocks of a message table: one row per wire message, tying its type
// number to its record and to who sends it to whom. Each subsystem keeps one table
// (net/rooms/RoomsMessageTable.h, services/ServicesMessageTable.h,
// match/MatchMessageTable.h); the fuzzer, the type-number test and the handler checks
// walk the tables, so a message is declared in one row.
//
//   inline constexpr auto kChatMessages = std::make_tuple(
//       MessageRow<SendPublicChatTextMessage>{160, "SendPublicChatText", {{Client, Master}, ...}});
//   ForEachMessage(kChatMessages, [](const auto& row) { ... RecordOf<decltype(row)> ... });

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace Corvane {

// The processes that exchange messages.
enum class Peer : std::uint8_t { Client, Master, Zone, Game };

struct Route {
  Peer from = Peer::Client;
  Peer to = Peer::Client;
};

// The record of a message sent as its type alone.
struct EmptyMessage {
  template <class Stream>
  bool Serialize(Stream&) {
    return true;
  }
};

inline constexpr std::size_t kMaxRoutes = 4;

template <class Record>
struct MessageRow {
  using RecordType = Record;

  std::uint16_t type = 0;
  std::string_view name;
  // Up to kMaxRoutes routes; unused ones are {Client, Client}. No route: reserved, never sent.
  std::array<Route, kMaxRoutes> routes{};
  std::size_t routeCount = 0;

  constexpr bool ReceivedBy(Peer peer) const {
    for (std::size_t i = 0; i < routeCount; ++i)
      if (routes[i].to == peer) return true;
    return false;
  }
  constexpr bool SentBy(Peer peer) const {
    for (std::size_t i = 0; i < routeCount; ++i)
      if (routes[i].from == peer) return true;
    return false;
  }
  constexpr bool IsReserved() const { return routeCount == 0; }
};

// A row of a table: Message<Record>(type, "Name", {{Peer::Client, Peer::Master}}).
template <class Record, std::size_t N>
constexpr MessageRow<Record> Message(std::uint16_t type, std::string_view name, const Route (&routes)[N]) {
  static_assert(N <= kMaxRoutes, "a message has at most kMaxRoutes routes");
  MessageRow<Record> row{type, name, {}, N};
  for (std::size_t i = 0; i < N; ++i) row.routes[i] = routes[i];
  return row;
}

// A reserved number: never sent, no handler.
template <class Record = EmptyMessage>
constexpr MessageRow<Record> ReservedMessage(std::uint16_t type, std::string_view name) {
  return MessageRow<Record>{type, name, {}, 0};
}

template <class Row>
using RecordOf = typename std::remove_cvref_t<Row>::RecordType;

// Calls visit(row) for every row of a table (a tuple of MessageRow), in order.
template <class Table, class Visit>
constexpr void ForEachMessage(const Table& table, Visit&& visit) {
  std::apply([&](const auto&... row) { (visit(row), ...); }, table);
}

// The number of rows of a table and whether two of them share a type number.
template <class Table>
constexpr bool HasUniqueTypes(const Table& table) {
  std::array<std::uint16_t, std::tuple_size_v<Table>> types{};
  std::size_t n = 0;
  ForEachMessage(table, [&](const auto& row) { types[n++] = row.type; });
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (types[i] == types[j]) return false;
  return true;
}

} // namespace Corvane
