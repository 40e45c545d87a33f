#pragma once
// Wire records of the rooms protocol between clients, the master, zones and game servers
// (types in GameRoomsNetworkProtocol). Messages without fields (ping request,
// unregistration and its answer) are sent as their type alone.

#include <cstdint>
#include <string>
#include <vector>

#include "net/core/Property.h"
#include "net/rooms/RoomErrors.h"
#include "net/rooms/SpawnedGameNetwork.h"

namespace Corvane {

struct ResponsePingMessage {
  std::int32_t numConnectedPlayers = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(numConnectedPlayers);
  }
};

struct RegisterGameServerMessage {
  std::string ip;
  std::int32_t port = 0;
  std::string name;
  std::int32_t maxPlayers = 0;
  std::string password;
  bool hideWhenFull = false;
  std::string registrationId;
  std::vector<Property> properties;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.String(ip) && s.Packed(port) && s.String(name) && s.Packed(maxPlayers) && s.String(password) &&
           s.Bool(hideWhenFull) && s.String(registrationId) && s.Array(properties);
  }
};

struct RequestFindGameRoomsMessage {
  std::vector<Property> includeProperties;
  std::vector<Property> excludeProperties;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Array(includeProperties) && s.Array(excludeProperties);
  }
};

struct ResponseFindGameRoomsMessage {
  std::vector<SpawnedGameNetwork> games;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Array(games);
  }
};

// From a client to the master, and from the master to a zone.
struct RequestCreateGameRoomMessage {
  std::int32_t playerConnectionId = 0;
  std::string name;
  std::int32_t maxPlayers = 0;
  std::string password;
  std::vector<Property> properties;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(playerConnectionId) && s.String(name) && s.Packed(maxPlayers) && s.String(password) &&
           s.Array(properties);
  }
};

struct ResponseCreateGameRoomMessage {
  std::int32_t playerConnectionId = 0; // the master leaves it 0
  bool success = false;
  CreateGameRoomError error = CreateGameRoomError::ZoneServerUnavailable;
  std::string ip;
  std::int32_t port = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(playerConnectionId) && s.Bool(success) &&
           detail::ErrorCode(s, error, CreateGameRoomError::ZoneServerUnavailable) && s.String(ip) && s.Packed(port);
  }
};

struct RequestJoinGameRoomMessage {
  std::int32_t id = 0;
  std::string password;
  std::string PlayerName;
  std::int32_t AvatarIndex = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(id) && s.String(password) && s.String(PlayerName) && s.Packed(AvatarIndex);
  }
};

struct ResponseJoinGameRoomMessage {
  bool success = false;
  JoinGameRoomError error = JoinGameRoomError::GameFull; // 0 on success
  std::string ip;
  std::int32_t port = 0;
  std::string name;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Bool(success) && detail::ErrorCode(s, error, JoinGameRoomError::GameNotFound) && s.String(ip) &&
           s.Packed(port) && s.String(name);
  }
};

struct RequestPlayNowMessage {
  std::string name;
  std::int32_t maxPlayers = 0;
  std::vector<Property> properties;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.String(name) && s.Packed(maxPlayers) && s.Array(properties);
  }
};

struct UpdateGameServerStateMessage {
  std::int32_t numPlayers = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(numPlayers);
  }
};

// Sent after every change of the players or of the match: the master lists what the game
// server has, not who once asked, and sends nobody to a room that takes no more players.
struct UpdateGameServerStatusMessage {
  std::int32_t numPlayers = 0;
  // False once its match has begun (or ended): a newcomer would only be refused.
  bool acceptsPlayers = true;
  // One "name,avatar," entry per player, in the game server's order.
  std::string roster;
  // The players whose seats are held for them (their user names at the master): the room
  // is theirs to come back to, and nobody else's to join.
  std::vector<std::string> heldFor;

  static constexpr std::size_t kMaxHeld = 16;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(numPlayers, 0, 1 << 16) && s.Bool(acceptsPlayers) && s.String(roster) && s.Array(heldFor) &&
           heldFor.size() <= kMaxHeld;
  }
};

struct NotifyGameServerReadyMessage {
  std::int32_t playerConnectionId = 0;
  std::string ip;
  std::int32_t port = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Packed(playerConnectionId) && s.String(ip) && s.Packed(port);
  }
};

} // namespace Corvane
