// The simulator: deals and whole offline games, headless.
#include <cstdio>
#include <string>
#include <string_view>

#include "apps/trix-sim/ContractsCommand.h"
#include "apps/trix-sim/DealCommand.h"
#include "apps/trix-sim/DuelCommand.h"
#include "apps/trix-sim/PlayCommand.h"

namespace {

// One row of the command table. run gets the arguments with its own name in argv[0], and what it
// returns becomes the exit status of the process.
struct Command {
  std::string_view name;
  int (*run)(int argc, char** argv);
  std::string_view summary;
};

// Both the help text and the dispatch in main read this table, so a new row is enough to add a
// command. The help pads names to 9 columns, and "contracts" already fills them.
constexpr Command kCommands[] = {
    {"deal", RunDealCommand, "print the four hands that seeds deal"},
    {"play", RunPlayCommand, "play whole offline games headless"},
    {"duel", RunDuelCommand, "the strong player against the built-in one, in duplicate"},
    {"contracts", RunContractsCommand, "what the contracts left in a round are worth to the strong chooser"},
};

void PrintHelp() {
  std::puts(
      "Usage: trix-sim COMMAND [ARGS...]\n"
      "\n"
      "The Trix simulator: deals and whole offline games, without a window.\n"
      "\n"
      "Commands:");
  for (const Command& command : kCommands) {
    // %s needs a terminated string and a string_view does not promise one, so the name goes
    // through a std::string. The summary passes its length as the precision, which printf takes as
    // an int.
    std::printf("  %-9s %.*s\n", std::string(command.name).c_str(), static_cast<int>(command.summary.size()),
                command.summary.data());
  }
  std::puts(
      "\n"
      "Run trix-sim COMMAND --help for a command's options.\n"
      "\n"
      "Options:\n"
      "  --help   show this text");
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("trix-sim: no command given; run trix-sim --help for the list\n", stderr);
    return 2;
  }
  const std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp();
    return 0;
  }
  for (const Command& command : kCommands) {
    // Dropping the program name turns "trix-sim play X" into argc 2 with argv[0] "play".
    if (command.name == name) return command.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "trix-sim: unknown command '%s'; run trix-sim --help for the list\n", argv[1]);
  return 2;
}
