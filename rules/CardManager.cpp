#include "rules/CardManager.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "rules/GameConstatnts.h"
#include "rules/GameUtils.h"
#include "rules/XXHash.h"

namespace trix {

namespace {

using Deck = std::array<CardData, 52>;

constexpr Deck MakeFreshDeck() {
  Deck deck{};
  for (int n = 0; n < 52; ++n) deck[static_cast<std::size_t>(n)] = CardData::FromNumber(n);
  return deck;
}

// The ordered deck: position n holds card number n.
constexpr Deck kFreshDeck = MakeFreshDeck();

} // namespace

CardManager::CardManager() { CreateCards(); }

// Same deal as CreateCards, Shuffle and SortPerPlayer in turn, without moving whole
// records around: the shuffle only permutes positions, so it can run on the card
// numbers, and a hand of distinct numbers 0..51 sorts as a bit set.
void CardManager::Initialize(std::int16_t random) {
  std::array<std::uint8_t, _deckCount> numbers;
  for (int n = 0; n < _deckCount; ++n) numbers[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(n);
  // The deck made the hash object itself, so its draws need not go through the base class.
  const auto& hash = static_cast<const XXHash&>(ResetShuffleState(random));
  std::int16_t counter = 0;
  GameUtils::Shuffle(numbers, hash, counter);
  GameConstatnts::RandomIndex = counter;
  for (int s = 0; s < _playersCount; ++s) {
    std::uint64_t mask = 0;
    for (int k = 0; k < _maxCardCount; ++k) {
      mask |= std::uint64_t{1} << numbers[static_cast<std::size_t>(s * _maxCardCount + k)];
    }
    for (int k = 0; k < _maxCardCount; ++k, mask &= mask - 1) {
      CardData& card = _cards[static_cast<std::size_t>(s * _maxCardCount + k)];
      card = kFreshDeck[static_cast<std::size_t>(std::countr_zero(mask))];
      card.PlayerIndex = s;
      card.CardIndex = k;
    }
  }
}

void CardManager::CreateCards() { _cards = kFreshDeck; }

const HashFunction& CardManager::ResetShuffleState(std::int16_t random) {
  // The seed is sign-widened to 32 bits, then read as unsigned by XXHash.
  GameConstatnts::RandomHashObject = std::make_unique<XXHash>(static_cast<std::int32_t>(random));
  GameConstatnts::RandomIndex = 0;
  return *GameConstatnts::RandomHashObject;
}

void CardManager::Shuffle(std::int16_t random) {
  const auto& hash = ResetShuffleState(random);
  GameUtils::Shuffle(_cards, hash, GameConstatnts::RandomIndex);
}

void CardManager::SortPerPlayer() {
  for (int s = 0; s < _playersCount; ++s) {
    auto first = _cards.begin() + s * _maxCardCount;
    std::sort(first, first + _maxCardCount,
              [](const CardData& a, const CardData& b) { return a.CardNumber < b.CardNumber; });
  }
  for (int a = 0; a < _deckCount; ++a) {
    CardData& card = _cards[static_cast<std::size_t>(a)];
    card.PlayerIndex = a / _maxCardCount;
    card.CardIndex = a % _maxCardCount;
  }
}

CardData* CardManager::GetCard(trix::CardType type, int printedNumber) {
  return const_cast<CardData*>(std::as_const(*this).GetCard(type, printedNumber));
}

const CardData* CardManager::GetCard(trix::CardType type, int printedNumber) const {
  for (const CardData& card : _cards) {
    if (card.Is(type, printedNumber)) return &card;
  }
  return nullptr;
}

std::array<CardData*, CardManager::_maxCardCount> CardManager::GetPlayerCards(int playerIndex) {
  std::array<CardData*, _maxCardCount> hand{};
  if (playerIndex < 0 || playerIndex >= _playersCount) return hand;
  for (int k = 0; k < _maxCardCount; ++k)
    hand[static_cast<std::size_t>(k)] = &_cards[static_cast<std::size_t>(playerIndex * _maxCardCount + k)];
  return hand;
}

} // namespace trix
