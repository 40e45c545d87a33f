/*
 * Passes the options to the table scene, then advances the world's loop until the menu scene's
 * callback raises _menuReached. StartGame clears that flag and marks the start time, so it has to
 * run before each RunToMenu. RunToMenu repeats Step and measures its limit in game time, which
 * moves only as Step advances the loop.
 */
#include "presentation/OfflineGame.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Input.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/SceneNames.h"

namespace trix {

OfflineGame::OfflineGame(engine::World& world, OfflineGameOptions options) : _world(world), _options(options) {
  engine::Input::Of(_world);
  RegisterTableScene(_world.GetScenes(), {.computerStandsIn = _options.person == nullptr,
                                          .standInThinkSeconds = _options.standInThinkSeconds,
                                          .observer = _options.observer,
                                          .person = _options.person,
                                          .personOut = _options.personOut,
                                          .unicodeCards = _options.unicodeCards,
                                          .players = _options.players,
                                          .unseen = _options.unseen});
  if (!_world.GetScenes().IsRegistered(kMenuScene)) {
    // The callback keeps a pointer to this object, which must outlive any load of the scene.
    _world.GetScenes().Register(kMenuScene, [this](engine::Scene&) { _menuReached = true; });
  }
}

void OfflineGame::StartGame() {
  _menuReached = false;
  _startedAt = _world.GetTime().time;
  // Both are set before the load, so the table starts with them.
  GameConstatnts::IsNetwork = false;
  GameManager::InitializeGameOrder();
  _world.GetScenes().LoadScene(kTableScene);
}

double OfflineGame::GameSeconds() const { return _world.GetTime().time - _startedAt; }

void OfflineGame::Step() {
  engine::MainLoop& loop = _world.GetLoop();
  if (!_options.fast) {
    loop.StepFrame(_options.frameSeconds);
    return;
  }
  const double wait = loop.SecondsUntilNextDue();
  const bool inputWaiting = engine::Input::Of(_world).HasPendingEvents();
  if (inputWaiting) {
    // A frame of zero length delivers the input without moving game time.
    loop.StepFrame(0.0);
  } else if (wait <= 0.0) {
    // Work waits for the next frame; a frame of it must not step over a timer due sooner.
    loop.StepFrame(std::min(_options.frameSeconds, loop.SecondsUntilNextTimedDue()));
  } else if (std::isinf(wait)) {
    // Nothing is due, yet time must move or RunToMenu would never reach its limit.
    loop.StepFrame(_options.frameSeconds);
  } else {
    loop.StepFrame(wait);
  }
}

bool OfflineGame::RunToMenu(double maxSeconds) {
  while (!_menuReached) {
    // Checked before the step, so the last step may end past maxSeconds.
    if (GameSeconds() > maxSeconds) return false;
    Step();
  }
  return true;
}

} // namespace trix
