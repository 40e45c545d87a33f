/*
 * Runs whole games with a computer player in each seat and prints them as text or as JSON lines.
 * RunPlayCommand reads the options, settles the seed, seeds the platform generator, makes the seat
 * players and hands them to PlayGames, which plays the games one after another on a single table.
 * One observer is attached to that table: JsonLines, or TextAndCheck, which joins a transcript
 * with a JsonLines used only for its bookkeeping. After each game PlayGames asks that observer how
 * many contracts it saw and whether the rounds were complete, and stops at the first game that
 * fails.
 */
#include "apps/trix-sim/PlayCommand.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ai/MakeComputerPlayer.h"
#include "apps/common/CommandLine.h"
#include "apps/common/ContractJson.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "presentation/GameTranscript.h"
#include "presentation/OfflineGame.h"
#include "rules/KingdomType.h"

namespace {

// A game that has not reached the menu after this much game time has stopped moving.
constexpr double kMaxGameSeconds = 6.0 * 3600.0;
// Goes with the next constant: 20 contracts in rounds of 5 make the 4 rounds that
// EveryContractOncePerRound expects.
constexpr int kContractsPerGame = 20;
constexpr int kContractsPerRound = 5;

// The defaults named in this text repeat those of PlayOptions and have to be changed together with
// them.
void PrintHelp() {
  std::puts(
      "Usage: trix-sim play [--games N] [--seed S] [--players P,P,P,P] [--think-ms MS | --deals N]\n"
      "                     [--format=text|jsonl] [--fast] [--log]\n"
      "\n"
      "Plays N whole offline games (20 contracts each) at the table, headless, with the\n"
      "computer in every seat, on a simulated clock. The same seed plays the same games.\n"
      "\n"
      "Options:\n"
      "  --games N       games to play (default 1)\n"
      "  --seed S        seed of the platform random generator (default: drawn at random\n"
      "                  and printed with the text format)\n"
      "  --format=text   (default) for a person: contracts as they are chosen, tricks,\n"
      "                  scores and each game's results grid\n"
      "  --format=jsonl  one JSON object per contract:\n"
      "                    {\"game\":G,\"contract\":C,\"chooser\":S,\"kingdom\":\"Queens\",\n"
      "                     \"deal\":SEED,\"scores\":[s0,s1,s2,s3]}\n"
      "                  and after each game {\"game\":G,\"totals\":[t0,t1,t2,t3]}\n"
      "  --players LIST  the computer player of each seat, four names separated by commas\n"
      "                  (default heuristic,heuristic,...): heuristic, strong, strong-1,\n"
      "                  strong-2, strong-rules, or the levels easy, normal, hard\n"
      "  --think-ms MS   the searching players' time budget per decision (default 50)\n"
      "  --deals N       instead: at most N deals per decision, so that the games are the\n"
      "                  same on any machine\n"
      "  --fast          jump the clock straight to the next due timer instead of\n"
      "                  stepping 1/60 s frames, and skip what only shows (fades,\n"
      "                  count-ups, the views); the games are the same\n"
      "  --log           also print the table's debug log to standard error\n"
      "  --help          show this text\n"
      "\n"
      "A progress line goes to standard error when it is a terminal.\n"
      "Exit codes: 0 done, 1 a game did not finish correctly, 2 bad options.");
}

int BadOption(std::string_view message) { return trix::cli::BadOption("trix-sim play", message); }

using trix::cli::IsOption;
using trix::cli::ParseNumber;
using trix::cli::Quoted;

// "strong,heuristic,..." into four names; false unless exactly four known names.
bool ParsePlayers(std::string_view text, std::array<std::string, 4>& names) {
  // names is filled seat by seat, so a bad third name leaves the first two already replaced.
  // ReadOptions gives up in that case and the half-changed list is not played.
  std::vector<std::string_view> parts;
  // Each pass takes the text up to the next comma and removes both. Four names give three parts
  // here and the fourth after the loop; a comma after the fourth name makes a fifth, empty part,
  // which the count refuses.
  for (std::size_t comma; (comma = text.find(',')) != std::string_view::npos; text.remove_prefix(comma + 1)) {
    parts.push_back(text.substr(0, comma));
  }
  parts.push_back(text);
  if (parts.size() != names.size()) return false;
  for (std::size_t seat = 0; seat < names.size(); ++seat) {
    if (!trix::ai::IsComputerPlayerName(parts[seat])) return false;
    names[seat] = std::string(parts[seat]);
  }
  return true;
}

// Records each contract of a game and prints it as it ends.
class JsonLines final : public trix::TableObserver {
 public:
  // Has to be called before each game starts: contract number, totals and rounds belong to one
  // game, and leftovers from the last one would make the next fail its check.
  void BeginGame(int game) {
    _game = game;
    _contract = 0;
    _totals = {};
    _rounds.clear();
  }
  void OnDeal(int seed) override { _deal = seed; }
  // The event that ends a contract carries neither its chooser nor its deal, so both are kept from
  // the earlier events until the line is printed.
  void OnContractChosen(int chooser, trix::KingdomType kingdom) override {
    _chooser = chooser;
    _kingdom = kingdom;
  }
  void OnContractEnded(trix::KingdomType kingdom, const std::vector<int>& scores) override {
    // Counted before printing, so the first contract of a game gets number 1.
    Record(kingdom);
    std::puts(trix::cli::ContractJson({.game = _game,
                                       .contract = _contract,
                                       .chooser = _chooser,
                                       .kingdom = kingdom,
                                       .deal = _deal,
                                       .scores = scores,
                                       .seat = std::nullopt})
                  .c_str());
    // Bounded by both sizes, so a score list that does not have four entries cannot index past
    // either array.
    for (std::size_t s = 0; s < scores.size() && s < _totals.size(); ++s) _totals[s] += scores[s];
  }
  // Prints whatever has been summed so far, for a game that broke off too.
  void EndGame() { std::puts(trix::cli::TotalsJson(_game, _totals).c_str()); }
  int Contracts() const { return _contract; }
  // Every round chosen by one seat, each of the five contracts once.
  bool EveryContractOncePerRound() const {
    if (_rounds.size() != kContractsPerGame / kContractsPerRound) return false;
    for (const Round& round : _rounds) {
      // The sets drop duplicates, which is what makes their sizes a test: a contract played twice
      // in a round leaves four kingdoms, and a change of chooser leaves two choosers. A round that
      // was cut short also has fewer than five kingdoms.
      if (round.kingdoms.size() != kContractsPerRound || round.choosers.size() != 1) return false;
    }
    return true;
  }

