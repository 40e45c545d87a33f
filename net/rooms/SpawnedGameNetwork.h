#pragma once
// SpawnedGameNetwork: one room of a room list, as the master sends it.

#include <cstdint>
#include <string>
#include <vector>

#include "net/core/Property.h"

namespace Corvane {

struct SpawnedGameNetwork {
  std::int32_t id = 0;
  std::string ip;
  std::int32_t port = 0;
  std::string name;
  std::int32_t numPlayers = 0;
  std::int32_t maxPlayers = 0;
  bool isPrivate = false;
  std::vector<Property> properties;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(id) && s.String(ip) && s.Packed(port) && s.String(name) && s.Packed(numPlayers) &&
           s.Packed(maxPlayers) && s.Bool(isPrivate) && s.Array(properties);
  }

  friend bool operator==(const SpawnedGameNetwork&, const SpawnedGameNetwork&) = default;
};

// Added to a listed room for the one player whose seat its game server holds: the match is
// under way and that player may take the seat back.
inline const Property kRejoinProperty{"rejoin", "your seat is held"};

inline bool HoldsSeatForMe(const SpawnedGameNetwork& game) {
  for (const Property& property : game.properties) {
    if (property == kRejoinProperty) return true;
  }
  return false;
}

} // namespace Corvane
