/*
 * Builds one compile-time tuple that ties each message number to its record type, its name as text
 * and the directions it travels. Inner pairs name the sender first, so {Client, Master} runs from
 * a client to the master. The rows also trace a room's creation: RequestCreateGameRoom reaches the
 * zone through the master, RequestGameServerRegistration goes on to the game server,
 * NotifyGameServerReady returns to the master, and ResponseCreateGameRoom ends at the client.
 */
#pragma once
// Every message of the framework and the rooms: the player data of the server core, the
// rooms registry of the master, the zones' spawning and the game servers' registration.
// One row per message; the numbers are the protocol classes' constants.

#include <tuple>

#include "net/core/MessageTable.h"
#include "net/core/NetworkProtocols.h"
#include "net/core/PlayerAdmission.h"
#include "net/core/SendPlayerDataMessage.h"
#include "net/rooms/GameRoomsMessages.h"
#include "net/rooms/RegisterZoneServerMessage.h"
#include "net/rooms/ZoneMessages.h"

namespace Corvane {

// The lambda is called on the spot, which keeps the short aliases out of the namespace. Being
// inline, the table is one object shared by all sources that include this header.
inline constexpr auto kRoomsMessages = [] {
  using P = GameRoomsNetworkProtocol;
  using Z = ZoneServerNetworkProtocol;
  using G = GameServerNetworkProtocol;
  constexpr Peer Client = Peer::Client, Master = Peer::Master, Zone = Peer::Zone, Game = Peer::Game;
  // A row can hold several directions: RequestCreateGameRoom uses the same record from client to
  // master and from master to zone. EmptyMessage marks messages sent as their type alone. The
  // ReservedMessage row gives a number and a name but no record or direction; zones are asked for
  // rooms through RequestCreateGameRoom.
  return std::make_tuple(
      Message<EmptyMessage>(P::RequestPing, "RequestPing", {{Client, Master}}),
      Message<ResponsePingMessage>(P::ResponsePing, "ResponsePing", {{Master, Client}}),
      Message<RegisterZoneServerMessage>(P::RegisterZoneServer, "RegisterZoneServer", {{Zone, Master}}),
      Message<RegisterGameServerMessage>(P::RegisterGameServer, "RegisterGameServer", {{Game, Master}}),
      Message<EmptyMessage>(P::UnregisterGameServer, "UnregisterGameServer", {{Game, Master}}),
      Message<EmptyMessage>(P::UnregisterGameServerResponse, "UnregisterGameServerResponse", {{Master, Game}}),
      Message<RequestFindGameRoomsMessage>(P::RequestFindGameRooms, "RequestFindGameRooms", {{Client, Master}}),
      Message<ResponseFindGameRoomsMessage>(P::ResponseFindGameRooms, "ResponseFindGameRooms", {{Master, Client}}),
      Message<RequestCreateGameRoomMessage>(P::RequestCreateGameRoom, "RequestCreateGameRoom",
                                            {{Client, Master}, {Master, Zone}}),
      Message<ResponseCreateGameRoomMessage>(P::ResponseCreateGameRoom, "ResponseCreateGameRoom", {{Master, Client}}),
      Message<RequestDestroyGameRoomMessage>(P::RequestDestroyGameRoom, "RequestDestroyGameRoom", {{Game, Zone}}),
      Message<EmptyMessage>(P::ResponseDestroyGameRoom, "ResponseDestroyGameRoom", {{Zone, Game}}),
      Message<RequestJoinGameRoomMessage>(P::RequestJoinGameRoom, "RequestJoinGameRoom", {{Client, Master}}),
      Message<ResponseJoinGameRoomMessage>(P::ResponseJoinGameRoom, "ResponseJoinGameRoom", {{Master, Client}}),
      Message<RequestPlayNowMessage>(P::RequestPlayNow, "RequestPlayNow", {{Client, Master}}),
      Message<UpdateGameServerStateMessage>(P::UpdateGameServerState, "UpdateGameServerState", {{Game, Master}}),
      Message<NotifyGameServerReadyMessage>(P::NotifyGameServerReady, "NotifyGameServerReady", {{Game, Master}}),
      Message<UpdateGameServerStatusMessage>(P::UpdateGameServerStatus, "UpdateGameServerStatus", {{Game, Master}}),
      ReservedMessage(Z::RequestSpawnGameServer, "RequestSpawnGameServer"),
      Message<ResponseSpawnGameServerMessage>(Z::ResponseSpawnGameServer, "ResponseSpawnGameServer", {{Zone, Master}}),
      Message<NotifyZoneServerDrainingMessage>(Z::NotifyZoneServerDraining, "NotifyZoneServerDraining",
                                               {{Zone, Master}}),
      Message<RequestGameServerRegistrationMessage>(G::RequestGameServerRegistration, "RequestGameServerRegistration",
                                                    {{Zone, Game}}),
      Message<EmptyMessage>(G::ResponseGameServerRegistration, "ResponseGameServerRegistration", {{Game, Zone}}),
      Message<NotifyGameServerStartedMessage>(G::NotifyGameServerStarted, "NotifyGameServerStarted", {{Game, Zone}}),
      Message<NotifyPlayerRefusedMessage>(G::NotifyPlayerRefused, "NotifyPlayerRefused", {{Game, Client}}),
      Message<SendPlayerDataMessage>(BaseServerNetworkProtocol::SendPlayerData, "SendPlayerData", {{Client, Game}}));
}();
// Checked while compiling, which works only because the table is constexpr; a table that fails it
// stops the build. Record types may repeat, as EmptyMessage does.
static_assert(HasUniqueTypes(kRoomsMessages));

} // namespace Corvane
