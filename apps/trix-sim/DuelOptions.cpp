/*
 * Turns the arguments of trix-sim duel into a DuelOptions and holds the command's help text.
 * ParseDuelOptions walks argv once and writes each value straight into the caller's struct, whose
 * defaults stand for whatever was not given. The first argument that is unknown or out of range
 * ends the walk with a message and an exit code, so after a non-zero result the struct may be half
 * filled and is not meant for use. The rule that joins two options is tested after the walk, when
 * their order no longer matters.
 */
#include "apps/trix-sim/DuelOptions.h"

#include <cstdio>
#include <string_view>

#include "apps/common/CommandLine.h"

namespace trixsim {

namespace {

using trix::cli::IsOption;
using trix::cli::OptionValue;
using trix::cli::ParseNumber;
using trix::cli::Quoted;

// Adds the command's name, so that a check below can report and return in one statement.
int BadOption(std::string_view message) { return trix::cli::BadOption("trix-sim duel", message); }

// Returns whether argv[i] is the option called name, not whether its value was good: a matched
// option with a bad player still gives true, with error set and out unchanged. i goes on by
// reference to OptionValue, so the caller's loop continues from wherever that leaves it.
bool PlayerName(int argc, char** argv, int& i, std::string_view name, std::string& out, int& error) {
  if (!IsOption(argv[i], name)) return false;
  std::string_view text;
  if (!OptionValue(argc, argv, i, name, text) || !trix::ai::IsComputerPlayerName(text)) {
    // With no text to quote, the message ends after the names. That list is written by hand and
    // has to follow what IsComputerPlayerName accepts.
    error = BadOption(std::string(name) +
                      " needs a player: heuristic, strong, strong-1, strong-2, strong-rules, easy, normal or hard" +
                      (text.empty() ? std::string() : Quoted(", not ", text)));
  } else {
    out = std::string(text);
  }
  return true;
}

} // namespace

// The defaults quoted here are copies: 400 games and 1 job come from DuelOptions, seed 1, strong
// and heuristic from DuelSetup. Change both places together.
void PrintDuelHelp() {
  std::puts(
      "Usage: trix-sim duel [--games N] [--seed S] [--jobs J] [--think-ms MS | --deals N]\n"
      "                     [--contract-deals N] [--threads T] [--seat-player NAME] [--field NAME]\n"
      "                     [--against NAME] [--no-ceiling] [--require-low POINTS] [--format=text|json]\n"
      "\n"
      "Duplicate matches of one computer player against a field of three. Every set of\n"
      "20 deals is played four times, the player moving through the four seats and the\n"
      "field in the other three; the deals of a set are the same in its four games, so the\n"
      "luck of the cards cancels. Prints the player's mean total per game minus the\n"
      "field's mean total, with a 95 % confidence interval, the same per contract type,\n"
      "and the time the player took per decision (wall and processor).\n"
      "\n"
      "On the same deals it also plays the same search told every hand (the ceiling, a\n"
      "measuring seat only) and reports its margin and the player's share of it; with\n"
      "--against, a second player in the rotating seat and the paired difference.\n"
      "\n"
      "Players: heuristic (the built-in one), strong (the current search), strong-1 (the\n"
      "first search), strong-2 (the search before its deals were spread by card swaps),\n"
      "strong-rules (the search reading the others by the rules alone), and\n"
      "the levels easy, normal and hard.\n"
      "\n"
      "Options:\n"
      "  --games N          games per player (default 400); sets of four, the last may be partial\n"
      "  --seed S           seed of the sets' deals (default 1)\n"
      "  --jobs J           worker processes (default 1)\n"
      "  --think-ms MS      time budget per decision of the searching players (default 50)\n"
      "  --deals N          instead: N deals per decision at most, stopping early once the\n"
      "                     choice is clear; the run is then the same on any machine\n"
      "  --contract-deals N with --deals: N deals for each contract choice instead (one\n"
      "                     decision a contract; at 50 ms it gets some 800)\n"
      "  --threads T        search threads per decision of the current search (default 1;\n"
      "                     0: the idle cores); with --deals the games are the same for any T\n"
      "  --seat-player NAME the player in the rotating seat (default strong)\n"
      "  --field NAME       the three other seats (default heuristic)\n"
      "  --against NAME     also play NAME in the rotating seat and compare on the same deals\n"
      "  --no-ceiling       skip the seat that sees every hand (half the time)\n"
      "  --require-low P    exit 3 when the lower 95 % bound of the difference is below P\n"
      "  --format=json      print the results as one JSON object instead of text\n"
      "  --help             show this text\n"
      "\n"
      "A progress line goes to standard error. Exit codes: 0 done, 1 a game did not finish\n"
      "correctly, 2 bad options, 3 below --require-low.");
}

int ParseDuelOptions(int argc, char** argv, DuelOptions& options) {
  DuelSetup& setup = options.setup;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view text;
    int error = 0;
    // Help ends the walk at once: later arguments are not looked at, while a bad option before it
    // has already been reported. The -1 keeps this apart from 0, which means go on and play.
    if (arg == "--help" || arg == "-h") {
      PrintDuelHelp();
      return -1;
    } else if (PlayerName(argc, argv, i, "--seat-player", setup.seatPlayer, error) ||
               PlayerName(argc, argv, i, "--field", setup.field, error) ||
               PlayerName(argc, argv, i, "--against", setup.against, error)) {
      // The chain above stops at the first option that matches; error is still 0 when its player
      // was accepted, and the walk goes on.
      if (error) return error;
    } else if (IsOption(arg, "--games")) {
      if (!OptionValue(argc, argv, i, "--games", text)) return BadOption("--games needs a number");
      if (!ParseNumber(text, options.games) || options.games < 1)
        return BadOption(Quoted("--games must be a whole number of 1 or more, not ", text));
    } else if (IsOption(arg, "--seed")) {
      if (!OptionValue(argc, argv, i, "--seed", text)) return BadOption("--seed needs a number");
      if (!ParseNumber(text, setup.seed))
        return BadOption(Quoted("--seed must be a whole number of 0 or more, not ", text));
    } else if (IsOption(arg, "--jobs")) {
      if (!OptionValue(argc, argv, i, "--jobs", text)) return BadOption("--jobs needs a number");
      if (!ParseNumber(text, options.jobs) || options.jobs < 1 || options.jobs > 256)
        return BadOption(Quoted("--jobs must be a whole number from 1 to 256, not ", text));
    } else if (IsOption(arg, "--think-ms")) {
      if (!OptionValue(argc, argv, i, "--think-ms", text)) return BadOption("--think-ms needs a number");
      // Written as !(x > 0.0) because a NaN makes both x > 0.0 and x <= 0.0 false; this form
      // refuses it too.
      if (!ParseNumber(text, setup.budget.thinkMs) || !(setup.budget.thinkMs > 0.0) || setup.budget.thinkMs > 60000.0)
        return BadOption(Quoted("--think-ms must be a number above 0 and at most 60000, not ", text));
    } else if (IsOption(arg, "--deals")) {
      if (!OptionValue(argc, argv, i, "--deals", text)) return BadOption("--deals needs a number");
      // Leaves thinkMs as it is, and giving both options is not refused here. The lower limit of 1
      // keeps 0 free to mean that --deals was not given.
      if (!ParseNumber(text, setup.budget.deals) || setup.budget.deals < 1 || setup.budget.deals > 100000)
        return BadOption(Quoted("--deals must be a whole number from 1 to 100000, not ", text));
    } else if (IsOption(arg, "--contract-deals")) {
      if (!OptionValue(argc, argv, i, "--contract-deals", text)) return BadOption("--contract-deals needs a number");
      if (!ParseNumber(text, setup.budget.contractDeals) || setup.budget.contractDeals < 1 ||
          setup.budget.contractDeals > 100000)
        return BadOption(Quoted("--contract-deals must be a whole number from 1 to 100000, not ", text));
    } else if (IsOption(arg, "--threads")) {
      if (!OptionValue(argc, argv, i, "--threads", text)) return BadOption("--threads needs a number");
      // 0 is allowed here, unlike for --jobs, since it asks for the idle cores.
      if (!ParseNumber(text, setup.budget.threads) || setup.budget.threads < 0 || setup.budget.threads > 64)
        return BadOption(Quoted("--threads must be a whole number from 0 to 64, not ", text));
    } else if (IsOption(arg, "--require-low")) {
      // Parsed into a local first, so requireLow is filled only by a good number. 0 and negative
      // bounds are real bounds; only the empty optional means that none was asked for.
      double low = 0.0;
      if (!OptionValue(argc, argv, i, "--require-low", text) || !ParseNumber(text, low))
        return BadOption("--require-low needs a number of points");
      options.requireLow = low;
    } else if (arg == "--no-ceiling") {
      setup.ceiling = false;
    } else if (arg == "--format=json") {
      options.json = true;
    } else if (arg == "--format=text") {
      options.json = false;
    } else if (arg.starts_with("--format")) {
      // Only the joined forms above are known, so "--format json" as two arguments ends here as
      // well.
      return BadOption(Quoted("unknown format ", arg) + " (use --format=text or --format=json)");
    } else {
      return BadOption(Quoted("unknown option ", arg));
    }
  }
  // Tested after the loop so that --contract-deals 800 --deals 200 is accepted in either order.
  if (setup.budget.contractDeals > 0 && setup.budget.deals == 0) return BadOption("--contract-deals needs --deals");
  return 0;
}

} // namespace trixsim
