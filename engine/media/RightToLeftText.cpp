/*
 * Turns UTF-8 text in logical order into visual order with FriBidi, so that it can be drawn from
 * left to right. The text is decoded to code points, filtered, given bidi levels, joined, shaped,
 * reordered and encoded again. The per-character arrays run parallel to the text, so characters
 * are dropped only before they are sized or after the last step that reads them.
 */
#include "engine/media/RightToLeftText.h"

#include <fribidi/fribidi.h>

#include <vector>

namespace engine {
namespace {

std::vector<FriBidiChar> ToUnicode(std::string_view utf8) {
  // Each code point takes at least one byte, so the byte count bounds the output; the resize trims
  // it.
  std::vector<FriBidiChar> out(utf8.size() + 1);
  FriBidiStrIndex n = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, utf8.data(),
                                                 static_cast<FriBidiStrIndex>(utf8.size()), out.data());
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string ToUtf8(const std::vector<FriBidiChar>& text) {
  if (text.empty()) return {};
  // Room for four bytes per code point, the UTF-8 maximum, and a closing zero.
  std::string out(text.size() * 4 + 1, '\0');
  FriBidiStrIndex n = fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, text.data(),
                                                 static_cast<FriBidiStrIndex>(text.size()), out.data());
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool IsArabicDiacritic(FriBidiChar c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

} // namespace

std::string ShapeRightToLeft(std::string_view logicalUtf8, RightToLeftOptions options) {
  std::vector<FriBidiChar> text;
  for (FriBidiChar c : ToUnicode(logicalUtf8)) {
    if (options.hideDiacritics && IsArabicDiacritic(c)) continue;
    // For example '3' becomes 0x0663.
    if (options.hinduDigits && c >= '0' && c <= '9') c = 0x0660 + (c - '0');
    text.push_back(c);
  }
  if (text.empty()) return {};
  const auto len = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  std::vector<FriBidiArabicProp> arabic(text.size());
  fribidi_get_bidi_types(text.data(), len, types.data());
  fribidi_get_bracket_types(text.data(), len, types.data(), brackets.data());
  // The direction is fixed, not detected, so a line starting with Latin letters is still laid out
  // from the right.
  FriBidiParType direction = FRIBIDI_PAR_RTL;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction, levels.data()) == 0) {
    return std::string(logicalUtf8);
  }
  fribidi_get_joining_types(text.data(), len, arabic.data());
  // Joining depends on logical neighbours, so letters take their joined forms before the line is
  // reordered.
  fribidi_join_arabic(types.data(), len, levels.data(), arabic.data());
  fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, levels.data(), len, arabic.data(), text.data());
  if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), len, 0, direction, levels.data(), text.data(),
                           nullptr) == 0) {
    return std::string(logicalUtf8);
  }
  // Ligatures leave a filler where their second letter was.
  std::erase(text, static_cast<FriBidiChar>(0xFEFF));
  return ToUtf8(text);
}

// Stops at the first right-to-left letter, Hebrew as well as Arabic; empty text gives false.
bool HasRightToLeftLetters(std::string_view utf8) {
  for (FriBidiChar c : ToUnicode(utf8)) {
    if (FRIBIDI_IS_RTL(fribidi_get_bidi_type(c))) return true;
  }
  return false;
}

} // namespace engine
