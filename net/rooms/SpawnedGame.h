#pragma once
// SpawnedGame: a zone's record of one game server it started.

#include <sys/types.h>

#include <string>
#include <vector>

#include "net/core/Property.h"

namespace Corvane {

struct SpawnedGame {
  // The zone's own address; the game server listens there.
  std::string ip;
  // Taken from the zone's pool; names the room at the zone.
  int port = 0;
  std::string name;
  int maxPlayers = 0;
  std::string password;
  std::vector<Property> properties;
  pid_t process = -1;
};

} // namespace Corvane
