#include "net/wire/StringUtils.h"

namespace Corvane {

namespace {

// ASCII white space and the Unicode space characters that appear in UTF-8 text.
std::size_t WhiteSpaceLength(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  auto starts = [&](std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; };
  static constexpr std::string_view kSpaces[] = {"\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\xA8",
                                                 "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (auto space : kSpaces) {
    if (starts(space)) return space.size();
  }
  // U+2000 to U+200A
  if (s.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(s[1]) == 0x80 &&
      static_cast<unsigned char>(s[2]) >= 0x80 && static_cast<unsigned char>(s[2]) <= 0x8A) {
    return 3;
  }
  return 0;
}

} // namespace

bool StringUtils::IsNullOrWhitespace(std::string_view s) {
  while (!s.empty()) {
    const std::size_t length = WhiteSpaceLength(s);
    if (length == 0) return false;
    s.remove_prefix(length);
  }
  return true;
}

bool StringUtils::IsNullOrWhitespace(const std::optional<std::string>& s) {
  return !s || IsNullOrWhitespace(std::string_view(*s));
}

bool StringUtils::IsNullOrWhitespace(const char* s) { return s == nullptr || IsNullOrWhitespace(std::string_view(s)); }

} // namespace Corvane
