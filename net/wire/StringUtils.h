#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Corvane {

class StringUtils {
 public:
  // True when s is absent, empty, or white space only.
  static bool IsNullOrWhitespace(std::string_view s);
  static bool IsNullOrWhitespace(const std::optional<std::string>& s);
  static bool IsNullOrWhitespace(const char* s);
};

} // namespace Corvane
