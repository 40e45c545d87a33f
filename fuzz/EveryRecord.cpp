// Every wire record a peer can send: the messages come from the subsystems' message tables,
// so a new message is fuzzed as soon as it has its row; records that only travel inside
// messages are listed here.
#include "fuzz/EveryRecord.h"

#include <string>
#include <vector>

#include "fuzz/RecordFuzz.h"
#include "match/MatchMessageTable.h"
#include "match/MatchMessages.h"
#include "net/core/PlayerAdmission.h"
#include "net/core/Property.h"
#include "net/rooms/RoomsMessageTable.h"
#include "net/transport/NetworkMessageType.h"
#include "services/ServicesMessageTable.h"

namespace Corvane::fuzzing {
namespace {

// The array readers of each field type.
struct Arrays {
  std::vector<Property> items;
  std::vector<std::int32_t> numbers;
  std::vector<std::string> texts;
  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Array(items) && s.Array(numbers) && s.Array(texts);
  }
};

template <class Table>
void FuzzTable(const Table& table, std::span<const std::uint8_t> payload) {
  ForEachMessage(table, [&](const auto& row) { FuzzRecord<RecordOf<decltype(row)>>(payload); });
}

} // namespace

void FuzzEveryRecord(std::span<const std::uint8_t> payload) {
  FuzzTable(kRoomsMessages, payload);
  FuzzTable(trix::kServicesMessages, payload);
  FuzzTable(trix::kMatchMessages, payload);
  // Parts of messages, and the layer's own error event.
  FuzzRecord<Property>(payload);
  FuzzRecord<SpawnedGameNetwork>(payload);
  FuzzRecord<ErrorMessage>(payload);
  FuzzRecord<Arrays>(payload);
  FuzzRecord<trix::MatchPlayer>(payload);
  FuzzRecord<trix::GameMatch>(payload);
}

} // namespace Corvane::fuzzing
