/*
 * Decides whether a text holds nothing but Unicode white space, by decoding one UTF-8 sequence at
 * a time and stopping at the first that is malformed or no space.
 */
#include "services/database/Blank.h"

#include <cstdint>

namespace trix {
namespace {

bool IsSpace(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one UTF-8 sequence at text[i]; false on a malformed one (which is not space).
bool Decode(std::string_view text, std::size_t& i, std::uint32_t& out) {
  const auto lead = static_cast<unsigned char>(text[i]);
  int extra = 0;
  if (lead < 0x80) {
    out = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    out = lead & 0x1F;
    extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    out = lead & 0x0F;
    extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    out = lead & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // The last continuation byte must lie inside the text: lead E2 at index 0 needs two more, so in
  // a text of 2 bytes 0 + 2 >= 2 refuses it.
  if (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: C2 A0 starts as 2 and becomes (2 << 6) | 0x20 = 0xA0,
    // the no-break space.
    out = (out << 6) | (next & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return true;
}

} // namespace

bool IsBlank(std::string_view utf8) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::uint32_t c = 0;
    if (!Decode(utf8, i, c) || !IsSpace(c)) return false;
  }
  return true;
}

} // namespace trix
