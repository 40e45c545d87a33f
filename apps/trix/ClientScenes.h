#pragma once
// Registers every scene of the client on a world: the table and the screens around it.

#include <array>

#include "engine/scene/World.h"

namespace trix {

class ComputerPlayer;
class TableObserver;

struct ClientSceneOptions {
  // The local seat played by the computer (screenshots, demonstrations).
  bool computerStandsIn = false;
  double standInThinkSeconds = 0.0;
  // Who decides for each computer seat; null is the built-in heuristic. Not owned.
  std::array<ComputerPlayer*, 4> players{};
  // Hears every contract at the table (the browser's page reports the scores); not owned.
  TableObserver* observer = nullptr;
};

void RegisterClientScenes(engine::World& world, const ClientSceneOptions& options);
// The scene a new client opens.
const char* StartScene();

} // namespace trix
