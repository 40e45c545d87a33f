#pragma once
// The game server's settings of the match: whether moves are checked against the game, and
// how long a departed player's seat is held for them while the computer plays it. Left out
// of the file, the server relays every move as sent and a departure ends the match.

#include <string>

#include "net/roles/ConfigFile.h"

namespace trix {

struct MatchSettings {
  // Drop (and log) a move that is illegal or out of turn for its seat.
  bool validateMoves = false;
  // How long a seat is kept for a player whose connection dropped; 0 ends the match.
  double reconnectSeconds = 0.0;
  // Who plays a held seat: "heuristic" (the built-in player) or "strong".
  std::string seatPlayer = "heuristic";
  double seatPlayerThinkMs = 50.0;
  // The held seat's pace: seconds before each of its moves (two beats at 91 per minute).
  double seatMoveSeconds = 1.3;

  void Read(Corvane::ConfigFile& file);
};

} // namespace trix
