#pragma once
// Builds a computer player by name, for the mains. The levels a person chooses: "easy"
// (the built-in player), "normal" (the search on a small budget) and "hard" (the search).
// Names for measuring: "heuristic" (easy), "strong" (hard), "strong-1" (the first search,
// kept to measure changes against), "strong-2" (the search before its deals were weighed
// by the chooser's draw and spread by card swaps, and before its endgame deals kept to
// the habits read) and "strong-rules" (the search reading the others by
// the rules alone). Null for an unknown name.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "ai/StrongPlayer.h"
#include "rules/ComputerPlayer.h"

namespace trix::ai {

// What a decision may spend: a time budget, or with deals above 0 a fixed number of
// deals (stopping early once the choice is clear), which makes every run repeatable.
// threads: search threads per decision (0: the idle cores); the choices do not depend on it.
struct ThinkBudget {
  double thinkMs = 50.0;
  int deals = 0;
  int contractDeals = 0; // with deals: the contract choice's (0: the same)
  int threads = 1;
};

// The names a person may give, for help texts and messages.
inline constexpr std::string_view kLevelNames = "easy, normal or hard";

bool IsComputerPlayerName(std::string_view name);
// The search's settings for a name; none for the built-in player or an unknown name.
std::optional<StrongOptions> StrongOptionsFor(std::string_view name, ThinkBudget budget, std::uint64_t seed,
                                              DecisionTimes* times = nullptr);
std::unique_ptr<ComputerPlayer> MakeComputerPlayer(std::string_view name, ThinkBudget budget, std::uint64_t seed,
                                                   DecisionTimes* times = nullptr);
inline std::unique_ptr<ComputerPlayer> MakeComputerPlayer(std::string_view name, double thinkMs, std::uint64_t seed,
                                                          DecisionTimes* times = nullptr) {
  return MakeComputerPlayer(name, ThinkBudget{.thinkMs = thinkMs}, seed, times);
}

} // namespace trix::ai
