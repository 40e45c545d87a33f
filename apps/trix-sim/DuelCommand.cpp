// trix-sim duel: duplicate matches of the strong player against the built-in one. Every
// set of 20 deals is played four times, the strong player moving through the four seats
// and the built-in player in the other three; the deals of a set are the same in its four
// games, so the luck of the cards cancels. Workers are processes, each playing whole sets.
#include "apps/trix-sim/DuelCommand.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ai/MakeComputerPlayer.h"
#include "ai/StrongPlayer.h"
#include "apps/common/CommandLine.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "presentation/OfflineGame.h"
#include "rules/HeuristicPlayer.h"
#include "rules/KingdomType.h"
#include "table/TableObserver.h"

namespace {

using trix::cli::IsOption;
using trix::cli::OptionValue;
using trix::cli::ParseNumber;
using trix::cli::Quoted;

constexpr double kMaxGameSeconds = 6.0 * 3600.0;
constexpr int kContractsPerGame = 20;
constexpr int kSeats = 4;

void PrintHelp() {
  std::puts(
      "Usage: trix-sim duel [--games N] [--seed S] [--jobs J] [--think-ms MS] [--format=text|json]\n"
      "\n"
      "Duplicate matches of the strong computer player against the built-in one. Every set\n"
      "of 20 deals is played four times, the strong player moving through the four seats\n"
      "and the built-in player in the other three. Prints the strong seat's mean total per\n"
      "game minus the built-in seats' mean total, with a 95 % confidence interval, the same\n"
      "per contract type, and the time the strong player took per decision.\n"
      "\n"
      "Options:\n"
      "  --games N       games to play (default 400); sets of four, the last may be partial\n"
      "  --seed S        seed of the sets' deals (default 1)\n"
      "  --jobs J        worker processes (default 1)\n"
      "  --think-ms MS   the strong player's time budget per decision (default 50)\n"
      "  --format=json   print the results as one JSON object instead of text\n"
      "  --help          show this text\n"
      "\n"
      "A progress line goes to standard error. Exit codes: 0 done, 1 a game did not finish\n"
      "correctly, 2 bad options.");
}

int BadOption(std::string_view message) {
  std::fprintf(stderr, "trix-sim duel: %.*s; run trix-sim duel --help for the options\n",
               static_cast<int>(message.size()), message.data());
  return 2;
}

std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  std::uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

struct GameResult {
  int set = 0;
  int rotation = 0;
  bool ok = false;
  bool sameDeals = true;
  std::array<double, 5> perKingdom{};
  int forced = 0;
  std::vector<double> micros;
};

// Forwards a seat's decisions to the player sitting there in the current game, so one
// table serves a worker's games.
class SeatSwitch final : public trix::ComputerPlayer {
 public:
  trix::ComputerPlayer* target = nullptr;
  const trix::CardData* ChooseCard(const trix::SeatView& view) override { return target->ChooseCard(view); }
  trix::KingdomType ChooseContract(const trix::SeatView& view) override { return target->ChooseContract(view); }
  std::vector<int> ChooseDoubles(const trix::SeatView& view, std::span<const trix::CardData> possible) override {
    return target->ChooseDoubles(view, possible);
  }
};

// One worker's table: the built-in player everywhere but the strong seat of each game.
class DuelTable final : public trix::TableObserver {
 public:
  DuelTable() : _world(std::make_unique<engine::ManualClock>()) {
    trix::OfflineGameOptions options{.fast = true, .observer = this};
    for (std::size_t s = 0; s < kSeats; ++s) options.players[s] = &_seats[s];
    _table = std::make_unique<trix::OfflineGame>(_world, options);
  }

  GameResult Play(std::uint64_t seed, int set, int rotation, double thinkMs, const std::vector<int>* firstDeals,
                  std::vector<int>* dealsOut) {
    _setSeed = Mix(seed, static_cast<std::uint64_t>(set));
    _strongSeat = rotation;
    _perKingdom = {};
    _deals.clear();
    _contracts = 0;
    GameResult result;
    result.set = set;
    result.rotation = rotation;
    trix::ai::DecisionTimes times;
    std::unique_ptr<trix::ComputerPlayer> strong = trix::ai::MakeComputerPlayer("strong", thinkMs, _setSeed, &times);
    for (std::size_t s = 0; s < kSeats; ++s) _seats[s].target = &_heuristic;
    _seats[static_cast<std::size_t>(rotation)].target = strong.get();
    engine::Random::InitState(Mix(_setSeed, 0));
    _table->StartGame();
    result.ok = _table->RunToMenu(kMaxGameSeconds) && _contracts == kContractsPerGame;
    result.perKingdom = _perKingdom;
    result.forced = times.forced;
    result.micros = std::move(times.micros);
    if (firstDeals) result.sameDeals = *firstDeals == _deals;
    if (dealsOut) *dealsOut = _deals;
    return result;
  }

