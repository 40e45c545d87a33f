#include "ai/MakeComputerPlayer.h"

#include "ai/StrongPlayer.h"
#include "rules/HeuristicPlayer.h"

namespace trix::ai {

std::unique_ptr<ComputerPlayer> MakeComputerPlayer(std::string_view name, double thinkMs, std::uint64_t seed,
                                                   DecisionTimes* times) {
  if (name == "heuristic") return std::make_unique<HeuristicPlayer>();
  if (name == "strong") {
    return std::make_unique<StrongPlayer>(StrongOptions{.thinkMs = thinkMs, .seed = seed, .times = times});
  }
  return nullptr;
}

} // namespace trix::ai
