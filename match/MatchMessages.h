#pragma once
// The messages of an online match, with their type numbers (the match group has no
// protocol class: its numbers are written here, once).

#include <array>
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

// Contracts travel as their KingdomType value; None is never sent.
inline constexpr std::int32_t kFirstKingdom = 0;
inline constexpr std::int32_t kLastKingdom = 4;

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

// One contract of the game already played, as the game server scored it.
struct PlayedContract {
  std::int32_t Kingdom = 0;
  std::int32_t Chooser = 0;
  std::int32_t Seed = 0;
  std::array<std::int32_t, kMatchSeats> Scores{};

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(Kingdom, kFirstKingdom, kLastKingdom) && s.Packed(Chooser, 0, kMatchSeats - 1) &&
           s.Packed(Seed, 0, 0x7FFF - 1) && s.Int32(Scores[0]) && s.Int32(Scores[1]) && s.Int32(Scores[2]) &&
           s.Int32(Scores[3]);
  }
};

// One move of the current contract, in the order the game server relayed it, packed into
// one number: a card is seat * 16 + hand position (0..63), a pass 64 + seat, a seat's
// doubles 128 + seat * 32 + a mask of the doubled cards (bit s: the queen of suit s, bit 4:
// the King of Hearts).
namespace HistoryMove {
inline constexpr std::int32_t kPass = 64;
inline constexpr std::int32_t kDoubles = 128;
inline constexpr std::int32_t kKingBit = 16;
inline constexpr std::int32_t kLast = 255;
inline constexpr std::int32_t Card(int seat, int handPosition) { return seat * 16 + handPosition; }
inline constexpr std::int32_t Pass(int seat) { return kPass + seat; }
inline constexpr std::int32_t Doubles(int seat, int mask) { return kDoubles + seat * 32 + mask; }
} // namespace HistoryMove

// Every contract of a game has at most 52 cards, 3 passes per card and 4 seats' doubles.
inline constexpr std::size_t kMaxHistoryMoves = 52 * 4 + 4;
inline constexpr std::size_t kMaxPlayedContracts = 20;

// Everything a rejoined table needs to stand where the game is; follows an approved
// RejoinResponse. Bounded to one frame.
struct MatchHistoryMessage {
  std::int32_t FirstChooser = -1; // the game's first chooser, -1 before the first contract
  std::vector<PlayedContract> Contracts;
  std::int32_t Chooser = -1;       // of the current contract
  std::int32_t Kingdom = -1;       // -1 while the contract is not chosen
  std::vector<std::int32_t> Moves; // see HistoryMove

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(FirstChooser, -1, kMatchSeats - 1) && s.Array(Contracts) &&
           Contracts.size() <= kMaxPlayedContracts && s.Packed(Chooser, -1, kMatchSeats - 1) &&
           s.Packed(Kingdom, -1, kLastKingdom) &&
           s.Array(Moves, [](Stream& io, std::int32_t& move) { return io.Packed(move, 0, HistoryMove::kLast); }) &&
           Moves.size() <= kMaxHistoryMoves;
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