  void OnDeal(int seed) override { _deals.push_back(seed); }
  // Scores the contract for the strong seat, and restarts the platform generator for the
  // next deal from the set's seed, so the four games of a set are dealt alike.
  void OnContractEnded(trix::KingdomType kingdom, const std::vector<int>& scores) override {
    if (scores.size() == kSeats) {
      const int mine = scores[static_cast<std::size_t>(_strongSeat)];
      const int others = scores[0] + scores[1] + scores[2] + scores[3] - mine;
      const auto slot = static_cast<std::size_t>(kingdom);
      if (slot < _perKingdom.size()) _perKingdom[slot] += mine - others / 3.0;
    }
    ++_contracts;
    engine::Random::InitState(Mix(_setSeed, static_cast<std::uint64_t>(_contracts)));
  }

 private:
  engine::World _world;
  std::array<SeatSwitch, kSeats> _seats;
  trix::HeuristicPlayer _heuristic;
  std::unique_ptr<trix::OfflineGame> _table;
  std::uint64_t _setSeed = 0;
  int _strongSeat = 0;
  std::array<double, 5> _perKingdom{};
  std::vector<int> _deals;
  int _contracts = 0;
};

std::string Encode(const GameResult& r) {
  std::ostringstream line;
  line << "G " << r.set << ' ' << r.rotation << ' ' << (r.ok ? 1 : 0) << ' ' << (r.sameDeals ? 1 : 0) << ' '
       << r.forced;
  for (double d : r.perKingdom) line << ' ' << d;
  line << ' ' << r.micros.size();
  for (double t : r.micros) line << ' ' << static_cast<long long>(std::lround(t));
  line << '\n';
  return line.str();
}

bool Decode(const std::string& text, GameResult& r) {
  std::istringstream in(text);
  std::string tag;
  int ok = 0;
  int same = 0;
  std::size_t count = 0;
  if (!(in >> tag >> r.set >> r.rotation >> ok >> same >> r.forced) || tag != "G") return false;
  for (double& d : r.perKingdom) in >> d;
  in >> count;
  r.micros.resize(count);
  for (double& t : r.micros) in >> t;
  r.ok = ok != 0;
  r.sameDeals = same != 0;
  return static_cast<bool>(in);
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

struct Interval {
  double mean = 0.0;
  double low = 0.0;
  double high = 0.0;
};

Interval MeanInterval(const std::vector<double>& values) {
  Interval interval;
  if (values.empty()) return interval;
  double sum = 0.0;
  for (double v : values) sum += v;
  interval.mean = sum / static_cast<double>(values.size());
  if (values.size() < 2) {
    interval.low = -INFINITY;
    interval.high = INFINITY;
    return interval;
  }
  double squares = 0.0;
  for (double v : values) squares += (v - interval.mean) * (v - interval.mean);
  const double error = std::sqrt(squares / static_cast<double>(values.size() - 1) / static_cast<double>(values.size()));
  interval.low = interval.mean - 1.96 * error;
  interval.high = interval.mean + 1.96 * error;
  return interval;
}

double Percentile(std::vector<double>& sorted, double fraction) {
  if (sorted.empty()) return 0.0;
  const auto index = static_cast<std::size_t>(std::min<double>(
      static_cast<double>(sorted.size() - 1), std::floor(fraction * static_cast<double>(sorted.size()))));
  return sorted[index];
}

std::string Number(double value) {
  if (std::isinf(value)) return value < 0 ? "null" : "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

} // namespace

int RunDuelCommand(int argc, char** argv) {
  long long games = 400;
  std::uint64_t seed = 1;
  int jobs = 1;
  double thinkMs = 50.0;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view text;
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    } else if (IsOption(arg, "--games")) {
      if (!OptionValue(argc, argv, i, "--games", text)) return BadOption("--games needs a number");
      if (!ParseNumber(text, games) || games < 1)
        return BadOption(Quoted("--games must be a whole number of 1 or more, not ", text));
    } else if (IsOption(arg, "--seed")) {
      if (!OptionValue(argc, argv, i, "--seed", text)) return BadOption("--seed needs a number");
      if (!ParseNumber(text, seed)) return BadOption(Quoted("--seed must be a whole number of 0 or more, not ", text));
    } else if (IsOption(arg, "--jobs")) {
      if (!OptionValue(argc, argv, i, "--jobs", text)) return BadOption("--jobs needs a number");
      if (!ParseNumber(text, jobs) || jobs < 1 || jobs > 256)
        return BadOption(Quoted("--jobs must be a whole number from 1 to 256, not ", text));
    } else if (IsOption(arg, "--think-ms")) {
      if (!OptionValue(argc, argv, i, "--think-ms", text)) return BadOption("--think-ms needs a number");
      if (!ParseNumber(text, thinkMs) || !(thinkMs > 0.0) || thinkMs > 60000.0)
        return BadOption(Quoted("--think-ms must be a number above 0 and at most 60000, not ", text));
    } else if (arg == "--format=json") {
      json = true;
    } else if (arg == "--format=text") {
      json = false;
    } else if (arg.starts_with("--format")) {
      return BadOption(Quoted("unknown format ", arg) + " (use --format=text or --format=json)");
    } else {
      return BadOption(Quoted("unknown option ", arg));
    }
  }
  const int sets = static_cast<int>((games + kSeats - 1) / kSeats);
  jobs = std::min(jobs, sets);
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  std::fflush(stdout);
  std::fflush(stderr);

