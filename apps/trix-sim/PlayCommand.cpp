#include "apps/trix-sim/PlayCommand.h"

#include <cstdio>

int RunPlayCommand(int /*argc*/, char** /*argv*/) {
  std::fputs("trix-sim: play is not available yet; run trix-sim --help for the commands that are\n", stderr);
  return 2;
}
