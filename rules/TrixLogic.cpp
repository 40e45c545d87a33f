/*
 * Applies the rules of the contract held in KingdomType to lists of card pointers: which cards a
 * seat may play, who takes a trick, what it costs and when the contract is over. DoRoundLogic
 * scores against the winner that GetHighestPlayedCard finds. IsShouldEndGame reads the deck
 * through the card manager instead, so a played card must already have IsAvailable cleared when it
 * is asked. Nothing here changes a card, and null entries in the lists are skipped.
 */
#include "rules/TrixLogic.h"

#include "rules/CardManager.h"

namespace trix {

namespace {

using Kingdom = trix::KingdomType;
using Suit = trix::CardType;

constexpr int kJack = 11;
constexpr int kQueen = 12;
constexpr int kKing = 13;
constexpr int kAce = 14;

bool IsAvailable(const CardData* card) { return card && card->IsAvailable; }

// Same suit and neighbouring number: never across suits (the 2 of one suit is not next to the ace of the last).
bool IsAdjacentToLaid(const CardData& card, CardSpan laid) {
  for (const CardData* other : laid) {
    if (!other || other->CardType != card.CardType) continue;
    // A row grows one step at a time in both directions: beside a laid CardNumber of 20, 19 and 21
    // fit but 22 must wait.
    const int difference = card.CardNumber - other->CardNumber;
    if (difference == 1 || difference == -1) return true;
  }
  return false;
}

// Played cards stay in myCards, so without the availability test a seat would remain bound to a
// jack it has already laid.
bool HoldsAvailableJack(CardSpan myCards) {
  for (const CardData* card : myCards) {
    if (IsAvailable(card) && card->CardPrintedNumber == kJack) return true;
  }
  return false;
}

} // namespace

// Only the address is kept, so the card manager must outlive this object.
TrixLogic::TrixLogic(CardManager& cardManager) : _cardMananger(&cardManager) {}

std::vector<CardData*> TrixLogic::GetHighLightedCards(CardSpan groundCards, CardSpan myCards,
                                                      const CardData* firstDealerCard) const {
  std::vector<CardData*> result;
  GetHighLightedCards(groundCards, myCards, firstDealerCard, result);
  return result;
}

void TrixLogic::GetHighLightedCards(CardSpan groundCards, CardSpan myCards, const CardData* firstDealerCard,
                                    std::vector<CardData*>& out) const {
  // Clearing comes first because the follow-suit step below reads an empty out as "no card of the
  // led suit".
  out.clear();
  if (KingdomType == Kingdom::Trix) {
    // A seat that holds a jack must lay a jack; on an empty layout only jacks open a row.
    if (groundCards.empty() || HoldsAvailableJack(myCards)) {
      for (CardData* card : myCards) {
        if (IsAvailable(card) && card->CardPrintedNumber == kJack) out.push_back(card);
      }
      return;
    }
    for (CardData* card : myCards) {
      if (IsAvailable(card) && IsAdjacentToLaid(*card, groundCards)) out.push_back(card);
    }
    return;
  }
  // Trick contracts: follow suit when possible, anything otherwise.
  if (firstDealerCard) {
    for (CardData* card : myCards) {
      if (IsAvailable(card) && card->CardType == firstDealerCard->CardType) out.push_back(card);
    }
    // A seat that still holds the led suit stops here; one that is out of it falls through and may
    // play its whole remaining hand.
    if (!out.empty()) return;
  }
  for (CardData* card : myCards) {
    if (IsAvailable(card)) out.push_back(card);
  }
}

CardData* TrixLogic::GetHighestPlayedCard(CardSpan allGroundCards, CardData* firstDealerCard) const {
  if (!firstDealerCard) return nullptr;
  CardData* highest = nullptr;
  for (CardData* card : allGroundCards) {
    if (!card || card->CardType != firstDealerCard->CardType) continue;
    // Other suits were skipped above, so an off-suit ace never beats a low card of the led suit.
    if (!highest || card->CardNumber > highest->CardNumber) highest = card;
  }
  return highest ? highest : firstDealerCard;
}

std::vector<CardAction> TrixLogic::DoRoundLogic(CardSpan allGroundCards, CardData* firstDealerCard) const {
  std::vector<CardAction> actions;
  CardData* winner = GetHighestPlayedCard(allGroundCards, firstDealerCard);
  if (!winner) return actions;
  const int winnerSeat = winner->PlayerIndex;

  switch (KingdomType) {
    case Kingdom::King_Of_Hearts: {
      CardData* king = GetKingHearts(allGroundCards);
      if (!king) {
        // A zero entry is still added, because entry 0 names the seat that leads next.
        actions.emplace_back(winnerSeat, 0);
      } else if (king != winner) {
        // Only the penalty doubles: an ace taking a doubled king costs its player 150, while the
        // king's player still gets 75.
        actions.emplace_back(winnerSeat, king->IsDoubled ? -150 : -75);
        actions.emplace_back(king->PlayerIndex, 75);
      } else if (king != firstDealerCard) {
        // The king itself won a trick that another card led, so the leader gets the bonus: a led 5
        // of Hearts under a plain king gives -75 to the king's seat and 75 to the leader.
        actions.emplace_back(winnerSeat, king->IsDoubled ? -150 : -75);
        actions.emplace_back(firstDealerCard->PlayerIndex, 75);
      } else {
        // Leading the King and taking it back: no one else to reward, and no doubling penalty.
        actions.emplace_back(winnerSeat, -75);
      }
      break;
    }
    case Kingdom::Queens: {
      int score = 0;
      for (const CardData* card : allGroundCards) {
        // All queens of the trick add up in one entry for the winner: one plain and one doubled
        // make -25 - 50 = -75.
        if (card && card->CardPrintedNumber == kQueen) score += card->IsDoubled ? -50 : -25;
      }
      actions.emplace_back(winnerSeat, score);
      for (const CardData* card : allGroundCards) {
        if (!card || card->CardPrintedNumber != kQueen) continue;
        // Each queen that did not win pays 25 to the seat that played it, doubled or not. A queen
        // that won pays the leader instead, and nobody if she was the lead.
        if (card != winner) {
          actions.emplace_back(card->PlayerIndex, 25);
        } else if (card != firstDealerCard) {
          actions.emplace_back(firstDealerCard->PlayerIndex, 25);
        }
      }
      break;
    }
    case Kingdom::Latches:
      actions.emplace_back(winnerSeat, -15);
      break;
    case Kingdom::Diamond: {
      int score = 0;
      for (const CardData* card : allGroundCards) {
        // Diamonds count whatever suit was led, so three of them in a trick cost its winner 30.
        if (card && card->CardType == Suit::Diamond) score -= 10;
      }
      actions.emplace_back(winnerSeat, score);
      break;
    }
    case Kingdom::Trix:
    case Kingdom::None:
    default:
      actions.emplace_back(winnerSeat, 0);
      break;
  }
  return actions;
}

std::vector<CardAction> TrixLogic::CalculateTrixScore(std::span<const int> playersOrdered) const {
  std::vector<CardAction> actions;
  actions.reserve(playersOrdered.size());
  for (std::size_t i = 0; i < playersOrdered.size(); ++i) {
    // The first seat gets (4 - 0) * 50 = 200 and the fourth (4 - 3) * 50 = 50; the list must hold
    // no more than four seats for the scores to stay positive.
    actions.emplace_back(playersOrdered[i], (4 - static_cast<int>(i)) * 50);
  }
  return actions;
}

bool TrixLogic::IsPlayed(trix::CardType type, int printedNumber) const {
  const CardData* card = _cardMananger->GetCard(type, printedNumber);
  // A card the deck does not hold counts as not played, which keeps a contract that waits for it
  // open.
  return card && !card->IsAvailable;
}

bool TrixLogic::IsShouldEndGame() const {
  switch (KingdomType) {
    case Kingdom::King_Of_Hearts:
      // The contract ends as soon as its last penalty card is out, even with cards left in the
      // hands; the queens and diamonds below work alike.
      return IsPlayed(Suit::Hearts, kKing);
    case Kingdom::Queens:
      return IsPlayed(Suit::Spades, kQueen) && IsPlayed(Suit::Hearts, kQueen) && IsPlayed(Suit::Diamond, kQueen) &&
             IsPlayed(Suit::Caro, kQueen);
    case Kingdom::Latches:
    case Kingdom::Trix:
      for (int rank = 2; rank <= kAce; ++rank) {
        for (int suit = 0; suit < 4; ++suit) {
          // These two contracts run until all 52 cards are played, so the first card still in a
          // hand settles the answer. The cast relies on the suits being numbered 0 to 3.
          if (!IsPlayed(static_cast<Suit>(suit), rank)) return false;
        }
      }
      return true;
    case Kingdom::Diamond:
      for (int rank = 2; rank <= kAce; ++rank) {
        if (!IsPlayed(Suit::Diamond, rank)) return false;
      }
      return true;
    case Kingdom::None:
    default:
      return false;
  }
}

int TrixLogic::GetFirstPlayerIndex() const {
  const CardData* seven = _cardMananger->GetCard(Suit::Hearts, 7);
  return seven ? seven->PlayerIndex : -1;
}

CardData* TrixLogic::GetKingHearts(CardSpan cards) {
  for (CardData* card : cards) {
    if (card && card->Is(Suit::Hearts, kKing)) return card;
  }
  return nullptr;
}

bool TrixLogic::CanDouble(CardSpan cards) const {
  switch (KingdomType) {
    case Kingdom::King_Of_Hearts:
      return GetKingHearts(cards) != nullptr;
    case Kingdom::Queens:
      for (const CardData* card : cards) {
        if (card && card->CardPrintedNumber == kQueen) return true;
      }
      return false;
    default:
      return false;
  }
}

std::optional<std::vector<CardData*>> TrixLogic::GetPossibleDoubles(CardSpan cards) const {
  switch (KingdomType) {
    case Kingdom::King_Of_Hearts:
      // The list has one entry even when the king is absent, so test the entry for null rather
      // than the list for emptiness.
      return std::vector<CardData*>{GetKingHearts(cards)};
    case Kingdom::Queens: {
      std::vector<CardData*> queens;
      for (CardData* card : cards) {
        if (card && card->CardPrintedNumber == kQueen) queens.push_back(card);
      }
      return queens;
    }
    default:
      return std::nullopt;
  }
}

bool TrixLogic::IsVIPCard(const CardData* card) const {
  if (!card) return false;
  switch (KingdomType) {
    case Kingdom::Diamond:
      return card->CardType == Suit::Diamond;
    case Kingdom::Queens:
      return card->CardPrintedNumber == kQueen;
    case Kingdom::King_Of_Hearts:
      return card->Is(Suit::Hearts, kKing);
    default:
      return false;
  }
}

} // namespace trix
