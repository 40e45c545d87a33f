/*
 * Tests text for being absent or blank; the optional and pointer forms check for absence, then
 * defer to the string_view form.
 */
#include "net/wire/StringUtils.h"

#include "engine/core/BlankText.h"

namespace Corvane {

bool StringUtils::IsNullOrWhitespace(std::string_view s) { return engine::IsBlank(s); }

bool StringUtils::IsNullOrWhitespace(const std::optional<std::string>& s) {
  return !s || IsNullOrWhitespace(std::string_view(*s));
}

bool StringUtils::IsNullOrWhitespace(const char* s) { return s == nullptr || IsNullOrWhitespace(std::string_view(s)); }

} // namespace Corvane
