// trix-sim duel: duplicate matches of one computer player against a field. Workers are
// processes, each playing whole sets; they send one line per game back to the parent,
// which gathers them into intervals over the sets.
#include "apps/trix-sim/DuelCommand.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "apps/trix-sim/DuelOptions.h"
#include "apps/trix-sim/DuelStats.h"
#include "apps/trix-sim/DuelTable.h"
#include "engine/core/Debug.h"
#include "rules/KingdomType.h"

namespace {

using trixsim::DuelArm;
using trixsim::DuelOptions;
using trixsim::GameResult;
using trixsim::Interval;
using trixsim::kDuelSeats;

constexpr std::size_t kTotal = 5; // the slot after the five contract types

// Writes one game as a single line of fields separated by spaces. Decode reads by position, so a
// field added, removed or moved here has to change there too. Doubles go out with the stream's
// default six significant digits: 12.345678 is sent as 12.3457.
std::string Encode(const GameResult& r) {
  std::ostringstream line;
  line << "G " << r.set << ' ' << r.rotation << ' ' << r.arm << ' ' << (r.ok ? 1 : 0) << ' ' << (r.sameDeals ? 1 : 0)
       << ' ' << r.forced << ' ' << r.misdealt;
  for (double d : r.perKingdom) line << ' ' << d;
  for (std::size_t k = 0; k < 5; ++k) {
    const trixsim::ContractChoices& c = r.choices;
    line << ' ' << c.chosen[k] << ' ' << c.order[k] << ' ' << c.margin[k] << ' ' << c.estimated[k] << ' '
         << c.estimate[k] << ' ' << c.estimatedMargin[k];
  }
  // The number of timings goes ahead of the timings, because Decode needs it to know how many
  // pairs follow.
  line << ' ' << r.deals << ' ' << r.searched << ' ' << r.micros.size();
  for (std::size_t k = 0; k < r.micros.size(); ++k) {
    // Times are rounded to whole microseconds. A decision without a processor time gets 0, so the
    // pairs stay complete.
    line << ' ' << std::lround(r.micros[k]) << ' ' << std::lround(k < r.cpuMicros.size() ? r.cpuMicros[k] : 0.0);
  }
  line << '\n';
  return line.str();
}

// Reads the fields in the order Encode wrote them. On false r may be partly filled, and the caller
// drops it.
bool Decode(const std::string& text, GameResult& r) {
  std::istringstream in(text);
  std::string tag;
  int ok = 0;
  int same = 0;
  std::size_t count = 0;
  if (!(in >> tag >> r.set >> r.rotation >> r.arm >> ok >> same >> r.forced >> r.misdealt) || tag != "G") return false;
  for (double& d : r.perKingdom) in >> d;
  trixsim::ContractChoices& c = r.choices;
  for (std::size_t k = 0; k < 5; ++k)
    in >> c.chosen[k] >> c.order[k] >> c.margin[k] >> c.estimated[k] >> c.estimate[k] >> c.estimatedMargin[k];
  in >> r.deals >> r.searched >> count;
  r.micros.resize(count);
  r.cpuMicros.resize(count);
  for (std::size_t k = 0; k < count; ++k) in >> r.micros[k] >> r.cpuMicros[k];
  r.ok = ok != 0;
  r.sameDeals = same != 0;
  // One test of the stream at the end covers all the reads above, as a failed stream stays failed.
  // The arm is checked because Gather and Summarize use it as an array index.
  return static_cast<bool>(in) && r.arm >= 0 && r.arm < trixsim::kDuelArms;
}

// A write to a pipe may take just part of the text, so the loop goes on from what was accepted. A
// failed write ends it without a message; the parent finds out by counting fewer games than it
// expected.
void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The tested seat comes first, and RunWorker depends on some fixed order: the first game it plays
// of a set is the one whose deals the others are held against. The size of this list also gives
// the number of games expected in total.
std::vector<DuelArm> ArmsOf(const DuelOptions& options) {
  std::vector<DuelArm> arms{DuelArm::Seat};
  if (options.setup.ceiling) arms.push_back(DuelArm::Ceiling);
  if (!options.setup.against.empty()) arms.push_back(DuelArm::Against);
  return arms;
}

// Rounds up, so a last set that is not full still counts. If kDuelSeats were 4, 10 games would
// make 3 sets, the last with 2 games.
int SetsOf(const DuelOptions& options) { return static_cast<int>((options.games + kDuelSeats - 1) / kDuelSeats); }

// One worker: every jobs-th set from first, each arm's games of a set in turn.
void RunWorker(const DuelOptions& options, int first, int jobs, int fd) {
  trixsim::DuelTable table(options.setup);
  const std::vector<DuelArm> arms = ArmsOf(options);
  // Stepping by jobs divides the sets without any talk between workers: with 3 jobs, worker 1
  // plays sets 1, 4, 7 and so on. A set is never split, which keeps the comparison of its deals
  // inside one process.
  for (int set = first; set < SetsOf(options); set += jobs) {
    std::vector<int> firstDeals;
    bool haveFirst = false;
    for (const DuelArm arm : arms) {
      for (int rotation = 0; rotation < kDuelSeats; ++rotation) {
        // Cuts the last set short when games is not a multiple of the seats. The test does not
        // look at the arm, so each arm loses the same rotations and the arms stay comparable.
        if (static_cast<long long>(set) * kDuelSeats + rotation >= options.games) break;
        // The first game of the set is given firstDeals to fill; the later ones, in the other
        // rotations and arms, are given it as the deals to compare with.
        const GameResult result =
            table.Play(set, rotation, arm, haveFirst ? &firstDeals : nullptr, haveFirst ? nullptr : &firstDeals);
        haveFirst = true;
        // Sent after each game rather than at the end, so that the parent can show progress.
        WriteAll(fd, Encode(result));
      }
    }
  }
}

// Entries at the same index belong to the same worker. Collect closes the read ends, and
// RunDuelCommand waits for the processes.
struct Workers {
  std::vector<int> reads;
  std::vector<pid_t> pids;
};

// Gives each worker a pipe of its own, so lines of different workers cannot run into each other.
// The worker's number is also its first set.
bool StartWorkers(const DuelOptions& options, int jobs, Workers& workers) {
  for (int w = 0; w < jobs; ++w) {
    int fds[2];
    if (pipe(fds) != 0) {
      std::perror("trix-sim duel: pipe");
      return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("trix-sim duel: fork");
      return false;
    }
    if (pid == 0) {
      close(fds[0]);
      RunWorker(options, w, jobs, fds[1]);
      close(fds[1]);
      // Ends the child without running the exit handlers or flushing the stdio buffers it
      // inherited from the parent.
      _exit(0);
    }
    // The parent must give up its copy of the write end. While it held one, the pipe would still
    // have a writer after the worker ended, and Collect would wait for an end of file that never
    // comes.
    close(fds[1]);
    workers.reads.push_back(fds[0]);
    workers.pids.push_back(pid);
  }
  return true;
}

// Reads every worker's lines until all have closed, showing progress of the tested seat.
std::vector<GameResult> Collect(const DuelOptions& options, const Workers& workers) {
  const long long total = options.games * static_cast<long long>(ArmsOf(options).size());
  const bool tty = isatty(STDERR_FILENO) != 0;
  std::vector<GameResult> results;
  // A read can stop in the middle of a line, so the unfinished rest is kept for each worker until
  // more arrives.
  std::vector<std::string> pending(workers.reads.size());
  std::vector<pollfd> polls;
  for (int fd : workers.reads) polls.push_back({fd, POLLIN, 0});
  std::size_t open = workers.reads.size();
  long long lastShown = -1;
  double seatSum = 0.0;
  long long seatGames = 0;
  while (open > 0) {
    // Waits without a time limit; a failed call, such as one interrupted by a signal, is simply
    // tried again.
    if (poll(polls.data(), polls.size(), -1) < 0) continue;
    for (std::size_t k = 0; k < polls.size(); ++k) {
      // A hang-up counts as readable too, because the read that follows is what delivers the
      // remaining data and then the end of file.
      if (polls[k].fd < 0 || !(polls[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t n = read(polls[k].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(polls[k].fd);
        // poll ignores entries with a negative descriptor. Marking the entry rather than erasing
        // it keeps index k in step with pending[k].
        polls[k].fd = -1;
        --open;
        continue;
      }
      pending[k].append(buffer, static_cast<std::size_t>(n));
      // One read may bring several lines, so all the complete ones are taken; the text after the
      // last line break waits for the next read.
      for (std::size_t end; (end = pending[k].find('\n')) != std::string::npos;) {
        GameResult result;
        // A line that does not decode is left out of the results, which the count check in
        // RunDuelCommand turns into exit status 1.
        if (Decode(pending[k].substr(0, end), result)) {
          if (result.arm == static_cast<int>(DuelArm::Seat)) {
            for (double d : result.perKingdom) seatSum += d;
            ++seatGames;
          }
          results.push_back(std::move(result));
        }
        pending[k].erase(0, end + 1);
      }
    }
    const auto done = static_cast<long long>(results.size());
    // On a terminal the line is redrawn at each change. Otherwise it appears about every twentieth
    // of the work, so a log stays short: with 200 games, 9 * 20 / 200 is 0 and 10 * 20 / 200 is 1,
    // which prints at 10.
    if (done != lastShown && (tty || done * 20 / total != lastShown * 20 / total || done == total)) {
      std::fprintf(stderr, "%sduel: %lld of %lld games, %s minus the field %+.1f per game%s", tty ? "\r" : "", done,
                   total, options.setup.seatPlayer.c_str(), seatGames ? seatSum / static_cast<double>(seatGames) : 0.0,
                   tty ? "" : "\n");
      lastShown = done;
    }
  }
  if (tty) std::fputs("\n", stderr);
  return results;
}

// Per arm, per unit (a set; the games themselves when there is one set), the mean of
// each contract type and of the total.
struct Units {
  // Indexed by arm, then by contract type with the total at kTotal; each inner vector has one
  // entry per unit, the samples the intervals are computed from.
  std::array<std::array<std::vector<double>, 6>, trixsim::kDuelArms> values;
};

// Adds up the games of each unit and arm first, then turns the sums into means per game. The map
// keeps the units sorted by number, so the order in which the workers happened to finish does not
// affect the order of the samples.
Units Gather(const std::vector<GameResult>& results, int sets) {
  using Sums = std::array<std::array<double, 6>, trixsim::kDuelArms>;
  std::map<long long, std::pair<Sums, std::array<int, trixsim::kDuelArms>>> byUnit;
  for (const GameResult& r : results) {
    // With a single set there would be just one sample and no spread to measure, so its games
    // become the units. With two or more, the games of a set share their deals and are treated as
    // one sample.
    const long long unit = sets >= 2 ? r.set : r.set * kDuelSeats + r.rotation;
    auto& [sums, games] = byUnit[unit];
    const auto arm = static_cast<std::size_t>(r.arm);
    for (std::size_t k = 0; k < 5; ++k) {
      sums[arm][k] += r.perKingdom[k];
      sums[arm][kTotal] += r.perKingdom[k];
    }
    ++games[arm];
  }
  Units units;
  for (const auto& [unit, entry] : byUnit) {
    const auto& [sums, games] = entry;
    // Without a game of the tested seat there is nothing to hold the other arms against, so the
    // unit is skipped.
    if (games[0] == 0) continue;
    for (std::size_t arm = 0; arm < trixsim::kDuelArms; ++arm) {
      // A unit counts for an arm only with all of its games, so pairs stay pairs.
      if (arm > 0 && games[arm] != games[0]) continue;
      // Dividing by the games played makes a short last set comparable with a full one: four games
      // with totals 10, 20, -10 and 0 give 5.
      for (std::size_t k = 0; k < 6; ++k) units.values[arm][k].push_back(sums[arm][k] / games[arm]);
    }
  }
  return units;
}

// JSON has no way to write NaN or infinity, so such values become null. The text report uses the
// same function and shows the same word.
std::string Number(double value, const char* format = "%.1f") {
  if (!std::isfinite(value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Json(const Interval& i, const char* format = "%.1f") {
  return "{\"mean\":" + Number(i.mean, format) + ",\"low\":" + Number(i.low, format) +
         ",\"high\":" + Number(i.high, format) + "}";
}

// Subtracts entry by entry; when the lengths differ, the tail of the longer vector is left out.
std::vector<double> Minus(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> d;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) d.push_back(a[i] - b[i]);
  return d;
}

// Everything both printers need, filled by Summarize. The fields for the ceiling and the second
// player hold results just when the flags ceiling and against are set, so the printers test those
// first.
struct Report {
  Interval difference;
  std::array<Interval, 5> kingdoms;
  bool ceiling = false;
  Interval ceilingMargin;
  Interval ratio;
  std::array<Interval, 5> ceilingKingdoms;
  std::array<Interval, 5> ratioKingdoms;
  bool against = false;
  Interval againstMargin;
  Interval paired;
  std::array<Interval, 5> pairedKingdoms;
  // The seat's own contract choices, per arm and type.
  std::array<trixsim::ContractChoices, trixsim::kDuelArms> choices;
  std::size_t games = 0;
  std::size_t decisions = 0;
  int forced = 0;
  double meanDeals = 0.0; // per decision the seat searched
  int failed = 0;
  int unlike = 0;
  int misdealt = 0;
  double medianMs = 0, p99Ms = 0, maxMs = 0, cpuMedianMs = 0, cpuP99Ms = 0, cpuMaxMs = 0;
};

Report Summarize(const DuelOptions& options, const std::vector<GameResult>& results) {
  Report report;
  const Units units = Gather(results, SetsOf(options));
  const auto& seat = units.values[static_cast<std::size_t>(DuelArm::Seat)];
  const auto& ceiling = units.values[static_cast<std::size_t>(DuelArm::Ceiling)];
  const auto& against = units.values[static_cast<std::size_t>(DuelArm::Against)];
  report.difference = trixsim::MeanInterval(seat[kTotal]);
  for (std::size_t k = 0; k < 5; ++k) report.kingdoms[k] = trixsim::MeanInterval(seat[k]);
  report.ceiling = options.setup.ceiling;
  if (report.ceiling) {
    report.ceilingMargin = trixsim::MeanInterval(ceiling[kTotal]);
    report.ratio = trixsim::RatioInterval(seat[kTotal], ceiling[kTotal]);
    for (std::size_t k = 0; k < 5; ++k) {
      report.ceilingKingdoms[k] = trixsim::MeanInterval(ceiling[k]);
      report.ratioKingdoms[k] = trixsim::RatioInterval(seat[k], ceiling[k]);
    }
  }
  report.against = !options.setup.against.empty();
  if (report.against) {
    report.againstMargin = trixsim::MeanInterval(against[kTotal]);
    // The difference is taken within each unit before the interval is computed. Luck of the cards
    // that helps both players alike cancels out, which can make this interval narrower than the
    // two separate ones suggest.
    report.paired = trixsim::MeanInterval(Minus(seat[kTotal], against[kTotal]));
    for (std::size_t k = 0; k < 5; ++k) report.pairedKingdoms[k] = trixsim::MeanInterval(Minus(seat[k], against[k]));
  }
  std::vector<double> micros;
  std::vector<double> cpu;
  double dealSum = 0.0;
  long long searched = 0;
  // Failed, differently dealt and misdealt games are counted over all arms. After the arm test
  // come the figures that describe the tested seat alone: its games, forced moves, search effort
  // and times.
  for (const GameResult& r : results) {
    if (!r.ok) ++report.failed;
    if (!r.sameDeals) ++report.unlike;
    report.choices[static_cast<std::size_t>(r.arm)].Add(r.choices);
    report.misdealt += r.misdealt;
    if (r.arm != static_cast<int>(DuelArm::Seat)) continue;
    ++report.games;
    report.forced += r.forced;
    dealSum += r.deals;
    searched += r.searched;
    micros.insert(micros.end(), r.micros.begin(), r.micros.end());
    cpu.insert(cpu.end(), r.cpuMicros.begin(), r.cpuMicros.end());
  }
  // Divides the sum of deals by the sum of searched decisions, so a game with more searches weighs
  // more than it would in a mean of per-game means.
  report.meanDeals = searched > 0 ? dealSum / static_cast<double>(searched) : 0.0;
  // The sort is needed for the percentiles and for back() to be the maximum. The times are in
  // microseconds, so 12500 is reported as 12.5 ms.
  std::sort(micros.begin(), micros.end());
  std::sort(cpu.begin(), cpu.end());
  report.decisions = micros.size();
  report.medianMs = trixsim::Percentile(micros, 0.5) / 1000.0;
  report.p99Ms = trixsim::Percentile(micros, 0.99) / 1000.0;
  report.maxMs = micros.empty() ? 0.0 : micros.back() / 1000.0;
  report.cpuMedianMs = trixsim::Percentile(cpu, 0.5) / 1000.0;
  report.cpuP99Ms = trixsim::Percentile(cpu, 0.99) / 1000.0;
  report.cpuMaxMs = cpu.empty() ? 0.0 : cpu.back() / 1000.0;
  return report;
}

// Where in its rounds the seat chose contract k (1 first, 5 last), how often first, its mean
// margin in it, and for the choices its search valued, the value it gave and the margin it
// then made.
std::string ChoiceJson(const trixsim::ContractChoices& c, std::size_t k) {
  const double nan = std::nan("");
  // A contract that was never chosen or never valued gives NaN, which Number writes as null
  // instead of a misleading 0. Chosen 4 times with places adding up to 10, it gives 2.50.
  const auto ratio = [&](double a, int b) { return b > 0 ? a / b : nan; };
  return "{\"place\":" + Number(ratio(c.order[k], c.chosen[k]), "%.2f") +
         ",\"margin\":" + Number(ratio(c.margin[k], c.chosen[k])) + ",\"valued\":" + std::to_string(c.estimated[k]) +
         ",\"value\":" + Number(ratio(c.estimate[k], c.estimated[k])) +
         ",\"valuedMargin\":" + Number(ratio(c.estimatedMargin[k], c.estimated[k])) + "}";
}

void PrintJson(const DuelOptions& options, const Report& r) {
  const auto& setup = options.setup;
  std::ostringstream out;
  // A budget in deals replaces the one in time, so thinkMs is written as 0 when deals is set.
  out << "{\"games\":" << r.games << ",\"sets\":" << SetsOf(options) << ",\"seed\":" << setup.seed
      << ",\"thinkMs\":" << (setup.budget.deals > 0 ? 0.0 : setup.budget.thinkMs) << ",\"deals\":" << setup.budget.deals
      << ",\"seatPlayer\":\"" << setup.seatPlayer << "\",\"field\":\"" << setup.field << "\""
      << ",\"difference\":" << Json(r.difference);
  // Ratios get three decimals because one decimal would hide most differences between shares of a
  // whole.
  if (r.ceiling) out << ",\"ceiling\":" << Json(r.ceilingMargin) << ",\"ratio\":" << Json(r.ratio, "%.3f");
  if (r.against) {
    out << ",\"against\":{\"player\":\"" << setup.against << "\",\"margin\":" << Json(r.againstMargin)
        << ",\"paired\":" << Json(r.paired) << "}";
  }
  out << ",\"kingdoms\":{";
  for (std::size_t k = 0; k < 5; ++k) {
    const Interval& i = r.kingdoms[k];
    out << (k ? "," : "") << '"' << trix::ToString(trix::AllKingdoms[k]) << "\":{\"mean\":" << Number(i.mean)
        << ",\"low\":" << Number(i.low) << ",\"high\":" << Number(i.high);
    if (r.ceiling)
      out << ",\"ceiling\":" << Json(r.ceilingKingdoms[k]) << ",\"ratio\":" << Json(r.ratioKingdoms[k], "%.3f");
    if (r.against) out << ",\"paired\":" << Json(r.pairedKingdoms[k]);
    out << ",\"chosen\":" << ChoiceJson(r.choices[0], k);
    if (r.against) out << ",\"againstChosen\":" << ChoiceJson(r.choices[static_cast<std::size_t>(DuelArm::Against)], k);
    out << '}';
  }
  out << "},\"decisions\":{\"count\":" << r.decisions << ",\"forced\":" << r.forced
      << ",\"meanDeals\":" << Number(r.meanDeals) << ",\"medianMs\":" << r.medianMs << ",\"p99Ms\":" << r.p99Ms
      << ",\"maxMs\":" << r.maxMs << ",\"cpuMedianMs\":" << r.cpuMedianMs << ",\"cpuP99Ms\":" << r.cpuP99Ms
      << ",\"cpuMaxMs\":" << r.cpuMaxMs << "},\"failedGames\":" << r.failed << ",\"setsDealtDifferently\":" << r.unlike
      << "}";
  std::puts(out.str().c_str());
}

// The default format writes the sign of positive values too, as these are margins; the share of
// the ceiling is passed a format without it.
std::string Range(const Interval& i, const char* format = "%+.1f") {
  return Number(i.mean, format) + "  (95 % interval " + Number(i.low, format) + " to " + Number(i.high, format) + ")";
}

void PrintText(const DuelOptions& options, const Report& r) {
  const auto& setup = options.setup;
  const std::string budget = setup.budget.deals > 0 ? std::to_string(setup.budget.deals) + " deals"
                                                    : Number(setup.budget.thinkMs, "%.0f") + " ms";
  std::printf("trix-sim duel: %zu games in %d set(s), seed %llu, %s per decision, %s against a field of %s\n", r.games,
              SetsOf(options), static_cast<unsigned long long>(setup.seed), budget.c_str(), setup.seatPlayer.c_str(),
              setup.field.c_str());
  std::printf("%s minus the field, per game: %s\n", setup.seatPlayer.c_str(), Range(r.difference).c_str());
  if (r.ceiling) {
    std::printf("seeing every hand, per game:   %s\n", Range(r.ceilingMargin).c_str());
    std::printf("share of that:                 %s\n", Range(r.ratio, "%.3f").c_str());
  }
  if (r.against) {
    std::printf("%s minus the field, per game: %s\n", setup.against.c_str(), Range(r.againstMargin).c_str());
    std::printf("%s minus %s, paired:         %s\n", setup.seatPlayer.c_str(), setup.against.c_str(),
                Range(r.paired).c_str());
  }
  for (std::size_t k = 0; k < 5; ++k) {
    std::printf("  %-15s %s", trix::ToString(trix::AllKingdoms[k]).c_str(), Range(r.kingdoms[k]).c_str());
    if (r.ceiling) std::printf("; share %s", Number(r.ratioKingdoms[k].mean, "%.3f").c_str());
    if (r.against) std::printf("; paired %s", Number(r.pairedKingdoms[k].mean, "%+.1f").c_str());
    const auto& c = r.choices[0];
    const auto ratio = [](double a, int b) { return b > 0 ? a / b : std::nan(""); };
    // Tests the choices of all contracts together. Once the seat has chosen anything, the part is
    // printed for each contract, with null for those it never chose.
    if (c.Total() > 0) {
      std::printf("; chosen at place %s, %s in it", Number(ratio(c.order[k], c.chosen[k]), "%.2f").c_str(),
                  Number(ratio(c.margin[k], c.chosen[k]), "%+.1f").c_str());
    }
    std::putchar('\n');
  }
  std::printf(
      "decisions: %zu (%d with one choice, %.1f deals searched in each of the others); median %.2f ms, "
      "99th percentile %.2f ms, max %.2f ms\n",
      r.decisions, r.forced, r.meanDeals, r.medianMs, r.p99Ms, r.maxMs);
  std::printf("processor time: median %.2f ms, 99th percentile %.2f ms, max %.2f ms\n", r.cpuMedianMs, r.cpuP99Ms,
              r.cpuMaxMs);
  if (r.unlike) std::printf("warning: %d game(s) were dealt differently from their set's first game\n", r.unlike);
  if (r.misdealt) std::printf("warning: %d decision(s) of the seat seeing every hand saw other hands\n", r.misdealt);
}

} // namespace

// The exit status is 0 when all went well, 1 when a worker or a game failed or results are
// missing, and 3 when the required lower bound was not reached; option errors return the parser's
// own code.
int RunDuelCommand(int argc, char** argv) {
  DuelOptions options;
  // Zero from the parser means go on. A negative result means there is nothing left to do and the
  // command succeeded; a positive one is the exit status.
  if (const int parsed = trixsim::ParseDuelOptions(argc, argv, options)) return parsed < 0 ? 0 : parsed;
  // A worker whose number is not below the number of sets would find no set to play, so no more
  // than that are started.
  const int jobs = std::min(options.jobs, SetsOf(options));
  // Set before the fork, so the workers inherit the silent log.
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  // Each child gets a copy of whatever is still in the stdio buffers, so they are emptied before
  // the first fork.
  std::fflush(stdout);
  std::fflush(stderr);
  Workers workers;
  if (!StartWorkers(options, jobs, workers)) return 1;
  // The pipes have to be drained before waiting for the processes. A worker with a full pipe
  // blocks in write until the parent reads, so waiting first could hang both sides.
  const std::vector<GameResult> results = Collect(options, workers);
  int status = 0;
  for (pid_t pid : workers.pids) {
    int code = 0;
    waitpid(pid, &code, 0);
    // A worker ended by a signal has no exit code to read, so that is tested first. The report is
    // still printed from the games that arrived, and the status tells that something went wrong.
    if (!WIFEXITED(code) || WEXITSTATUS(code) != 0) status = 1;
  }
  const Report report = Summarize(options, results);
  if (options.json) {
    PrintJson(options, report);
  } else {
    PrintText(options, report);
  }
  if (report.failed || report.misdealt) {
    std::fprintf(stderr, "trix-sim duel: %d game(s) did not finish correctly, %d decision(s) misdealt\n", report.failed,
                 report.misdealt);
    status = 1;
  }
  const auto expected = static_cast<std::size_t>(options.games) * ArmsOf(options).size();
  // Catches results lost on the way, from a worker that stopped early or a line that did not
  // decode.
  if (results.size() != expected) status = 1;
  // Written as a negated comparison so that a bound that is NaN fails as well. It is checked just
  // while the status is 0, so a broken run keeps its 1 and is not reported as a weak player.
  if (status == 0 && options.requireLow && !(report.difference.low >= *options.requireLow)) {
    std::fprintf(stderr, "trix-sim duel: the lower bound %s is below the required %s\n",
                 Number(report.difference.low).c_str(), Number(*options.requireLow).c_str());
    status = 3;
  }
  return status;
}
