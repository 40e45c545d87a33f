#pragma once

#include <cstdint>

namespace trix {

// Suit of a card; the value is also the suit's block of 13 in the card numbering.
enum class CardType : std::int32_t { Spades = 0, Hearts = 1, Diamond = 2, Caro = 3 };

} // namespace trix
