/*
 * Turns a level name and a budget into a player: the built-in names give a HeuristicPlayer, the
 * others a StrongPlayer whose options StrongOptionsFor adjusts by name. A name must pass
 * IsComputerPlayerName to get options, so a new level has to be added there as well as in the
 * chain of names.
 */
#include "ai/MakeComputerPlayer.h"

#include <algorithm>

#include "rules/HeuristicPlayer.h"

namespace trix::ai {

namespace {

// Normal: few enough deals that a person can beat it with care.
constexpr double kNormalThinkMs = 6.0;
constexpr int kNormalDeals = 24;

bool IsBuiltIn(std::string_view name) { return name == "heuristic" || name == "easy"; }

} // namespace

bool IsComputerPlayerName(std::string_view name) {
  return IsBuiltIn(name) || name == "normal" || name == "hard" || name == "strong" || name == "strong-1" ||
         name == "strong-2" || name == "strong-rules";
}

std::optional<StrongOptions> StrongOptionsFor(std::string_view name, ThinkBudget budget, std::uint64_t seed,
                                              DecisionTimes* times) {
  if (!IsComputerPlayerName(name) || IsBuiltIn(name)) return std::nullopt;
  StrongOptions options{.thinkMs = budget.thinkMs, .seed = seed, .times = times, .threads = budget.threads};
  // A budget in deals switches the clock off, since a time limit would let the number of deals
  // differ from run to run.
  if (budget.deals > 0) {
    options.thinkMs = 0.0;
    options.maxDeals = budget.deals;
    options.contractDeals = budget.contractDeals;
    options.stopEarly = true;
  }
  if (name == "normal") {
    // A budget in deals can lower this level's count but not raise it: 10 stays 10, while 100
    // becomes 24.
    options.maxDeals = options.maxDeals > 0 ? std::min(options.maxDeals, kNormalDeals) : kNormalDeals;
    options.contractDeals = 0; // its contract choice on its own few deals too
    if (options.thinkMs > 0.0) options.thinkMs = std::min(options.thinkMs, kNormalThinkMs);
    options.stopEarly = true;
  } else if (name == "strong-1") {
    options.tuning = StrongTuning::Version1();
  } else if (name == "strong-2") {
    options.tuning = StrongTuning::Version2();
  } else if (name == "strong-rules") {
    options.tuning.readHabits = false;
  }
  // "hard" and "strong" match no branch above and leave with the default tuning.
  return options;
}

std::unique_ptr<ComputerPlayer> MakeComputerPlayer(std::string_view name, ThinkBudget budget, std::uint64_t seed,
                                                   DecisionTimes* times) {
  if (IsBuiltIn(name)) return std::make_unique<HeuristicPlayer>();
  if (auto options = StrongOptionsFor(name, budget, seed, times)) return std::make_unique<StrongPlayer>(*options);
  return nullptr;
}

} // namespace trix::ai
