#pragma once
// Runs whole offline games headless: opens the table as the menu would for an offline
// game (no network, a fresh game order, scene "Main"), lets the computer play the local
// seat, and drives frames until the table loads "Menu" after the 20th contract.
//
// Driving: with a manual clock, Step() either moves time by one frame, or (fast) jumps
// straight to the next due timer. Frames in which something waits for the next frame
// (colour fades, count-ups, the wait for the opening camera move) are one frame long,
// since time would not move otherwise, but end early at a timer due within that frame, so
// every timer fires at its own time.

#include "engine/scene/World.h"
#include "presentation/TableScene.h"

namespace trix {

struct OfflineGameOptions {
  bool fast = false;
  double frameSeconds = 1.0 / 60.0;
  double standInThinkSeconds = 0.0;
  TableObserver* observer = nullptr; // not owned
  // A person types the local seat's moves instead of the computer (see TerminalSeat.h).
  LineSource* person = nullptr;
  std::FILE* personOut = stdout;
  bool unicodeCards = true;
  std::array<ComputerPlayer*, 4> players{}; // per seat, null for the heuristic; not owned
  // Nobody watches: what only shows finishes without frames of its own (see TableScene.h).
  bool unseen = false;
};

class OfflineGame {
 public:
  // Registers "Main" and, unless something else did, a bare "Menu" on world's scenes.
  OfflineGame(engine::World& world, OfflineGameOptions options);

  // A new game from its first deal.
  void StartGame();
  // One frame on the manual clock (see above).
  void Step();
  // True once the table has loaded "Menu" since the last StartGame.
  bool MenuReached() const { return _menuReached; }
  // Runs the current game to the menu; false when it is still running after maxSeconds of
  // game time (a table that stopped moving).
  bool RunToMenu(double maxSeconds);
  // Game time since the last StartGame.
  double GameSeconds() const;

 private:
  engine::World& _world;
  OfflineGameOptions _options;
  bool _menuReached = false;
  double _startedAt = 0.0;
};

} // namespace trix
