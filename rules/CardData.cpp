/*
 * Builds the short text of a card, shared by strings and stream output.
 */
#include "rules/CardData.h"

#include <cstdio>

namespace trix {

std::string CardData::ToString() const {
  const char* letter = nullptr;
  switch (CardType) {
    case trix::CardType::Spades:
      letter = "S";
      break;
    case trix::CardType::Hearts:
      letter = "H";
      break;
    case trix::CardType::Diamond:
      letter = "D";
      break;
    // Caro is written T, so its ace reads "T14".
    case trix::CardType::Caro:
      letter = "T";
      break;
  }
  if (!letter) return "Unkown";
  char text[16];
  // A suit letter and a two-digit rank fit well within the 16 bytes.
  std::snprintf(text, sizeof text, "%s%d", letter, static_cast<int>(CardPrintedNumber));
  return text;
}

std::ostream& operator<<(std::ostream& out, const CardData& card) { return out << card.ToString(); }

} // namespace trix
