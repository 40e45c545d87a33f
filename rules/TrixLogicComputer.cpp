// The computer seat: its choice of contract and of the card to play.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "rules/TrixLogic.h"

namespace trix {

namespace {

using Kingdom = trix::KingdomType;
using Suit = trix::CardType;
using engine::Debug;

constexpr int kJack = 11;
constexpr int kQueen = 12;
constexpr int kKing = 13;
constexpr int kAce = 14;
constexpr int kLeadChoices = 4;

bool IsAvailable(const CardData* card) { return card && card->IsAvailable; }

bool Contains(std::span<const Kingdom> kingdoms, Kingdom type) {
  return std::find(kingdoms.begin(), kingdoms.end(), type) != kingdoms.end();
}

CardData* FirstAvailable(CardSpan cards, Suit suit, int printedNumber) {
  for (CardData* card : cards) {
    if (IsAvailable(card) && card->Is(suit, printedNumber)) return card;
  }
  return nullptr;
}

bool HasAvailableOfSuit(CardSpan cards, Suit suit) {
  for (const CardData* card : cards) {
    if (IsAvailable(card) && card->CardType == suit) return true;
  }
  return false;
}

} // namespace

Kingdom TrixLogic::DetermineKingdoms(CardSpan cards, std::span<const Kingdom> pastKingdoms) {
  KingdomType = Kingdom::None;
  int rankSum = 0;
  int diamonds = 0;
  CardData* kingOfHearts = nullptr;
  bool hasQueen = false;
  for (CardData* card : cards) {
    if (!card) continue;
    rankSum += card->CardPrintedNumber;
    if (card->CardType == Suit::Diamond) ++diamonds;
    if (card->CardPrintedNumber == kQueen) hasQueen = true;
    if (!kingOfHearts && card->Is(Suit::Hearts, kKing)) kingOfHearts = card;
  }
  // Single precision on purpose. Both average rules are strict: exactly 7 (a rank sum of 91)
  // passes neither and is left to the later rules or the random draw.
  const float average = static_cast<float>(rankSum) / 13.0f;

  if (average < 7.0f && !Contains(pastKingdoms, Kingdom::Latches)) {
    KingdomType = Kingdom::Latches;
  } else if (kingOfHearts && !Contains(pastKingdoms, Kingdom::King_Of_Hearts)) {
    kingOfHearts->IsDoubled = true;
    KingdomType = Kingdom::King_Of_Hearts;
  } else if (hasQueen && !Contains(pastKingdoms, Kingdom::Queens)) {
    for (CardData* card : cards) {
      if (card && card->CardPrintedNumber == kQueen) card->IsDoubled = true;
    }
    KingdomType = Kingdom::Queens;
  } else if (diamonds >= 5 && !Contains(pastKingdoms, Kingdom::Diamond)) {
    KingdomType = Kingdom::Diamond;
  } else if (average > 7.0f && !Contains(pastKingdoms, Kingdom::Trix)) {
    KingdomType = Kingdom::Trix;
  } else {
    std::array<Kingdom, AllKingdoms.size()> candidates{};
    int count = 0;
    for (Kingdom type : AllKingdoms) {
      if (!Contains(pastKingdoms, type)) candidates[static_cast<std::size_t>(count++)] = type;
    }
    if (count > 0) KingdomType = candidates[static_cast<std::size_t>(engine::Random::Range(0, count))];
  }
  Debug::Log(ToString(KingdomType));
  return KingdomType;
}

CardData* TrixLogic::GetAINextCard(CardSpan groundCards, CardSpan myCards, CardData* firstDealerCard) const {
  if (myCards.empty() || !myCards.front()) return nullptr;
  Debug::LogError("PlayerIndex: " + std::to_string(myCards.front()->PlayerIndex));

  if (KingdomType == Kingdom::Trix) return TrixCard(groundCards, myCards);
  // Leading is decided by the trick itself, not by the lead argument.
  if (groundCards.empty()) return LeadCard(myCards);

  // A trick without a lead argument: its oldest card led it (the trick is most recent first).
  CardData* lead = firstDealerCard ? firstDealerCard : groundCards.back();
  if (!lead) return DefaultCard(myCards, std::nullopt); // no suit to follow
  const Suit leadSuit = lead->CardType;
  std::array<Proposal, kMostProposals> proposals{};
  if (KingdomType == Kingdom::Queens) {
    proposals = QueensProposals(groundCards, myCards, leadSuit);
  } else if (KingdomType == Kingdom::King_Of_Hearts) {
    proposals = KingOfHeartsProposals(groundCards, myCards, leadSuit);
  }
  // The computer follows suit like everyone: a rule whose card may not be played does
  // not apply, and the next rule decides. This is the one place every computer seat's
  // card passes through.
  const std::vector<CardData*> playable = GetHighLightedCards(groundCards, myCards, lead);
  for (const Proposal& proposal : proposals) {
    if (!proposal.card || std::find(playable.begin(), playable.end(), proposal.card) == playable.end()) continue;
    if (proposal.log) Debug::Log(proposal.log);
    return proposal.card;
  }
  return DefaultCard(myCards, leadSuit);
}

// The first of the cards a person would be offered in the layout.
CardData* TrixLogic::TrixCard(CardSpan groundCards, CardSpan myCards) const {
  const bool mustLayJack = groundCards.empty() || std::any_of(myCards.begin(), myCards.end(), [](const CardData* c) {
                             return IsAvailable(c) && c->CardPrintedNumber == kJack;
                           });
  for (CardData* card : myCards) {
    if (!IsAvailable(card)) continue;
    if (mustLayJack) {
      if (card->CardPrintedNumber == kJack) return card;
      continue;
    }
    for (const CardData* laid : groundCards) {
      if (laid && laid->CardType == card->CardType &&
          (laid->CardNumber == card->CardNumber + 1 || laid->CardNumber == card->CardNumber - 1)) {
        return card;
      }
    }
  }
  return nullptr;
}

// One of the (up to) four lowest ranks in hand, at random.
CardData* TrixLogic::LeadCard(CardSpan myCards) const {
  Debug::Log("Ground Cards are none");
  std::array<CardData*, kLeadChoices> lowest{};
  int count = 0;
  for (CardData* card : myCards) {
    if (!IsAvailable(card)) continue;
    // Insert after every card of equal or lower rank, so ties keep hand order.
    int at = count;
    while (at > 0 && lowest[static_cast<std::size_t>(at - 1)]->CardPrintedNumber > card->CardPrintedNumber) --at;
    if (at >= kLeadChoices) continue;
    for (int k = std::min(count, kLeadChoices - 1); k > at; --k) {
      lowest[static_cast<std::size_t>(k)] = lowest[static_cast<std::size_t>(k - 1)];
    }
    lowest[static_cast<std::size_t>(at)] = card;
    count = std::min(count + 1, kLeadChoices);
  }
  if (count == 0) {
    Debug::Log("Default");
    return nullptr;
  }
  return lowest[static_cast<std::size_t>(engine::Random::Range(0, count))];
}

TrixLogic::Proposals TrixLogic::QueensProposals(CardSpan groundCards, CardSpan myCards, Suit leadSuit) const {
  Proposals proposals{};
  CardData* firstQueen = nullptr;
  bool everHeldLeadSuit = false;
  for (CardData* card : myCards) {
    if (!card) continue;
    if (!firstQueen && IsAvailable(card) && card->CardPrintedNumber == kQueen) firstQueen = card;
    if (card->CardType == leadSuit) everHeldLeadSuit = true;
  }
  if (!firstQueen) return proposals;
  // Never dealt the led suit: shed a queen on someone else's trick.
  if (!everHeldLeadSuit) {
    proposals[0].card = firstQueen;
    return proposals;
  }

  // Suits in which a king or an ace was played to this trick.
  bool strongSuit[4] = {false, false, false, false};
  for (const CardData* card : groundCards) {
    if (!card || (card->CardPrintedNumber != kKing && card->CardPrintedNumber != kAce)) continue;
    const auto suit = static_cast<std::int32_t>(card->CardType);
    if (suit >= 0 && suit < 4) strongSuit[suit] = true;
  }
  CardData* firstCandidate = nullptr;
  for (CardData* card : myCards) {
    if (!IsAvailable(card)) continue;
    const auto suit = static_cast<std::int32_t>(card->CardType);
    if (suit < 0 || suit >= 4 || !strongSuit[suit]) continue;
    if (card->IsDoubled) {
      proposals[1].card = card;
      return proposals;
    }
    if (!firstCandidate) firstCandidate = card;
  }
  proposals[1].card = firstCandidate;
  return proposals;
}

TrixLogic::Proposals TrixLogic::KingOfHeartsProposals(CardSpan groundCards, CardSpan myCards, Suit leadSuit) const {
  Proposals proposals{};
  Debug::Log("KingOfHearts start");
  CardData* king = GetKingHearts(myCards);
  if (!king || !king->IsAvailable) return proposals;
  Debug::Log("kingOfHearts != null && kingOfHearts.IsAvailable");
  if (leadSuit != Suit::Hearts && !HasAvailableOfSuit(myCards, leadSuit)) {
    proposals[0] = {king, "kingOfHearts is not the same type as the first dealer and it is played"};
    return proposals;
  }
  for (const CardData* card : groundCards) {
    if (card && card->Is(Suit::Hearts, kAce)) proposals[1] = {king, "FoundAceOfHearts, return the king"};
  }
  proposals[2] = {FirstAvailable(myCards, Suit::Hearts, kAce), "FoundAceOfHearts in my cards, return the ace"};
  return proposals;
}

CardData* TrixLogic::DefaultCard(CardSpan myCards, std::optional<Suit> leadSuit) {
  CardData* lowestOfSuit = nullptr;
  for (CardData* card : myCards) {
    if (IsAvailable(card) && leadSuit && card->CardType == *leadSuit &&
        (!lowestOfSuit || card->CardNumber < lowestOfSuit->CardNumber)) {
      lowestOfSuit = card;
    }
  }
  if (lowestOfSuit) {
    Debug::Log("nearestCardToFirstDealer");
    return lowestOfSuit;
  }
  Debug::Log("else nearestCardToFirstDealer");
  for (CardData* card : myCards) {
    if (IsAvailable(card)) return card;
  }
  return nullptr;
}

} // namespace trix
