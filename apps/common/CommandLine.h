#pragma once
// How every executable here reads its command line: a number is the whole word in
// the type's range (no sign games, no trailing text), and every option with a value
// takes both "--name VALUE" and "--name=VALUE".

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace trix::cli {

// False, leaving value alone, unless all of text is one number that fits T.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  T parsed{};
  const auto [next, error] = std::from_chars(text.data(), end, parsed);
  if (error != std::errc{} || next != end) return false;
  value = parsed;
  return true;
}

// True when arg is the option name, alone or as "name=VALUE".
bool IsOption(std::string_view arg, std::string_view name);

// Reads "name VALUE" or "name=VALUE" at argv[i] and advances i past a separate value.
// False when argv[i] is not the option or its value is missing.
bool OptionValue(int argc, char** argv, int& i, std::string_view name, std::string_view& out);

struct HostPort {
  std::string host;
  int port = 0;
};

// "HOST:PORT" with a host and a port from 1 to 65535; the last colon splits, so a
// bare IPv6 address keeps its own colons.
std::optional<HostPort> ParseHostPort(std::string_view text);

struct Size {
  int width = 0;
  int height = 0;
};

// "WIDTHxHEIGHT", each from minimum to maximum.
std::optional<Size> ParseSize(std::string_view text, int minimum, int maximum);

// what + "'text'": the usual way an error names the word it refuses.
std::string Quoted(std::string_view what, std::string_view text);

// Prints "COMMAND: message; run COMMAND --help for the options" to standard error and
// returns 2, the exit code of a bad command line.
int BadOption(std::string_view command, std::string_view message);

} // namespace trix::cli
