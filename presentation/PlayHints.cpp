/*
 * Turns suits and refusals into words. The suit helpers share one index, Slot, into the name and
 * glyph tables, and RefusalText builds its sentences from them.
 */
#include "presentation/PlayHints.h"

#include <array>
#include <cctype>

#include "presentation/TerminalSeat.h"
#include "rules/CardData.h"

namespace trix {
namespace {

constexpr std::array<const char*, 4> kSuitNames{"Spades", "Hearts", "Diamonds", "Clubs"};
constexpr std::array<const char*, 4> kSuitGlyphs{"\u2660", "\u2665", "\u2666", "\u2663"};

// The mask keeps the index within 0 to 3, so both tables can be read without a range check.
std::size_t Slot(CardType suit) { return static_cast<std::size_t>(suit) & 3u; }

std::string Card(CardType suit, int printed, bool unicode) {
  // Each suit takes 13 numbers starting at printed value 2: slot 1 with printed 11 gives 13 + 11 -
  // 2 = 22.
  return CardText(CardData::FromNumber(13 * static_cast<int>(Slot(suit)) + printed - 2), unicode);
}

} // namespace

std::string SuitName(CardType suit) { return kSuitNames[Slot(suit)]; }

std::string SuitMark(CardType suit, bool unicode) {
  if (unicode) return kSuitGlyphs[Slot(suit)];
  std::string name = SuitName(suit);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string RefusalText(const PlayRefusal& refusal, bool unicode) {
  using Reason = PlayRefusal::Reason;
  switch (refusal.reason) {
    case Reason::None:
    case Reason::Played:
      return "";
    case Reason::FollowSuit:
      return "Follow " + SuitMark(refusal.suit, unicode);
    case Reason::JackFirst:
      return "Lay a jack first";
    case Reason::SuitNotOpen:
      return SuitName(refusal.suit) + " are not open yet";
    case Reason::NotNextInRow: {
      std::string text = SuitName(refusal.suit) + " go on with ";
      // Zero means that end of the row has no card to offer; " or " appears when both ends do.
      if (refusal.below) text += Card(refusal.suit, refusal.below, unicode);
      if (refusal.below && refusal.above) text += " or ";
      if (refusal.above) text += Card(refusal.suit, refusal.above, unicode);
      return text;
    }
  }
  return "";
}

} // namespace trix
