#pragma once
// The wire records of an online match: one seat (MatchPlayer), the match (GameMatch), a
// card as it travels (CardData) and the history a rejoined table replays. Every field that
// becomes an index is read with its bounds, so a seat, hand position, card number or suit
// out of range fails the read.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/CardData.h"

namespace trix {

inline constexpr int kMatchSeats = 4;
inline constexpr int kHandCards = 13;
// Contracts of a whole match: four rounds of five.
inline constexpr int kMatchContracts = 20;
// The hand position a pass travels with.
inline constexpr std::int32_t kPassCard = -10;

// Contracts travel as their KingdomType value; None is never sent.
inline constexpr std::int32_t kFirstKingdom = 0;
inline constexpr std::int32_t kLastKingdom = 4;

// A card on the wire: number, printed rank, suit, holder, hand position (packed), then the
// two flags. The rank and suit must agree with the number, as the deck builds them.
template <class Stream>
bool SerializeCard(Stream& s, CardData& card) {
  auto suit = static_cast<std::int32_t>(card.CardType);
  if (!(s.Packed(card.CardNumber, 0, 51) && s.Packed(card.CardPrintedNumber, 2, 14) && s.Packed(suit, 0, 3) &&
        s.Packed(card.PlayerIndex, 0, kMatchSeats - 1) && s.Packed(card.CardIndex, 0, kHandCards - 1) &&
        s.Bool(card.IsAvailable) && s.Bool(card.IsDoubled))) {
    return false;
  }
  card.CardType = static_cast<trix::CardType>(suit);
  return card.CardNumber == 13 * suit + card.CardPrintedNumber - 2;
}

// One seat of the match.
class MatchPlayer {
 public:
  std::string Image; // the avatar index as decimal text
  std::string Name;
  std::int32_t PlayerIndex = 0; // seat 0..3
  std::int32_t ConnectionId = 0;
  // The hand positions this seat played in the current deal, in order; unplayed entries 0.
  std::vector<std::int32_t> Memento = std::vector<std::int32_t>(kHandCards, 0);

  // Records one move: a pass (or anything outside 0..12) and a fourteenth card are ignored.
  void Add(std::int32_t choosenCard) {
    if (choosenCard < 0 || choosenCard >= kHandCards || _mementoIndex >= kHandCards) return;
    if (Memento.size() < static_cast<std::size_t>(kHandCards)) Memento.resize(kHandCards, 0);
    Memento[static_cast<std::size_t>(_mementoIndex++)] = choosenCard;
  }
  int MementoCount() const { return _mementoIndex; }

  template <class Stream>
  bool Serialize(Stream& s) {
    if (!(s.String(Image) && s.String(Name) && s.Packed(PlayerIndex, 0, kMatchSeats - 1) && s.Packed(ConnectionId)))
      return false;
    if constexpr (Stream::IsReading) {
      return s.Array(Memento, [](Stream& in, std::int32_t& entry) { return in.Packed(entry, 0, kHandCards - 1); }) &&
             Memento.size() <= static_cast<std::size_t>(kHandCards);
    } else {
      return s.Array(Memento);
    }
  }

 private:
  int _mementoIndex = 0; // not on the wire
};

// The match: the seed of the current deal and the seats.
struct GameMatch {
  std::int16_t RandomSeed = 0;
  // The seats in seat order. A match ready to play holds all four; a record sent before
  // then (a rejoin answer) holds the seats taken so far, each naming its seat.
  std::vector<MatchPlayer> Players;
  bool IsMatchStarted = false;
  bool IsMatchEnded = false;

  template <class Stream>
  bool Serialize(Stream& s) {
    std::int32_t seed = RandomSeed; // widened with its sign; the reader keeps the low 16 bits
    if (!s.Packed(seed)) return false;
    RandomSeed = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(seed) & 0xFFFFu));
    return s.Array(Players) && Players.size() <= static_cast<std::size_t>(kMatchSeats) && s.Bool(IsMatchStarted) &&
           s.Bool(IsMatchEnded);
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

} // namespace trix
