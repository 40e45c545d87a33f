/*
 * Converts contracts to text and back. ToString and DisplayName give two spellings, and
 * ParseKingdomName accepts either by reducing both the candidates and the typed text to one
 * simplified form before comparing.
 */
#include "rules/KingdomType.h"

#include <cctype>

namespace trix {

std::string ToString(KingdomType type) {
  switch (type) {
    case KingdomType::None:
      return "None";
    case KingdomType::King_Of_Hearts:
      return "King_Of_Hearts";
    case KingdomType::Queens:
      return "Queens";
    case KingdomType::Latches:
      return "Latches";
    case KingdomType::Trix:
      return "Trix";
    case KingdomType::Diamond:
      return "Diamond";
  }
  return std::to_string(static_cast<std::int32_t>(type));
}

std::string DisplayName(KingdomType type) {
  switch (type) {
    case KingdomType::None:
      return "";
    case KingdomType::King_Of_Hearts:
      return "King of Hearts";
    case KingdomType::Queens:
      return "Queens";
    case KingdomType::Latches:
      return "Latches";
    case KingdomType::Trix:
      return "Trix";
    case KingdomType::Diamond:
      return "Diamonds";
  }
  return ToString(type);
}

namespace {

// Lower case, underscores as spaces, runs of blanks as one space, trimmed.
std::string Simplified(std::string_view text) {
  std::string out;
  for (char c : text) {
    // tolower and isspace are undefined for negative values other than EOF, hence the casts to
    // unsigned char.
    const char k = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (std::isspace(static_cast<unsigned char>(k))) {
      // A blank is added only after a non-blank, so leading ones vanish and at most one is left at
      // the end: "__King  Of_" becomes "king of".
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += k;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

} // namespace

KingdomType ParseKingdomName(std::string_view text, std::span<const KingdomType> candidates) {
  const std::string wanted = Simplified(text);
  // Empty text would count as the start of every name.
  if (wanted.empty()) return KingdomType::None;
  KingdomType found = KingdomType::None;
  int matches = 0;
  for (KingdomType type : candidates) {
    const std::string display = Simplified(DisplayName(type));
    const std::string name = Simplified(ToString(type));
    // An exact match wins at once, whatever prefixes matched before it.
    if (display == wanted || name == wanted) return type;
    if (display.starts_with(wanted) || name.starts_with(wanted)) {
      found = type;
      ++matches;
    }
  }
  // A contract whose two spellings both start with the text counts once, but one listed twice in
  // candidates counts twice and gives None.
  return matches == 1 ? found : KingdomType::None;
}

} // namespace trix