  std::vector<int> reads;
  std::vector<pid_t> workers;
  for (int w = 0; w < jobs; ++w) {
    int fds[2];
    if (pipe(fds) != 0) {
      std::perror("trix-sim duel: pipe");
      return 1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("trix-sim duel: fork");
      return 1;
    }
    if (pid == 0) {
      close(fds[0]);
      DuelTable table;
      for (int set = w; set < sets; set += jobs) {
        std::vector<int> firstDeals;
        for (int rotation = 0; rotation < kSeats; ++rotation) {
          if (static_cast<long long>(set) * kSeats + rotation >= games) break;
          const GameResult result = table.Play(seed, set, rotation, thinkMs, rotation == 0 ? nullptr : &firstDeals,
                                               rotation == 0 ? &firstDeals : nullptr);
          WriteAll(fds[1], Encode(result));
        }
      }
      close(fds[1]);
      _exit(0);
    }
    close(fds[1]);
    reads.push_back(fds[0]);
    workers.push_back(pid);
  }

  const bool tty = isatty(STDERR_FILENO) != 0;
  std::vector<GameResult> results;
  std::vector<std::string> pending(reads.size());
  std::vector<pollfd> polls;
  for (int fd : reads) polls.push_back({fd, POLLIN, 0});
  std::size_t open = reads.size();
  long long lastShown = -1;
  double runningSum = 0.0;
  while (open > 0) {
    if (poll(polls.data(), polls.size(), -1) < 0) continue;
    for (std::size_t k = 0; k < polls.size(); ++k) {
      if (polls[k].fd < 0 || !(polls[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t n = read(polls[k].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(polls[k].fd);
        polls[k].fd = -1;
        --open;
        continue;
      }
      pending[k].append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending[k].find('\n')) != std::string::npos;) {
        GameResult result;
        if (Decode(pending[k].substr(0, end), result)) {
          for (double d : result.perKingdom) runningSum += d;
          results.push_back(std::move(result));
        }
        pending[k].erase(0, end + 1);
      }
    }
    const auto done = static_cast<long long>(results.size());
    if (done != lastShown && (tty || done * 20 / games != lastShown * 20 / games || done == games)) {
      std::fprintf(stderr, "%sduel: %lld of %lld games, strong minus built-in %+.1f per game%s", tty ? "\r" : "", done,
                   games, done ? runningSum / static_cast<double>(done) : 0.0, tty ? "" : "\n");
      lastShown = done;
    }
  }
  if (tty) std::fputs("\n", stderr);
  int status = 0;
  for (pid_t pid : workers) {
    int code = 0;
    waitpid(pid, &code, 0);
    if (!WIFEXITED(code) || WEXITSTATUS(code) != 0) status = 1;
  }

  // The unit of the interval is the set: its games share their deals.
  std::vector<std::array<double, 6>> setSums(static_cast<std::size_t>(sets));
  std::vector<int> setGames(static_cast<std::size_t>(sets), 0);
  std::vector<double> micros;
  int forced = 0;
  int failed = 0;
  int unlike = 0;
  for (const GameResult& r : results) {
    if (!r.ok) ++failed;
    if (!r.sameDeals) ++unlike;
    auto& sums = setSums[static_cast<std::size_t>(r.set)];
    double total = 0.0;
    for (std::size_t k = 0; k < 5; ++k) {
      sums[k] += r.perKingdom[k];
      total += r.perKingdom[k];
    }
    sums[5] += total;
    ++setGames[static_cast<std::size_t>(r.set)];
    forced += r.forced;
    micros.insert(micros.end(), r.micros.begin(), r.micros.end());
  }
  std::array<std::vector<double>, 6> units;
  for (std::size_t s = 0; s < setSums.size(); ++s) {
    if (setGames[s] == 0) continue;
    for (std::size_t k = 0; k < 6; ++k) units[k].push_back(setSums[s][k] / setGames[s]);
  }
  if (units[5].size() < 2) {
    // One set: the games themselves are the units.
    for (auto& unit : units) unit.clear();
    for (const GameResult& r : results) {
      double total = 0.0;
      for (std::size_t k = 0; k < 5; ++k) {
        units[k].push_back(r.perKingdom[k]);
        total += r.perKingdom[k];
      }
      units[5].push_back(total);
    }
  }
  std::sort(micros.begin(), micros.end());
  const double medianMs = Percentile(micros, 0.5) / 1000.0;
  const double p99Ms = Percentile(micros, 0.99) / 1000.0;
  const double maxMs = micros.empty() ? 0.0 : micros.back() / 1000.0;
  const Interval overall = MeanInterval(units[5]);

  if (json) {
    std::ostringstream out;
    out << "{\"games\":" << results.size() << ",\"sets\":" << sets << ",\"seed\":" << seed << ",\"thinkMs\":" << thinkMs
        << ",\"difference\":{\"mean\":" << Number(overall.mean) << ",\"low\":" << Number(overall.low)
        << ",\"high\":" << Number(overall.high) << "},\"kingdoms\":{";
    for (std::size_t k = 0; k < 5; ++k) {
      const Interval i = MeanInterval(units[k]);
      out << (k ? "," : "") << '"' << trix::ToString(trix::AllKingdoms[k]) << "\":{\"mean\":" << Number(i.mean)
          << ",\"low\":" << Number(i.low) << ",\"high\":" << Number(i.high) << '}';
    }
    out << "},\"decisions\":{\"count\":" << micros.size() << ",\"forced\":" << forced << ",\"medianMs\":" << medianMs
        << ",\"p99Ms\":" << p99Ms << ",\"maxMs\":" << maxMs << "},\"failedGames\":" << failed
        << ",\"setsDealtDifferently\":" << unlike << "}";
    std::puts(out.str().c_str());
  } else {
    std::printf("trix-sim duel: %zu games in %d set(s), seed %llu, %.0f ms per decision\n", results.size(), sets,
                static_cast<unsigned long long>(seed), thinkMs);
    std::printf("strong minus built-in, per game: %+.1f  (95 %% interval %s to %s)\n", overall.mean,
                Number(overall.low).c_str(), Number(overall.high).c_str());
    for (std::size_t k = 0; k < 5; ++k) {
      const Interval i = MeanInterval(units[k]);
      std::printf("  %-15s %+8.1f  (%s to %s)\n", trix::ToString(trix::AllKingdoms[k]).c_str(), i.mean,
                  Number(i.low).c_str(), Number(i.high).c_str());
    }
    std::printf("decisions: %zu (%d with one choice); median %.2f ms, 99th percentile %.2f ms, max %.2f ms\n",
                micros.size(), forced, medianMs, p99Ms, maxMs);
    if (unlike) std::printf("warning: %d game(s) were dealt differently from their set's first game\n", unlike);
  }
  if (failed) {
    std::fprintf(stderr, "trix-sim duel: %d game(s) did not finish correctly\n", failed);
    status = 1;
  }
  if (static_cast<long long>(results.size()) != games) status = 1;
  return status;
}
