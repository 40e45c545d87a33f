/*
 * Loads the match settings from the config file, giving each number its allowed range.
 */
#include "match/MatchSettings.h"

namespace trix {

void MatchSettings::Read(Corvane::ConfigFile& file) {
  file.Read("validateMoves", validateMoves);
  file.ReadSeconds("reconnectSeconds", reconnectSeconds, 0, 86400);
  file.ReadChoice("seatPlayer", seatPlayer,
                  std::vector<std::pair<std::string, std::string>>{{"heuristic", "heuristic"}, {"strong", "strong"}});
  // Milliseconds, though it passes through ReadSeconds: 10000 allows ten seconds.
  file.ReadSeconds("seatPlayerThinkMs", seatPlayerThinkMs, 1, 10000);
  file.ReadSeconds("seatMoveSeconds", seatMoveSeconds, 0, 60);
}

} // namespace trix
