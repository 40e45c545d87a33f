#pragma once
// Runs a short script with the system's own Python (an implementation this
// code base did not write) and returns its standard output, trimmed.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace trix::test {

inline constexpr const char* kSystemPython = "/usr/bin/python3";

inline bool HasSystemPython() { return std::filesystem::exists(kSystemPython); }

// Arguments must be shell-safe words (hex, Base64, plain names).
inline std::optional<std::string> RunPython(const std::string& script, const std::string& args) {
  const std::string command = std::string(kSystemPython) + " -c '" + script + "' " + args;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  if (pclose(pipe) != 0) return std::nullopt;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

inline std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

} // namespace trix::test
