#pragma once
// The options a server executable takes besides its role's option pairs:
// --help, --config FILE (else the file named by TRIX_CONFIG). Arguments that
// are neither an option word nor the value after one are refused, so a typo
// does not start a server on its defaults.

#include <optional>
#include <string>
#include <vector>

#include "net/settings/CommandLineUtils.h"

namespace Corvane {

inline constexpr const char* ConfigEnvironmentVariable = "TRIX_CONFIG";

struct RoleOptionWords {
  std::vector<std::string> valued; // words followed by a value, e.g. "-ip"
  std::vector<std::string> flags;  // words accepted alone, e.g. "-batchmode"
};

struct ServerStartOptions {
  bool help = false;
  std::optional<std::string> configPath;
  std::vector<std::string> errors;

  // environmentConfig: the value of TRIX_CONFIG, if set.
  static ServerStartOptions Read(const Arguments& arguments, const RoleOptionWords& words,
                                 const std::optional<std::string>& environmentConfig);
};

// Warnings for role options whose value is ignored (a missing value, a port that is no number).
std::vector<std::string> IgnoredOptionWarnings(const Arguments& arguments, const std::vector<std::string>& valued,
                                               const std::vector<std::string>& numeric);

} // namespace Corvane
