#pragma once
// The master's records of registered zone servers and rooms. A record is identified by
// the connection it arrived on.

#include <algorithm>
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
  // False once the game server said its match has begun: nobody is sent there any more.
  bool acceptsPlayers = true;
  // Set once the game server listed players: its roster is the room's name from then on.
  bool rosterReported = false;
  // The user names whose seats the game server holds while they are away.
  std::vector<std::string> heldFor;
  // Players sent here who have not arrived yet, by the time their seat is given up.
  std::vector<double> reservations;

  bool IsPrivate() const { return !password.empty(); }
  bool HoldsSeatFor(const std::string& username) const {
    return !username.empty() && std::find(heldFor.begin(), heldFor.end(), username) != heldFor.end();
  }
  // Seats nobody holds or was promised.
  int FreeSeats() const { return maxPlayers - numPlayers - static_cast<int>(reservations.size()); }
};

} // namespace Corvane
