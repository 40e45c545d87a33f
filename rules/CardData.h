#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "rules/CardType.h"

namespace trix {

// One card of the deck. The deck owns the 52 of a contract; everything else
// holds non-owning pointers, so two cards are the same card when their
// addresses are equal. Also travels on the wire (fields in this order).
struct CardData {
  std::int32_t CardNumber = 0;        // 13 * suit + (printed rank - 2), 0..51
  std::int32_t CardPrintedNumber = 2; // 2..14; 11 jack, 12 queen, 13 king, 14 ace
  trix::CardType CardType = trix::CardType::Spades;
  std::int32_t PlayerIndex = 0; // seat holding the card after the deal
  std::int32_t CardIndex = 0;   // position 0..12 in that seat's sorted hand
  bool IsAvailable = true;      // false once played
  bool IsDoubled = false;

  // The card built from its number, fresh (available, not doubled).
  static constexpr CardData FromNumber(std::int32_t cardNumber) {
    CardData card;
    card.CardNumber = cardNumber;
    card.CardPrintedNumber = cardNumber % 13 + 2;
    card.CardType = static_cast<trix::CardType>(cardNumber / 13);
    return card;
  }

  bool Is(trix::CardType suit, std::int32_t printedNumber) const {
    return CardType == suit && CardPrintedNumber == printedNumber;
  }

  // Suit letter and printed rank ("H13"); "Unkown" for a suit outside 0..3.
  std::string ToString() const;
};

std::ostream& operator<<(std::ostream& out, const CardData& card);

} // namespace trix
