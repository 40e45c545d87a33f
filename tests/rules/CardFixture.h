#pragma once
// Cards written as text ("H13" = King of Hearts) for rule tests.

#include <algorithm>
#include <deque>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "rules/CardData.h"

namespace trix::testing {

// Owns the cards it makes; addresses stay stable for the pool's life.
class CardPool {
 public:
  CardData* Card(std::string_view text, int seat = 0) {
    const std::string_view letters = "SHDT";
    const auto suit = static_cast<int>(letters.find(text.front()));
    const int rank = std::stoi(std::string(text.substr(1)));
    CardData& card = _cards.emplace_back(CardData::FromNumber(13 * suit + rank - 2));
    card.PlayerIndex = seat;
    return &card;
  }

  // Space-separated texts, in the given order (a trick: most recent first).
  std::vector<CardData*> Cards(std::string_view texts, int seat = 0) {
    std::vector<CardData*> cards;
    std::istringstream in{std::string(texts)};
    for (std::string text; in >> text;) cards.push_back(Card(text, seat));
    return cards;
  }

  // A seat's hand as the table gives it: ascending CardNumber, CardIndex numbered.
  std::vector<CardData*> Hand(std::string_view texts, int seat = 0) {
    auto cards = Cards(texts, seat);
    std::sort(cards.begin(), cards.end(), [](auto* a, auto* b) { return a->CardNumber < b->CardNumber; });
    for (std::size_t k = 0; k < cards.size(); ++k) cards[k]->CardIndex = static_cast<int>(k);
    return cards;
  }

 private:
  std::deque<CardData> _cards;
};

inline CardData* Find(const std::vector<CardData*>& cards, std::string_view text) {
  for (CardData* card : cards) {
    if (card->ToString() == text) return card;
  }
  return nullptr;
}

// Marks the listed cards of a hand as played.
inline void Play(const std::vector<CardData*>& hand, std::string_view texts) {
  std::istringstream in{std::string(texts)};
  for (std::string text; in >> text;) Find(hand, text)->IsAvailable = false;
}

inline std::string Texts(const std::vector<CardData*>& cards) {
  std::string out;
  for (const CardData* card : cards) {
    if (!out.empty()) out += ' ';
    out += card ? card->ToString() : "null";
  }
  return out;
}

} // namespace trix::testing
