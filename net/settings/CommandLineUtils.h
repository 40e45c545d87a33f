#pragma once
// Option lookup on the process's argument list. Options are pairs of a word
// and the next argument; the words are looked up literally, so a value may
// itself look like an option word.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane {

using Arguments = std::vector<std::string>;

class CommandLineUtils {
 public:
  // The process's argument list, program name first; main sets it once.
  static void SetArguments(int argc, const char* const* argv);
  static void SetArguments(Arguments arguments);
  static const Arguments& GetArguments();

  // The element after the first occurrence of name that has one; an
  // occurrence as the last element is skipped.
  static std::optional<std::string> GetArgument(std::string_view name);
  static std::optional<std::string> GetArgument(const Arguments& arguments, std::string_view name);

  // value keeps its content when the option is missing.
  static void SetToStringArgumentIfAny(std::string_view argName, std::string& value);
  static void SetToStringArgumentIfAny(const Arguments& arguments, std::string_view argName, std::string& value);
  // value keeps its content when the option is missing or not a 32-bit integer.
  static void SetToIntArgumentIfAny(std::string_view argName, int& value);
  static void SetToIntArgumentIfAny(const Arguments& arguments, std::string_view argName, int& value);

  // A 32-bit signed decimal integer: optional sign, white space around it allowed.
  static std::optional<int> ParseInt(std::string_view text);

 private:
  static Arguments& ProcessArguments();
};

} // namespace Corvane
