#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "rules/CardAction.h"
#include "rules/CardData.h"
#include "rules/KingdomType.h"

namespace trix {

class CardManager;

// Cards of a list argument: non-owning pointers to the deck's cards.
using CardSpan = std::span<CardData* const>;

// The rules of the five contracts, for one table. Keeps no state besides the
// contract and the deck it looks cards up in. Arguments:
//   myCards        the seat's 13 dealt cards in ascending CardNumber, played ones included
//   groundCards    trick contracts: the trick in progress, most recent first;
//                  Trix: every card laid so far in the contract
//   firstDealerCard the trick's lead card, null when the seat leads
class TrixLogic {
 public:
  explicit TrixLogic(CardManager& cardManager);

  // The contract being played; the table sets it directly.
  trix::KingdomType KingdomType = trix::KingdomType::None;

  void SetKingdomType(trix::KingdomType type) { KingdomType = type; }
  trix::KingdomType GetKingDomType() const { return KingdomType; }

  // The cards the seat may play now; empty means a pass.
  std::vector<CardData*> GetHighLightedCards(CardSpan groundCards, CardSpan myCards,
                                             const CardData* firstDealerCard) const;
  // Same, into out (cleared first), so a caller can reuse its buffer.
  void GetHighLightedCards(CardSpan groundCards, CardSpan myCards, const CardData* firstDealerCard,
                           std::vector<CardData*>& out) const;

  // Highest card of the lead's suit; the lead card when there is none (no trumps).
  CardData* GetHighestPlayedCard(CardSpan allGroundCards, CardData* firstDealerCard) const;
  // Entry 0 goes to the trick's winner (who leads next); further entries are bonuses.
  // Empty only without a lead card.
  std::vector<CardAction> DoRoundLogic(CardSpan allGroundCards, CardData* firstDealerCard) const;
  // Seats in finishing order get 200, 150, 100, 50.
  std::vector<CardAction> CalculateTrixScore(std::span<const int> playersOrdered) const;
  // True when the current contract is over (asked after every trick).
  bool IsShouldEndGame() const;
  // The holder of the 7 of Hearts; -1 if the deck does not hold it.
  int GetFirstPlayerIndex() const;

  static CardData* GetKingHearts(CardSpan cards);
  bool CanDouble(CardSpan cards) const;
  // King_Of_Hearts: [the King or null]; Queens: the list's queens; other contracts: nullopt.
  std::optional<std::vector<CardData*>> GetPossibleDoubles(CardSpan cards) const;
  // A penalty card of the current contract.
  bool IsVIPCard(const CardData* card) const;

  // The computer's choice of contract; also sets KingdomType and doubles the
  // chooser's King of Hearts or queens when it picks those. None when every
  // contract is already in pastKingdoms.
  trix::KingdomType DetermineKingdoms(CardSpan cards, std::span<const trix::KingdomType> pastKingdoms);

  // The computer's card, always one the seat may play; null for a pass (Trix) or a seat
  // without cards.
  CardData* GetAINextCard(CardSpan groundCards, CardSpan myCards, CardData* firstDealerCard) const;

 private:
  // A following rule's card, with the line it logs when it decides; no card when the
  // rule does not apply.
  struct Proposal {
    CardData* card = nullptr;
    const char* log = nullptr;
  };
  static constexpr std::size_t kMostProposals = 3;
  using Proposals = std::array<Proposal, kMostProposals>;

  bool IsPlayed(trix::CardType type, int printedNumber) const;
  CardData* TrixCard(CardSpan groundCards, CardSpan myCards) const;
  CardData* LeadCard(CardSpan myCards) const;
  // The contract's own following rules, in order; the default rule comes after them.
  Proposals QueensProposals(CardSpan groundCards, CardSpan myCards, trix::CardType leadSuit) const;
  Proposals KingOfHeartsProposals(CardSpan groundCards, CardSpan myCards, trix::CardType leadSuit) const;
  static CardData* DefaultCard(CardSpan myCards, std::optional<trix::CardType> leadSuit);

  CardManager* _cardMananger;
};

} // namespace trix