  // Counts the contract for the checks; the text format calls it without the JSON line.
  void Record(trix::KingdomType kingdom) {
    ++_contract;
    // Contract 6 finds five in the last round and so opens the second one.
    if (_rounds.empty() || _rounds.back().count == kContractsPerRound) _rounds.push_back({});
    Round& round = _rounds.back();
    ++round.count;
    round.kingdoms.insert(kingdom);
    // Uses the chooser of the latest OnContractChosen, so that event must reach this object before
    // the contract is recorded.
    round.choosers.insert(_chooser);
  }

 private:
  struct Round {
    // Counts repeats too, unlike the size of kingdoms. A round with a repeated contract still
    // closes after five, so the fault stays in that round and does not shift the ones after it.
    int count = 0;
    std::set<trix::KingdomType> kingdoms;
    std::set<int> choosers;
  };
  int _game = 0;
  int _contract = 0;
  int _chooser = -1;
  int _deal = -1;
  trix::KingdomType _kingdom = trix::KingdomType::None;
  std::array<int, 4> _totals{};
  std::vector<Round> _rounds;
};

// Text for a person, with the same bookkeeping as the JSON lines to check each game.
class TextAndCheck final : public trix::TableObserver {
 public:
  TextAndCheck() : _text(stdout) {}
  void BeginGame(int game) {
    _text.BeginGame(game);
    _check.BeginGame(game);
  }
  void OnDeal(int seed) override {
    _text.OnDeal(seed);
    _check.OnDeal(seed);
  }
  void OnContractChosen(int chooser, trix::KingdomType kingdom) override {
    _text.OnContractChosen(chooser, kingdom);
    _check.OnContractChosen(chooser, kingdom);
  }
  // This event and the three after it change nothing that the check counts, so only the transcript
  // gets them. Should JsonLines come to need one of them, it has to be passed on here as well.
  void OnDoubled(int seat, const std::vector<const trix::CardData*>& cards) override { _text.OnDoubled(seat, cards); }
  void OnCardPlayed(int seat, const trix::CardData& card) override { _text.OnCardPlayed(seat, card); }
  void OnPass(int seat) override { _text.OnPass(seat); }
  void OnTrickScored(const std::vector<trix::CardAction>& actions) override { _text.OnTrickScored(actions); }
  void OnContractEnded(trix::KingdomType kingdom, const std::vector<int>& scores) override {
    _text.OnContractEnded(kingdom, scores);
    _check.Record(kingdom);
  }
  void OnGameEnded() override { _text.OnGameEnded(); }
  int Contracts() const { return _check.Contracts(); }
  bool EveryContractOncePerRound() const { return _check.EveryContractOncePerRound(); }

