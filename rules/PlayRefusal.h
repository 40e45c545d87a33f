#pragma once
// Why a card of the seat's hand may not be played now, so that a person who picks it is
// told the rule instead of nothing. The same rules as the playable cards of TrixLogic.

#include "rules/CardType.h"
#include "rules/KingdomType.h"
#include "rules/TrixLogic.h"

namespace trix {

struct PlayRefusal {
  enum class Reason {
    None,         // the card may be played
    Played,       // no longer in the hand
    FollowSuit,   // suit: the led suit, which the seat still holds
    JackFirst,    // Trix: the seat holds a jack, which must be laid first
    SuitNotOpen,  // Trix: suit's jack is not laid yet
    NotNextInRow, // Trix: the row of suit goes on only with the ranks below and above
  };
  Reason reason = Reason::None;
  CardType suit = CardType::Spades;
  int below = 0; // NotNextInRow: printed rank that fits under the row, 0 for none
  int above = 0; // NotNextInRow: printed rank that fits over the row, 0 for none
};

// Arguments as TrixLogic::GetHighLightedCards; card is one of myCards.
PlayRefusal WhyNotPlayable(KingdomType kingdom, CardSpan groundCards, CardSpan myCards, const CardData* firstDealerCard,
                           const CardData& card);

} // namespace trix
