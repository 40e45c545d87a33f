#pragma once
// Wire records a zone exchanges with the master and with its game servers
// (ZoneServerNetworkProtocol, GameRoomsNetworkProtocol, GameServerNetworkProtocol).
// The destroy answer and the registration answer carry no fields.

#include <cstdint>
#include <string>
#include <vector>

#include "net/core/Property.h"

namespace Corvane {

struct ResponseSpawnGameServerMessage {
  std::int32_t playerConnectionId = 0;
  bool success = false;
  std::string ip;
  std::int32_t port = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(playerConnectionId) && s.Bool(success) && s.String(ip) && s.Packed(port);
  }
};

struct RequestDestroyGameRoomMessage {
  std::int32_t port = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(port);
  }
};

// From a draining zone to the master: send no more rooms; those running end within
// drainSeconds.
struct NotifyZoneServerDrainingMessage {
  std::int32_t drainSeconds = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(drainSeconds, 0, 86400);
  }
};

// From a zone to the game server it started: the room it hosts.
struct RequestGameServerRegistrationMessage {
  std::int32_t playerConnectionId = 0;
  std::string zoneServerIp;
  std::int32_t zoneServerPort = 0;
  std::string name;
  std::int32_t maxPlayers = 0;
  std::string password;
  std::vector<Property> properties;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(playerConnectionId) && s.String(zoneServerIp) && s.Packed(zoneServerPort) && s.String(name) &&
           s.Packed(maxPlayers) && s.String(password) && s.Array(properties);
  }
};

// From a game server to the zone that started it, once it listens: its port and the
// token of its start, so that nobody else can pass for it.
struct NotifyGameServerStartedMessage {
  std::int32_t port = 0;
  std::string token;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(port, 1, 65535) && s.String(token);
  }
};

} // namespace Corvane
