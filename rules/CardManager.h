#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/Debug.h"
#include "rules/CardData.h"
#include "rules/CardType.h"
#include "rules/HashFunction.h"

namespace trix {

// The deck of one table. Owns the 52 cards of the current deal; after
// Initialize, positions 13 * s .. 13 * s + 12 hold seat s's hand in ascending
// CardNumber. The cards live in place, so pointers to them stay valid for the
// deck's life (a new Initialize overwrites them with the next deal).
class CardManager {
  static constexpr int _deckCount = 52;
  static constexpr int _playersCount = 4;
  static constexpr int _maxCardCount = 13;

 public:
  CardManager();
  CardManager(const CardManager&) = delete;
  CardManager& operator=(const CardManager&) = delete;

  // A contract's deal: CreateCards, Shuffle(random), SortPerPlayer.
  void Initialize(std::int16_t random);
  // The ordered deck: position n holds card number n.
  void CreateCards();
  // Seeded shuffle; replaces the shared hash object and restarts the draw counter.
  void Shuffle(std::int16_t random);
  // Sorts each seat's block of 13 and numbers the cards (PlayerIndex, CardIndex).
  void SortPerPlayer();

  // The first card with that suit and printed rank, or null.
  CardData* GetCard(trix::CardType type, int printedNumber);
  const CardData* GetCard(trix::CardType type, int printedNumber) const;

  std::span<CardData, _deckCount> Cards() { return _cards; }
  std::span<const CardData, _deckCount> Cards() const { return _cards; }
  // The 13 cards at seat playerIndex's block (all 13, played ones included).
  std::array<CardData*, _maxCardCount> GetPlayerCards(int playerIndex);

  // Table card object k gets deck card k as its Data. cards holds pointers
  // (or pointer-like handles) to objects with a `Data` member of type CardData*.
  template <class CardObjectList>
  void AssignData(CardObjectList& cards) {
    if (std::size(cards) != static_cast<std::size_t>(_deckCount)) {
      engine::Debug::LogErrorFormat("AssignData expects {0} table cards, got {1}", _deckCount, std::size(cards));
    }
    for (std::size_t k = 0; k < std::size(cards) && k < _cards.size(); ++k) cards[k]->Data = &_cards[k];
  }

  // Face of table card object k: showFace(cards[k], CardNumber of deck card k);
  // the caller maps the number to its picture.
  template <class CardObjectList, class ShowFace>
  void AssignUI(CardObjectList& cards, ShowFace&& showFace) const {
    if (std::size(cards) != static_cast<std::size_t>(_deckCount)) {
      engine::Debug::LogErrorFormat("AssignUI expects {0} table cards, got {1}", _deckCount, std::size(cards));
    }
    for (std::size_t k = 0; k < std::size(cards) && k < _cards.size(); ++k) showFace(cards[k], _cards[k].CardNumber);
  }

 private:
  const HashFunction& ResetShuffleState(std::int16_t random);

  std::array<CardData, _deckCount> _cards;
};

} // namespace trix
