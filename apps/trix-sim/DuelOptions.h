#pragma once
// The options of trix-sim duel and their reading.

#include <optional>
#include <string>

#include "apps/trix-sim/DuelTable.h"

namespace trixsim {

struct DuelOptions {
  DuelSetup setup;
  long long games = 400;
  int jobs = 1;
  bool json = false;
  std::optional<double> requireLow; // fail when the difference's lower bound is below it
};

void PrintDuelHelp();
// Reads argv[1..]; on a bad option prints what is wrong and returns the exit code 2.
// Returns 0 when the options were read, -1 when help was printed.
int ParseDuelOptions(int argc, char** argv, DuelOptions& options);

} // namespace trixsim
