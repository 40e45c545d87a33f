/*
 * Turns room requests into game server processes and keeps a record of each one until its process
 * ends. An allowed creation request spawns the server, stores its record in rooms and parks the
 * answer in _pending under the port; the hand-over callback later sends that answer. A destroy
 * request only moves the record to closingRooms, and the exit callback erases it and gives the
 * port back. OnCreate has to run before any request is handled, because it sets _zone.
 */
#include "net/rooms/GameRoomsZoneServerAddon.h"

#include <algorithm>
#include <cassert>

#include "net/core/NetworkProtocols.h"
#include "net/roles/ZoneServer.h"
#include "net/rooms/GameRoomsMessages.h"
#include "net/rooms/ZoneMessages.h"

namespace Corvane {

GameRoomsZoneServerAddon::Settings GameRoomsZoneServerAddon::Settings::From(const ZoneServerSettings& zone) {
  Settings settings;
  // An empty list falls back to loopback plus the configured address, since an empty filter would
  // refuse everybody. A list that is given replaces that default entirely, so loopback then passes
  // only if it is listed.
  settings.masterAddresses = zone.allowedMasterAddresses.empty() ? PeerAddressFilter::LoopbackAnd(zone.masterServerIp)
                                                                 : PeerAddressFilter(zone.allowedMasterAddresses);
  settings.gameServerAddresses = zone.allowedGameServerAddresses.empty()
                                     ? PeerAddressFilter::LoopbackAnd(zone.zoneServerIp)
                                     : PeerAddressFilter(zone.allowedGameServerAddresses);
  return settings;
}

void GameRoomsZoneServerAddon::OnCreate(BaseServer& server) {
  ServerAddon::OnCreate(server);
  _zone = dynamic_cast<ZoneServer*>(&server);
  assert(_zone != nullptr && "GameRoomsZoneServerAddon belongs on a zone server");
  // Both callbacks capture this, so the addon must stay alive for as long as the zone can call
  // them.
  _zone->onGameServerExited = [this](int port, pid_t process) { OnGameServerExited(port, process); };
  _zone->onRoomHandedOver = [this](int port, bool handedOver) { OnRoomHandedOver(port, handedOver); };
}

void GameRoomsZoneServerAddon::RegisterNetworkHandlers() {
  Server().RegisterHandler(GameRoomsNetworkProtocol::RequestCreateGameRoom,
                           [this](NetworkMessage& m) { OnCreateGameRoomRequested(m); });
  Server().RegisterHandler(GameRoomsNetworkProtocol::RequestDestroyGameRoom,
                           [this](NetworkMessage& m) { OnDestroyGameRoomRequested(m); });
}

void GameRoomsZoneServerAddon::UnregisterNetworkHandlers() {
  Server().UnregisterHandler(GameRoomsNetworkProtocol::RequestDestroyGameRoom);
  Server().UnregisterHandler(GameRoomsNetworkProtocol::RequestCreateGameRoom);
}

// A refusal is only logged: the callers return at once, and the peer gets no answer.
bool GameRoomsZoneServerAddon::Allowed(const PeerAddressFilter& filter, const NetworkMessage& message,
                                       const char* what) {
  const std::string from = message.connection->Address();
  if (filter.Allows(from)) return true;
  baseServer->Log(LogLevel::Warning, std::string("Refused a ") + what + " from IP address " + from);
  return false;
}

void GameRoomsZoneServerAddon::OnCreateGameRoomRequested(NetworkMessage& message) {
  RequestCreateGameRoomMessage request;
  if (!message.Read(request)) return;
  if (!Allowed(_settings.masterAddresses, message, "room creation request (not in allowedMasterAddresses)")) return;
  // Works on a copy, so one request's properties never pile up in the zone's settings. The zone's
  // come first, and duplicates are kept.
  std::vector<Property> properties = _zone->settings.properties;
  properties.insert(properties.end(), request.properties.begin(), request.properties.end());
  auto game = _zone->SpawnGameServer(request.playerConnectionId, request.name, request.maxPlayers, request.password,
                                     properties);
  ResponseSpawnGameServerMessage answer;
  answer.playerConnectionId = request.playerConnectionId;
  if (game) {
    answer.success = true;
    answer.ip = game->ip;
    answer.port = game->port;
    // Answered once the game server has taken its room.
    _pending[game->port] = {message.connection, answer};
    // The move comes last because the lines above still read the ip and port from game.
    rooms.push_back(std::move(*game));
    return;
  }
  // Reached only when nothing was spawned: no hand-over will follow, so the answer goes out now.
  message.connection->Send(ZoneServerNetworkProtocol::ResponseSpawnGameServer, answer);
}

void GameRoomsZoneServerAddon::OnRoomHandedOver(int port, bool handedOver) {
  // A port with no parked answer is ignored, so a second report for the same start sends nothing.
  auto it = _pending.find(port);
  if (it == _pending.end()) return;
  PendingAnswer pending = std::move(it->second);
  _pending.erase(it);
  // A failed start carries no address, but keeps playerConnectionId. The record stays in rooms
  // until the exit callback removes it.
  if (!handedOver) {
    pending.answer.success = false;
    pending.answer.ip.clear();
    pending.answer.port = 0;
  }
  // The requester may have disconnected while the game server was starting; its answer is then
  // dropped.
  if (pending.connection->IsConnected())
    pending.connection->Send(ZoneServerNetworkProtocol::ResponseSpawnGameServer, pending.answer);
}

void GameRoomsZoneServerAddon::OnDestroyGameRoomRequested(NetworkMessage& message) {
  RequestDestroyGameRoomMessage request;
  if (!message.Read(request)) return;
  if (!Allowed(_settings.gameServerAddresses, message, "room destruction request (not in allowedGameServerAddresses)"))
    return;
  auto it = std::find_if(rooms.begin(), rooms.end(), [&](const SpawnedGame& g) { return g.port == request.port; });
  auto& pre = _zone->preSpawnedGames;
  auto preIt = std::find_if(pre.begin(), pre.end(), [&](const SpawnedGame& g) { return g.port == request.port; });
  if (it != rooms.end()) {
    closingRooms.push_back(std::move(*it));
    rooms.erase(it);
  } else if (preIt != pre.end()) {
    closingRooms.push_back(std::move(*preIt));
    pre.erase(preIt);
  } else {
    // A repeated request ends here without an answer, since the first one already moved the record
    // to closingRooms.
    return;
  }
  message.connection->Send(GameRoomsNetworkProtocol::ResponseDestroyGameRoom);
}

void GameRoomsZoneServerAddon::OnGameServerExited(int port, pid_t process) {
  // Port and process must both match, so a late exit report cannot remove a newer game server that
  // reuses the port. An exit that matches no record leaves the port pool alone.
  for (auto* list : {&closingRooms, &rooms, &_zone->preSpawnedGames}) {
    auto it = std::find_if(list->begin(), list->end(),
                           [&](const SpawnedGame& g) { return g.port == port && g.process == process; });
    if (it == list->end()) continue;
    list->erase(it);
    _zone->DestroyGameServer(port);
    return;
  }
}

} // namespace Corvane
