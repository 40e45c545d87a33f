#pragma once
// The message type numbers of every protocol group of the system. Types that a group
// does not name here (public chat 160, private chat 161, the match types 30700..30880)
// are written as literals by the code that owns them. Numbers 32, 33, 34 and 39 belong
// to the messaging layer (net/transport/NetworkMessageType.h).

#include <cstdint>

namespace Corvane {

class AuthenticationNetworkProtocol {
 public:
  static constexpr std::uint16_t RequestPlayerLogin = 100;
  static constexpr std::uint16_t ResponsePlayerLogin = 101;
  static constexpr std::uint16_t RequestPlayerRegistration = 102;
  static constexpr std::uint16_t ResponsePlayerRegistration = 103;
};

class GameRoomsNetworkProtocol {
 public:
  static constexpr std::uint16_t RequestPing = 110;
  static constexpr std::uint16_t ResponsePing = 111;
  static constexpr std::uint16_t RegisterZoneServer = 112;
  static constexpr std::uint16_t RegisterGameServer = 113;
  static constexpr std::uint16_t UnregisterGameServer = 114;
  static constexpr std::uint16_t UnregisterGameServerResponse = 115;
  static constexpr std::uint16_t RequestFindGameRooms = 116;
  static constexpr std::uint16_t ResponseFindGameRooms = 117;
  static constexpr std::uint16_t RequestCreateGameRoom = 118;
  static constexpr std::uint16_t ResponseCreateGameRoom = 119;
  static constexpr std::uint16_t RequestDestroyGameRoom = 120;
  static constexpr std::uint16_t ResponseDestroyGameRoom = 121;
  static constexpr std::uint16_t RequestJoinGameRoom = 122;
  static constexpr std::uint16_t ResponseJoinGameRoom = 123;
  static constexpr std::uint16_t RequestPlayNow = 124;
  static constexpr std::uint16_t UpdateGameServerState = 125;
  static constexpr std::uint16_t NotifyGameServerReady = 126;
  // Game server -> master: its players' roster and whether it still takes players.
  static constexpr std::uint16_t UpdateGameServerStatus = 127;
};

class ZoneServerNetworkProtocol {
 public:
  // Reserved: never sent, no handler.
  static constexpr std::uint16_t RequestSpawnGameServer = 130;
  static constexpr std::uint16_t ResponseSpawnGameServer = 131;
};

class GameServerNetworkProtocol {
 public:
  static constexpr std::uint16_t RequestGameServerRegistration = 140;
  static constexpr std::uint16_t ResponseGameServerRegistration = 141;
  // Game server -> player it cannot seat, just before it closes the connection.
  static constexpr std::uint16_t NotifyPlayerRefused = 142;
};

class BaseServerNetworkProtocol {
 public:
  static constexpr std::uint16_t SendPlayerData = 150;
};

class DatabaseNetworkProtocol {
 public:
  static constexpr std::uint16_t RequestIntProperty = 170;
  static constexpr std::uint16_t RequestStringProperty = 171;
  static constexpr std::uint16_t ResponseIntProperty = 172;
  static constexpr std::uint16_t ResponseStringProperty = 173;
};

} // namespace Corvane
