// Right-to-left text in the browser: the canvas shapes and orders Arabic itself, so text
// stays in logical order here; only the options (diacritics, digits) are applied.
#include "engine/media/RightToLeftText.h"

#include <cstdint>

namespace engine {
namespace {

// Decodes one code point at i (advancing i); bad bytes read as themselves.
std::uint32_t Next(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at])); };
  const std::uint32_t first = byte(i);
  int extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  if (i + static_cast<std::size_t>(extra) >= text.size() + (extra ? 0 : 1)) extra = 0;
  std::uint32_t c = extra == 0 ? first : first & (0x3Fu >> extra);
  for (int k = 1; k <= extra; ++k) c = (c << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

void Append(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsArabicDiacritic(std::uint32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

// Hebrew, Arabic, Syriac, Thaana, N'Ko and their presentation forms.
bool IsRightToLeft(std::uint32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

} // namespace

std::string ShapeRightToLeft(std::string_view logicalUtf8, RightToLeftOptions options) {
  std::string out;
  for (std::size_t i = 0; i < logicalUtf8.size();) {
    std::uint32_t c = Next(logicalUtf8, i);
    if (options.hideDiacritics && IsArabicDiacritic(c)) continue;
    if (options.hinduDigits && c >= '0' && c <= '9') c = 0x0660 + (c - '0');
    Append(out, c);
  }
  return out;
}

bool HasRightToLeftLetters(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    if (IsRightToLeft(Next(utf8, i))) return true;
  }
  return false;
}

} // namespace engine
