// Blank text: empty or white space only.
#include "engine/core/BlankText.h"

#include <cstddef>

namespace engine {
namespace {

// The length of the white-space character text starts with, 0 when it starts with another.
std::size_t WhiteSpaceLength(std::string_view text) {
  const auto c = static_cast<unsigned char>(text[0]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  static constexpr std::string_view kSpaces[] = {"\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\xA8",
                                                 "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (const std::string_view space : kSpaces) {
    if (text.starts_with(space)) return space.size();
  }
  // U+2000 to U+200A
  if (text.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(text[1]) == 0x80 &&
      static_cast<unsigned char>(text[2]) >= 0x80 && static_cast<unsigned char>(text[2]) <= 0x8A) {
    return 3;
  }
  return 0;
}

} // namespace

bool IsBlank(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = WhiteSpaceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

} // namespace engine
