#pragma once
// The messages of an online match, with their type numbers (the match group has no
// protocol class: its numbers are written here, once).

#include <cstdint>
#include <string>
#include <vector>

#include "match/MatchRecords.h"
#include "rules/CardData.h"

namespace trix {

namespace MatchMessageType {
inline constexpr std::uint16_t RegisterPlayerRequest = 30700;
inline constexpr std::uint16_t RegisterPlayerResponse = 30720;
inline constexpr std::uint16_t MatchReady = 30730;
inline constexpr std::uint16_t ChooseCardRequest = 30740;
inline constexpr std::uint16_t ChooseCardResponse = 30760;
inline constexpr std::uint16_t RejoinRequest = 30780;
inline constexpr std::uint16_t RejoinResponse = 30800;
inline constexpr std::uint16_t SyncKingdomRequest = 30820;
inline constexpr std::uint16_t SyncKingdomResponse = 30840;
inline constexpr std::uint16_t SyncDoublesRequest = 30860;
inline constexpr std::uint16_t SyncDoublesResponse = 30880;
// Rejoining a held seat: the seat's secret (both ways), the table's history for a rejoined
// seat, and a seat's player leaving or coming back.
inline constexpr std::uint16_t SeatToken = 30900;
inline constexpr std::uint16_t MatchHistory = 30920;
inline constexpr std::uint16_t SeatAway = 30940;
} // namespace MatchMessageType

struct RegisterPlayerRequestMessage {
  std::string Name;
  std::int32_t PreviousIndex = -1; // -1: no previous seat
  std::string Image;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.String(Name) && s.Packed(PreviousIndex, -1, kMatchSeats - 1) && s.String(Image);
  }
};

struct RegisterPlayerResponse {
  MatchPlayer CurrentPlayer;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Record(CurrentPlayer);
  }
};

struct MatchReady {
  GameMatch Match;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Record(Match);
  }
};

// The request and the relayed response carry the same fields.
struct ChooseCardMessage {
  std::int32_t PlayerIndex = 0;
  std::int32_t ChoosenCard = 0; // hand position 0..12, or kPassCard
  bool IsPass = false;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(PlayerIndex, 0, kMatchSeats - 1) && s.Packed(ChoosenCard, kPassCard, kHandCards - 1) &&
           (ChoosenCard >= 0 || ChoosenCard == kPassCard) && s.Bool(IsPass);
  }
};
using ChooseCardRequestMessage = ChooseCardMessage;
using ChooseCardResponse = ChooseCardMessage;

struct SyncKingdomMessage {
  std::int32_t PlayerIndex = 0;
  std::int32_t KingdomType = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(PlayerIndex, 0, kMatchSeats - 1) && s.Packed(KingdomType, kFirstKingdom, kLastKingdom);
  }
};
using SyncKingdomRequest = SyncKingdomMessage;
using SyncKingdomResponse = SyncKingdomMessage;

struct SyncDoublesMessage {
  std::int32_t PlayerIndex = 0;
  std::vector<CardData> Doubles;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(PlayerIndex, 0, kMatchSeats - 1) &&
           s.Array(Doubles, [](Stream& io, CardData& card) { return SerializeCard(io, card); }) &&
           Doubles.size() <= static_cast<std::size_t>(kHandCards);
  }
};
using SyncDoublesRequest = SyncDoublesMessage;
using SyncDoublesResponse = SyncDoublesMessage;

struct RejoinRequestMessage {
  std::string Name;
  std::string Image;
  std::int32_t PlayerIndex = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.String(Name) && s.String(Image) && s.Packed(PlayerIndex, 0, kMatchSeats - 1);
  }
};

struct RejoinResponse {
  MatchPlayer CurrentPlayer;
  bool IsApproved = false;
  GameMatch Match;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Record(CurrentPlayer) && s.Bool(IsApproved) && s.Record(Match);
  }
};

// A seat's secret: sent by the game server with every registration answer, and by a client
// just before its rejoin request, as the proof that the seat is its own.
inline constexpr std::size_t kSeatTokenLength = 32; // 128 bits as hex text

struct SeatTokenMessage {
  std::int32_t PlayerIndex = 0;
  std::string Token;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(PlayerIndex, 0, kMatchSeats - 1) && s.String(Token) && Token.size() == kSeatTokenLength;
  }
};

// A seat's player has left (its seat is held, the computer plays it) or is back.
struct SeatAwayMessage {
  std::int32_t PlayerIndex = 0;
  bool IsAway = false;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(PlayerIndex, 0, kMatchSeats - 1) && s.Bool(IsAway);
  }
};

} // namespace trix