 private:
  trix::GameTranscript _text;
  JsonLines _check;
};

struct PlayOptions {
  long long games = 1;
  std::uint64_t seed = 0;
  // 0 is a seed a person may ask for, so a separate flag has to tell a given 0 from no seed at
  // all.
  bool seedGiven = false;
  bool jsonl = false;
  bool fast = false;
  bool log = false;
  std::array<std::string, 4> players{"heuristic", "heuristic", "heuristic", "heuristic"};
  double thinkMs = 50.0;
  // 0 stands for no --deals; the option itself accepts nothing below 1.
  int deals = 0;
};

// An exit status when the command must end now (help, a bad option).
std::optional<int> ReadOptions(int argc, char** argv, PlayOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Captures i by reference, so OptionValue works on the loop's own index and the walk continues
    // from where it leaves it.
    auto value = [&](std::string_view name, std::string_view& out) {
      return trix::cli::OptionValue(argc, argv, i, name, out);
    };
    std::string_view text;
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      // An exit status of 0 ends the command successfully, whereas the empty optional at the end
      // of the walk means go on and play.
      return 0;
    } else if (arg == "--fast") {
      options.fast = true;
    } else if (arg == "--log") {
      options.log = true;
    } else if (IsOption(arg, "--games")) {
      if (!value("--games", text)) return BadOption("--games needs a number");
      if (!ParseNumber(text, options.games) || options.games < 1)
        return BadOption(Quoted("--games must be a whole number of 1 or more, not ", text));
    } else if (IsOption(arg, "--seed")) {
      if (!value("--seed", text)) return BadOption("--seed needs a number");
      if (!ParseNumber(text, options.seed))
        return BadOption(Quoted("--seed must be a whole number of 0 or more, not ", text));
      options.seedGiven = true;
    } else if (IsOption(arg, "--players")) {
      if (!value("--players", text))
        return BadOption("--players needs four names, e.g. strong,heuristic,heuristic,heuristic");
      if (!ParsePlayers(text, options.players))
        return BadOption(Quoted(
            "--players needs four player names (heuristic, strong, strong-1, strong-2, strong-rules, easy, normal, "
            "hard) separated by commas, not ",
            text));
    } else if (IsOption(arg, "--deals")) {
      if (!value("--deals", text)) return BadOption("--deals needs a number");
      if (!ParseNumber(text, options.deals) || options.deals < 1 || options.deals > 100000)
        return BadOption(Quoted("--deals must be a whole number from 1 to 100000, not ", text));
    } else if (IsOption(arg, "--think-ms")) {
      if (!value("--think-ms", text)) return BadOption("--think-ms needs a number");
      // The negated comparison also refuses a NaN, which thinkMs <= 0.0 would let through.
      if (!ParseNumber(text, options.thinkMs) || !(options.thinkMs > 0.0) || options.thinkMs > 60000.0)
        return BadOption(Quoted("--think-ms must be a number above 0 and at most 60000, not ", text));
    } else if (arg == "--format=jsonl") {
      options.jsonl = true;
    } else if (arg == "--format=text") {
      options.jsonl = false;
    } else if (arg.starts_with("--format")) {
      // Catches anything else that begins with --format, including the bare word with its value in
      // the next argument.
      return BadOption(Quoted("unknown format ", arg) + " (use --format=text or --format=jsonl)");
    } else {
      return BadOption(Quoted("unknown option ", arg));
    }
  }
  return std::nullopt;
}

// The players of the seats that are not the table's own; they draw from their own
// generators, seeded from the run's seed.
struct SeatPlayers {
  // owned keeps the players alive, while seats holds the plain pointers the table takes. A null in
  // seats leaves that seat to the table's own player.
  std::array<std::unique_ptr<trix::ComputerPlayer>, 4> owned;
  std::array<trix::ComputerPlayer*, 4> seats{};
};

