/*
 * Finds the rule that keeps a card from being played, or returns a default PlayRefusal when none
 * does. Trick contracts only require following the led suit, while Trix builds each suit outward
 * from its jack.
 */
#include "rules/PlayRefusal.h"

#include <algorithm>

namespace trix {
namespace {

constexpr int kJack = 11;
constexpr int kAce = 14;
constexpr int kTwo = 2;

bool Holds(CardSpan cards, auto&& wanted) {
  return std::any_of(cards.begin(), cards.end(), [&](const CardData* c) { return c && c->IsAvailable && wanted(*c); });
}

} // namespace

PlayRefusal WhyNotPlayable(KingdomType kingdom, CardSpan groundCards, CardSpan myCards, const CardData* firstDealerCard,
                           const CardData& card) {
  using Reason = PlayRefusal::Reason;
  if (!card.IsAvailable) return {Reason::Played, card.CardType};
  if (kingdom != KingdomType::Trix) {
    if (!firstDealerCard || card.CardType == firstDealerCard->CardType) return {};
    const CardType led = firstDealerCard->CardType;
    // Holds ignores played cards, so a seat that has run out of the led suit may throw anything.
    if (Holds(myCards, [led](const CardData& c) { return c.CardType == led; })) return {Reason::FollowSuit, led};
    return {};
  }
  if (card.CardPrintedNumber == kJack) return {};
  // A jack of any suit still in hand blocks every other card, even one that would fit its row.
  if (Holds(myCards, [](const CardData& c) { return c.CardPrintedNumber == kJack; }))
    return {Reason::JackFirst, card.CardType};
  // The laid cards of a suit are one run through its jack.
  int low = 0;
  int high = 0;
  for (const CardData* laid : groundCards) {
    if (!laid || laid->CardType != card.CardType) continue;
    // Ranks start at 2, so a low of 0 means no card of the suit is laid yet.
    if (low == 0 || laid->CardPrintedNumber < low) low = laid->CardPrintedNumber;
    high = std::max(high, laid->CardPrintedNumber);
  }
  if (low == 0) return {Reason::SuitNotOpen, card.CardType};
  if (card.CardPrintedNumber == low - 1 || card.CardPrintedNumber == high + 1) return {};
  // Reports the ranks that would fit, with 0 for a finished side: a run from 9 to 14 gives 8 and
  // 0.
  return {Reason::NotNextInRow, card.CardType, low > kTwo ? low - 1 : 0, high < kAce ? high + 1 : 0};
}

} // namespace trix
