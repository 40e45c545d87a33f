#pragma once
// Builds a computer player by name, for the mains: "heuristic" (the built-in player) or
// "strong" (the search). Null for an unknown name.

#include <cstdint>
#include <memory>
#include <string_view>

#include "rules/ComputerPlayer.h"

namespace trix::ai {

struct DecisionTimes;

std::unique_ptr<ComputerPlayer> MakeComputerPlayer(std::string_view name, double thinkMs, std::uint64_t seed,
                                                   DecisionTimes* times = nullptr);

} // namespace trix::ai
