#pragma once
// What one seat sees at the table when it must decide: its own hand, every card played
// and every pass in order, the doubled cards on show, the contract and the scores. It
// holds copies, never the deck, so a computer player cannot reach another seat's
// hidden cards.

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "rules/CardData.h"
#include "rules/KingdomType.h"

namespace trix {

// The CardIndex of another seat's card in a view: blank.
inline constexpr std::int32_t kHiddenCardIndex = -1;

// One play of the contract: a card laid by Seat, or a pass (no card).
struct SeatEvent {
  int Seat = 0;
  std::optional<CardData> Card;
};

struct SeatView {
  int Seat = 0;
  KingdomType Kingdom = KingdomType::None;
  std::vector<CardData> MyCards;         // the seat's 13 dealt cards, ascending, played ones included
  std::vector<SeatEvent> Events;         // the contract's plays and passes, oldest first
  std::vector<CardData> Doubled;         // every doubled card on show; PlayerIndex is its holder
  std::array<int, 4> Scores{};           // contract scores so far, in seat order
  std::vector<KingdomType> PastKingdoms; // contracts chosen in this round (holds None)
  int TrickCards = 0;                    // cards of the trick in progress (trick contracts)
  int FirstSeat = -1;                    // the chooser, who makes the contract's first play

  // The cards played so far, most recent first (the table's order).
  std::vector<CardData> PlayedMostRecentFirst() const;
};

// The view of seat from the deck's 52 cards and the table's public record. Copies the
// seat's own cards, the played cards and the doubled ones, nothing else; the others'
// cards carry kHiddenCardIndex.
SeatView MakeSeatView(int seat, std::span<const CardData> deck, KingdomType kingdom, std::span<const SeatEvent> events,
                      const std::array<int, 4>& scores, std::span<const KingdomType> pastKingdoms, int trickCards,
                      int firstSeat);

} // namespace trix
