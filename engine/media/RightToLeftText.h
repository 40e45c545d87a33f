#pragma once
// Right-to-left text for display: labels draw glyphs left to right, so Arabic is
// joined into its contextual forms and put in visual order before it is shown.
// Programs that use this link FriBidi (PkgConfig::FRIBIDI).

#include <string>
#include <string_view>

namespace engine {

struct RightToLeftOptions {
  bool hideDiacritics = false;
  bool hinduDigits = false; // 0-9 shown as the Arabic-Indic digits
};

// UTF-8 in logical (typing) order -> UTF-8 in visual order with shaped letters.
std::string ShapeRightToLeft(std::string_view logicalUtf8, RightToLeftOptions options = {});

// True when the text holds any letter of a right-to-left script.
bool HasRightToLeftLetters(std::string_view utf8);

} // namespace engine
