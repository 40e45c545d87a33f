#pragma once
// GameServerPool: what the zone's rooms addon asks of its zone: start and end game server
// processes on the port pool, the games started with the zone itself, the properties every
// room of the zone carries, and word of each process that ended and of each room handed over
// (or not). The zone server role implements it, so the rooms stay below the roles.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/core/Property.h"
#include "net/rooms/SpawnedGame.h"

namespace Corvane {

class GameServerPool {
 public:
  virtual ~GameServerPool() = default;

  // Game servers started with the zone itself (not on request).
  std::vector<SpawnedGame> preSpawnedGames;
  // Called with the port and process of every game server that has ended.
  std::function<void(int port, pid_t process)> onGameServerExited;
  // Called once per game server started with a room: true when it accepted the room,
  // false when it ended, refused or never answered first.
  std::function<void(int port, bool handedOver)> onRoomHandedOver;

  // Absent when the pool is empty or the process cannot be started (the port then goes
  // back to the pool).
  virtual std::optional<SpawnedGame> SpawnGameServer(int playerConnectionId, const std::string& name, int maxPlayers,
                                                     const std::string& password,
                                                     const std::vector<Property>& properties) = 0;
  // Returns the port to the end of the pool (once: a port already there stays single).
  virtual void DestroyGameServer(int port) = 0;
  // The properties the zone adds to each of its rooms.
  virtual const std::vector<Property>& RoomProperties() const = 0;
};

} // namespace Corvane