SeatPlayers MakeSeatPlayers(const PlayOptions& options) {
  SeatPlayers players;
  for (std::size_t s = 0; s < players.seats.size(); ++s) {
    if (options.players[s] == "heuristic") continue; // the table's own
    // Multiplying by 4 leaves room for the four seats: seed 5 gives 20 to 23 and seed 6 gives 24
    // to 27, so neighbouring runs share no player seed. Very large seeds simply wrap, the
    // arithmetic being unsigned.
    players.owned[s] = trix::ai::MakeComputerPlayer(
        options.players[s], trix::ai::ThinkBudget{options.thinkMs, options.deals}, options.seed * 4 + s);
    players.seats[s] = players.owned[s].get();
  }
  // The players live on the heap, so the pointers in seats stay valid when the struct is moved
  // out.
  return players;
}

// Plays the games; 1 at the first that does not finish with every contract once a round.
int PlayGames(const PlayOptions& options, const std::array<trix::ComputerPlayer*, 4>& seats) {
  JsonLines json;
  TextAndCheck text;
  // The two observer types are unrelated to each other, so one branch is cast to the common base
  // to give the conditional a type.
  trix::TableObserver* observer = options.jsonl ? static_cast<trix::TableObserver*>(&json) : &text;
  const bool progress = isatty(STDERR_FILENO) != 0;
  // Declared before the table that uses it, so the table is destroyed first.
  engine::World world(std::make_unique<engine::ManualClock>());
  // Nobody watches a fast game; the frame-stepped one shows each frame as a window would.
  trix::OfflineGame table(world,
                          {.fast = options.fast, .observer = observer, .players = seats, .unseen = options.fast});
  int status = 0;
  for (long long game = 1; game <= options.games; ++game) {
    // The carriage return makes each game overwrite the line of the one before.
    if (progress) std::fprintf(stderr, "\rgame %lld of %lld", game, options.games);
    json.BeginGame(static_cast<int>(game));
    if (!options.jsonl) text.BeginGame(static_cast<int>(game));
    // One table and one generator serve all the games, and nothing here reseeds between them. To
    // see game 3 again, games 1 and 2 have to be played first with the same seed.
    table.StartGame();
    const bool finished = table.RunToMenu(kMaxGameSeconds);
    const int contracts = options.jsonl ? json.Contracts() : text.Contracts();
    const bool complete = options.jsonl ? json.EveryContractOncePerRound() : text.EveryContractOncePerRound();
    // Comes before the test below, so even a game that fails gets its totals line.
    if (options.jsonl) json.EndGame();
    if (!finished || contracts != kContractsPerGame || !complete) {
      // The seed in this message is the one in use, drawn or given, so the run can be repeated.
      // The leading line break leaves the progress line when there is one.
      std::fprintf(stderr,
                   "%strix-sim play: game %lld did not finish correctly (%d contracts%s); rerun with --log "
                   "--seed %llu to see the table's log\n",
                   progress ? "\n" : "", game, contracts, finished ? "" : ", the table stopped moving",
                   static_cast<unsigned long long>(options.seed));
      status = 1;
      break;
    }
  }
  if (progress) std::fputs("\n", stderr);
  return status;
}

} // namespace

int RunPlayCommand(int argc, char** argv) {
  PlayOptions options;
  if (const auto exit = ReadOptions(argc, argv, options)) return *exit;
  // Settled before the next steps because the platform generator and the seat players both start
  // from it.
  if (!options.seedGiven) options.seed = std::random_device{}();
  engine::Random::InitState(options.seed);
  // An empty function swallows the debug log. It is set before the table exists, so messages from
  // its construction are kept back too.
  if (!options.log) engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  // Has to live until PlayGames returns, since that gets only the plain pointers.
  const SeatPlayers players = MakeSeatPlayers(options);
  // With JSON lines nothing but JSON goes to standard output, so a drawn seed shows up there only
  // in the failure message on standard error.
  if (!options.jsonl)
    std::printf("trix-sim play: %lld game(s), seed %llu\n", options.games,
                static_cast<unsigned long long>(options.seed));
  const int status = PlayGames(options, players.seats);
  // Takes the swallowing function away again, so that it does not outlast the command.
  engine::Debug::SetSink({});
  return status;
}
