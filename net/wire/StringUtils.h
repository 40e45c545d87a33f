#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Corvane {

class StringUtils {
 public:
  // True when s is absent or blank (engine/core/BlankText.h says what blank is).
  static bool IsNullOrWhitespace(std::string_view s);
  static bool IsNullOrWhitespace(const std::optional<std::string>& s);
  static bool IsNullOrWhitespace(const char* s);
};

} // namespace Corvane
