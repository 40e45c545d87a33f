/*
 * Keeps the process's argument list in one place and looks option values up in it. The overloads
 * without a list work on the stored one, the others on the list they are given, and both end in
 * the same pairwise search. The integer setters pass the text found through ParseInt and write
 * only when it yields a number. Until SetArguments has run, the stored list is empty and lookups
 * in it find nothing.
 */
#include "net/settings/CommandLineUtils.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace Corvane {

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

// The static is built on first use, so a caller running before main still gets a list, an empty
// one.
Arguments& CommandLineUtils::ProcessArguments() {
  static Arguments arguments;
  return arguments;
}

void CommandLineUtils::SetArguments(int argc, const char* const* argv) {
  Arguments arguments;
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
  SetArguments(std::move(arguments));
}

void CommandLineUtils::SetArguments(Arguments arguments) { ProcessArguments() = std::move(arguments); }

const Arguments& CommandLineUtils::GetArguments() { return ProcessArguments(); }

std::optional<std::string> CommandLineUtils::GetArgument(std::string_view name) {
  return GetArgument(ProcessArguments(), name);
}

std::optional<std::string> CommandLineUtils::GetArgument(const Arguments& arguments, std::string_view name) {
  // Written as i + 1 < size because size - 1 would wrap around on an empty list. With {"prog",
  // "-port", "-ip", "x"}, "-port" yields "-ip" and "-ip" yields "x".
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == name) return arguments[i + 1];
  }
  return std::nullopt;
}

void CommandLineUtils::SetToStringArgumentIfAny(std::string_view argName, std::string& value) {
  SetToStringArgumentIfAny(ProcessArguments(), argName, value);
}

void CommandLineUtils::SetToStringArgumentIfAny(const Arguments& arguments, std::string_view argName,
                                                std::string& value) {
  if (auto text = GetArgument(arguments, argName)) value = *text;
}

void CommandLineUtils::SetToIntArgumentIfAny(std::string_view argName, int& value) {
  SetToIntArgumentIfAny(ProcessArguments(), argName, value);
}

void CommandLineUtils::SetToIntArgumentIfAny(const Arguments& arguments, std::string_view argName, int& value) {
  if (auto text = GetArgument(arguments, argName)) {
    if (auto number = ParseInt(*text)) value = *number;
  }
}

std::optional<int> CommandLineUtils::ParseInt(std::string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars would take a second sign; digits only from here.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  // 64 bits leave room for the sign to be applied last: "-2147483648" is read as 2147483648, too
  // large for a 32-bit int, and fits once negated. Without its sign the same text fails the range
  // check below.
  std::int64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Stopping before the end means trailing characters, so "80a" is refused whole instead of giving
  // 80.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const std::int64_t number = negative ? -magnitude : magnitude;
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(number);
}

} // namespace Corvane
