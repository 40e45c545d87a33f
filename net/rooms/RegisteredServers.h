#pragma once
// The master's records of registered zone servers and rooms. A record is identified by
// the connection it arrived on.

#include <string>
#include <vector>

#include "net/core/Property.h"
#include "net/transport/NetworkConnection.h"

namespace Corvane {

struct RegisteredZoneServer {
  ConnectionPtr connection;
  std::string ip;
  int port = 0;
  // It asked for no more rooms.
  bool draining = false;
};

struct RegisteredGameServer {
  ConnectionPtr connection;
  int id = 0;
  std::string ip;
  int port = 0;
  // The room's roster: one "name,avatar," entry per player, the creator's first.
  std::string name;
  int numPlayers = 0;
  // Joins through the master so far; never decreases.
  int numPlayersJoining = 0;
  int maxPlayers = 0;
  // Empty: an open room.
  std::string password;
  bool hideWhenFull = false;
  std::vector<Property> properties;

  bool IsPrivate() const { return !password.empty(); }
};

} // namespace Corvane
