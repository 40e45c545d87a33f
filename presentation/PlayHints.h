#pragma once
// Short words for a person about the play: suit names, and why a card may not be played
// now ("Follow ♣", "Hearts are not open yet"). The window and the terminal say the same.

#include <string>

#include "rules/CardType.h"
#include "rules/PlayRefusal.h"

namespace trix {

// "Spades", "Hearts", "Diamonds", "Clubs".
std::string SuitName(CardType suit);
// "♣", or in plain letters the suit's name in lower case.
std::string SuitMark(CardType suit, bool unicode);
// Empty when the card may be played (or the reason has nothing to tell).
std::string RefusalText(const PlayRefusal& refusal, bool unicode);

} // namespace trix
