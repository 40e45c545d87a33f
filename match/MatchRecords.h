#pragma once
// The wire records of an online match: one seat (MatchPlayer), the match (GameMatch) and
// a card as it travels (CardData). Every field that becomes an index is read with its
// bounds, so a seat, hand position, card number or suit out of range fails the read.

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

} // namespace trix
