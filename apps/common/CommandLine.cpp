// The command-line helpers every executable shares.
#include "apps/common/CommandLine.h"

#include <cstdio>

namespace trix::cli {

bool IsOption(std::string_view arg, std::string_view name) {
  // The length test comes before arg[name.size()], so the index stays inside arg. The '=' test
  // keeps a longer option out: "--seedling" is not "--seed".
  return arg == name || (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=');
}

bool OptionValue(int argc, char** argv, int& i, std::string_view name, std::string_view& out) {
  const std::string_view arg = argv[i];
  if (arg == name) {
    if (i + 1 >= argc) return false;
    // Moving the caller's i onto the value makes its loop skip that word. The word is taken as it
    // stands, even when it begins with dashes.
    out = argv[++i];
    return true;
  }
  if (IsOption(arg, name)) {
    // "--name=" gives an empty value and still returns true, so a caller that needs text has to
    // check for it.
    out = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

std::optional<HostPort> ParseHostPort(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  HostPort address{std::string(text.substr(0, colon)), 0};
  // The port is read as an int, so 65536 parses and is then refused by the range test.
  if (!ParseNumber(text.substr(colon + 1), address.port) || address.port < 1 || address.port > 65535)
    return std::nullopt;
  return address;
}

std::optional<Size> ParseSize(std::string_view text, int minimum, int maximum) {
  // The first 'x' splits: "800x600x2" leaves "600x2" for the height, which ParseNumber refuses for
  // its trailing text.
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  Size size;
  if (!ParseNumber(text.substr(0, x), size.width) || !ParseNumber(text.substr(x + 1), size.height)) return std::nullopt;
  const auto inRange = [&](int v) { return v >= minimum && v <= maximum; };
  if (!inRange(size.width) || !inRange(size.height)) return std::nullopt;
  return size;
}

std::string Quoted(std::string_view what, std::string_view text) {
  return std::string(what) + "'" + std::string(text) + "'";
}

int BadOption(std::string_view command, std::string_view message) {
  // A string_view need not end in a null character, hence the explicit lengths, which printf takes
  // as int.
  std::fprintf(stderr, "%.*s: %.*s; run %.*s --help for the options\n", static_cast<int>(command.size()),
               command.data(), static_cast<int>(message.size()), message.data(), static_cast<int>(command.size()),
               command.data());
  return 2;
}

} // namespace trix::cli
