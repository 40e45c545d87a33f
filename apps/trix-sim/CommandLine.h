#pragma once
// Small helpers the subcommands share to read their options.

#include <charconv>
#include <string>
#include <string_view>

namespace trixsim {

template <class T>
bool ParseNumber(std::string_view text, T& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [next, error] = std::from_chars(text.data(), end, value);
  return error == std::errc{} && next == end;
}

// Reads "--name VALUE" or "--name=VALUE" at argv[i]; advances i past a separate value.
// False when argv[i] is not the option or its value is missing.
inline bool OptionValue(int argc, char** argv, int& i, std::string_view name, std::string_view& out) {
  const std::string_view arg = argv[i];
  if (arg == name) {
    if (i + 1 >= argc) return false;
    out = argv[++i];
    return true;
  }
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    out = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

inline bool IsOption(std::string_view arg, std::string_view name) {
  return arg == name || (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=');
}

inline std::string Quoted(std::string_view what, std::string_view text) {
  return std::string(what) + "'" + std::string(text) + "'";
}

} // namespace trixsim
