#include "net/rooms/GameRoomsMasterServerAddon.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "net/core/BaseServer.h"
#include "net/core/NetworkProtocols.h"
#include "net/roles/NetworkSettings.h"
#include "net/rooms/RegisterZoneServerMessage.h"
#include "net/transport/NetworkMessageType.h"
#include "net/wire/MessageFrame.h"

namespace Corvane {

using P = GameRoomsNetworkProtocol;

// One creation request on its way through the zones.
struct GameRoomsMasterServerAddon::Creation {
  std::uint64_t id = 0;
  ConnectionPtr player;
  RequestCreateGameRoomMessage request;
  // Zones still to try, in the order to try them.
  std::vector<RegisteredZoneServer> zones;
  bool awaiting = false;
  bool answered = false;
};

namespace {

const std::string kReadyTimer = "ready-timeout-";

bool HasEqual(const std::vector<Property>& properties, const Property& property) {
  return std::find(properties.begin(), properties.end(), property) != properties.end();
}

ResponseCreateGameRoomMessage CreateFailed() {
  ResponseCreateGameRoomMessage answer;
  answer.success = false;
  answer.error = CreateGameRoomError::ZoneServerUnavailable;
  return answer;
}

} // namespace

GameRoomsMasterServerAddon::Settings GameRoomsMasterServerAddon::Settings::From(const MasterServerSettings& master) {
  Settings settings;
  settings.gameServerRegistrationId = master.gameServerRegistrationId;
  settings.readyTimeoutSeconds = master.gameServerReadyTimeoutSeconds;
  settings.zoneAddresses = master.allowedZoneAddresses.empty() ? PeerAddressFilter::LoopbackAnd(master.ip)
                                                               : PeerAddressFilter(master.allowedZoneAddresses);
  return settings;
}

GameRoomsMasterServerAddon::GameRoomsMasterServerAddon(engine::MainLoop& mainLoop, Settings settings)
    : _mainLoop(mainLoop), _settings(std::move(settings)) {}

GameRoomsMasterServerAddon::~GameRoomsMasterServerAddon() { _mainLoop.GetDelayedCalls().CancelAll(this); }

void GameRoomsMasterServerAddon::Log(LogLevel level, const std::string& text) {
  if (baseServer) baseServer->Log(level, text);
}

void GameRoomsMasterServerAddon::RegisterNetworkHandlers() {
  NetworkServer& server = Server();
  server.RegisterHandler(P::RequestPing, [this](NetworkMessage& m) { OnPingRequested(m); });
  server.RegisterHandler(P::RequestFindGameRooms, [this](NetworkMessage& m) { OnFindGameRoomsRequested(m); });
  server.RegisterHandler(P::RequestCreateGameRoom, [this](NetworkMessage& m) { OnCreateGameRoomRequested(m); });
  server.RegisterHandler(P::RequestJoinGameRoom, [this](NetworkMessage& m) { OnJoinGameRoomRequested(m); });
  server.RegisterHandler(P::RequestPlayNow, [this](NetworkMessage& m) { OnPlayNowRequested(m); });
  server.RegisterHandler(P::RegisterZoneServer, [this](NetworkMessage& m) { OnZoneServerRegistered(m); });
  server.RegisterHandler(P::RegisterGameServer, [this](NetworkMessage& m) { OnGameServerRegistered(m); });
  server.RegisterHandler(P::UnregisterGameServer, [this](NetworkMessage& m) { OnGameServerUnregistered(m); });
  server.RegisterHandler(P::UpdateGameServerState, [this](NetworkMessage& m) { OnGameServerStateUpdated(m); });
  server.RegisterHandler(P::NotifyGameServerReady, [this](NetworkMessage& m) { OnNotifiedGameServerReady(m); });
}

void GameRoomsMasterServerAddon::UnregisterNetworkHandlers() {
  NetworkServer& server = Server();
  for (auto type : {P::NotifyGameServerReady, P::UpdateGameServerState, P::UnregisterGameServer, P::RegisterGameServer,
                    P::RegisterZoneServer, P::RequestPlayNow, P::RequestJoinGameRoom, P::RequestCreateGameRoom,
                    P::RequestFindGameRooms, P::RequestPing}) {
    server.UnregisterHandler(type);
  }
}

void GameRoomsMasterServerAddon::OnDisconnectedFromBaseServer(const ConnectionPtr& connection) {
  UnregisterZoneServer(connection);
  UnregisterGameServer(connection);
}

void GameRoomsMasterServerAddon::OnPingRequested(NetworkMessage& message) {
  message.connection->Send(P::ResponsePing, ResponsePingMessage{static_cast<std::int32_t>(baseServer->players.size())});
}

void GameRoomsMasterServerAddon::OnFindGameRoomsRequested(NetworkMessage& message) {
  RequestFindGameRoomsMessage request;
  if (!message.Read(request)) return;
  ResponseFindGameRoomsMessage answer;
  // As many rooms as fit one frame (a longer list would never arrive at all); a room too
  // long for what is left is skipped, so one long name cannot hide the rooms after it.
  std::size_t bytes = 2;
  const std::size_t room = MaxFrameBytes - FrameHeaderBytes;
  for (const RegisteredGameServer& server : registeredGameServers) {
    if (ServerIsHiddenFromMatchmaking(server) || !ServerIncludesProperties(server, request.includeProperties) ||
        !ServerExcludesProperties(server, request.excludeProperties)) {
      continue;
    }
    SpawnedGameNetwork game{server.id,         server.ip,         server.port,        server.name,
                            server.numPlayers, server.maxPlayers, server.IsPrivate(), server.properties};
    NetworkWriter size;
    size.Record(game);
    if (!size.Ok() || bytes + size.Size() > room) continue;
    bytes += size.Size();
    answer.games.push_back(std::move(game));
  }
  message.connection->Send(P::ResponseFindGameRooms, answer);
}

bool GameRoomsMasterServerAddon::ServerIsHiddenFromMatchmaking(const RegisteredGameServer& server) const {
  return server.hideWhenFull && server.numPlayers >= server.maxPlayers;
}

bool GameRoomsMasterServerAddon::ServerIncludesProperties(const RegisteredGameServer& server,
                                                          const std::vector<Property>& properties) const {
  return std::all_of(properties.begin(), properties.end(),
                     [&](const Property& p) { return HasEqual(server.properties, p); });
}

bool GameRoomsMasterServerAddon::ServerExcludesProperties(const RegisteredGameServer& server,
                                                          const std::vector<Property>& properties) const {
  return std::none_of(properties.begin(), properties.end(),
                      [&](const Property& p) { return HasEqual(server.properties, p); });
}

void GameRoomsMasterServerAddon::OnCreateGameRoomRequested(NetworkMessage& message) {
  RequestCreateGameRoomMessage request;
  if (!message.Read(request)) return;
  CreateGameRoom(message.connection, std::move(request));
}

void GameRoomsMasterServerAddon::OnJoinGameRoomRequested(NetworkMessage& message) {
  RequestJoinGameRoomMessage request;
  if (!message.Read(request)) return;
  ResponseJoinGameRoomMessage answer;
  auto it = std::find_if(registeredGameServers.begin(), registeredGameServers.end(),
                         [&](const RegisteredGameServer& s) { return s.id == request.id; });
  if (it == registeredGameServers.end()) {
    answer.error = JoinGameRoomError::GameExpired;
    message.connection->Send(P::ResponseJoinGameRoom, answer);
    return;
  }
  // In this order; the last refusal named wins.
  bool refused = false;
  if (it->IsPrivate() && request.password != it->password) {
    answer.error = JoinGameRoomError::InvalidPassword;
    refused = true;
  }
  if (it->numPlayers == it->maxPlayers) {
    answer.error = JoinGameRoomError::GameFull;
    refused = true;
  }
  if (it->numPlayersJoining == it->maxPlayers) {
    answer.error = JoinGameRoomError::GameFull;
    refused = true;
  }
  if (!refused) {
    ++it->numPlayersJoining;
    it->name += request.PlayerName + "," + std::to_string(request.AvatarIndex) + ",";
    answer.success = true;
    answer.error = JoinGameRoomError::GameFull; // 0
    answer.ip = it->ip;
    answer.port = it->port;
  }
  message.connection->Send(P::ResponseJoinGameRoom, answer);
}

void GameRoomsMasterServerAddon::OnPlayNowRequested(NetworkMessage& message) {
  RequestPlayNowMessage request;
  if (!message.Read(request)) return;
  auto candidate =
      std::find_if(registeredGameServers.begin(), registeredGameServers.end(),
                   [](const RegisteredGameServer& s) { return !s.IsPrivate() && s.numPlayers < s.maxPlayers; });
  if (candidate != registeredGameServers.end() && ServerIncludesProperties(*candidate, request.properties)) {
    ResponseJoinGameRoomMessage answer;
    answer.success = true;
    answer.ip = candidate->ip;
    answer.port = candidate->port;
    answer.name = request.name;
    message.connection->Send(P::ResponseJoinGameRoom, answer);
    return;
  }
  RequestCreateGameRoomMessage create;
  create.playerConnectionId = message.connection->ConnectionId();
  create.maxPlayers = request.maxPlayers;
  // The requester's roster entry, so lists show who is in the room.
  create.name = request.name;
  create.properties = std::move(request.properties);
  CreateGameRoom(message.connection, std::move(create));
}

const RegisteredZoneServer* GameRoomsMasterServerAddon::SelectZoneServer() const {
  if (registeredZoneServers.empty()) return nullptr;
  return &registeredZoneServers[static_cast<std::size_t>(
      engine::Random::Range(0, static_cast<int>(registeredZoneServers.size())))];
}

void GameRoomsMasterServerAddon::CreateGameRoom(const ConnectionPtr& playerConnection,
                                                RequestCreateGameRoomMessage request) {
  const RegisteredZoneServer* first = SelectZoneServer();
  if (first == nullptr) {
    playerConnection->Send(P::ResponseCreateGameRoom, CreateFailed());
    return;
  }
  auto creation = std::make_shared<Creation>();
  creation->id = _nextCreation++;
  creation->player = playerConnection;
  creation->request = std::move(request);
  // The chosen zone first, then every other one in random order.
  creation->zones.push_back(*first);
  std::vector<RegisteredZoneServer> others;
  for (const auto& zone : registeredZoneServers) {
    if (&zone != first) others.push_back(zone);
  }
  for (std::size_t i = others.size(); i > 1; --i) {
    std::swap(others[i - 1], others[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(i)))]);
  }
  creation->zones.insert(creation->zones.end(), others.begin(), others.end());
  _creations[creation->id] = creation;

  const std::uint64_t id = creation->id;
  _mainLoop.GetDelayedCalls().Schedule(this, kReadyTimer + std::to_string(id), _settings.readyTimeoutSeconds,
                                       [this, id] {
                                         auto it = _creations.find(id);
                                         if (it == _creations.end()) return;
                                         Log(LogLevel::Error,
                                             "Error creating game room: no game server was ready "
                                             "within the time limit");
                                         AnswerCreator(*it->second, CreateFailed());
                                       });
  TryNextZone(creation);
}

void GameRoomsMasterServerAddon::TryNextZone(const std::shared_ptr<Creation>& creation) {
  if (creation->answered) return;
  if (creation->zones.empty()) {
    AnswerCreator(*creation, CreateFailed());
    return;
  }
  const RegisteredZoneServer zone = creation->zones.front();
  creation->zones.erase(creation->zones.begin());
  std::weak_ptr<Creation> weak = creation;
  ConnectToZoneServer(zone.ip, zone.port)
      ->Then(
          [this, weak](NetworkClient* zoneClient) {
            auto creation = weak.lock();
            if (!creation || creation->answered) {
              ReleaseZoneClient(zoneClient);
              return;
            }
            if (!creation->awaiting) {
              creation->awaiting = true;
              awaitingPlayerConnections.push_back({creation->player, creation->id});
            }
            creation->request.playerConnectionId = creation->player->ConnectionId();
            RequestCreateGameRoom(*zoneClient, creation->request)
                ->Then(
                    [this, weak, zoneClient](ResponseSpawnGameServerMessage response) {
                      ReleaseZoneClient(zoneClient);
                      auto creation = weak.lock();
                      // Started: the answer waits for the game server's ready notification.
                      if (!creation || response.success) return;
                      TryNextZone(creation);
                    },
                    [this, weak, zoneClient](const std::string& failure) {
                      ReleaseZoneClient(zoneClient);
                      Log(LogLevel::Error, "Error creating game room: " + failure);
                      if (auto creation = weak.lock()) TryNextZone(creation);
                    });
          },
          [this, weak](const std::string& failure) {
            Log(LogLevel::Error, "Error creating game room: " + failure);
            if (auto creation = weak.lock()) TryNextZone(creation);
          });
}

void GameRoomsMasterServerAddon::AnswerCreator(Creation& creation, const ResponseCreateGameRoomMessage& answer) {
  if (creation.answered) return;
  creation.answered = true;
  const std::uint64_t id = creation.id;
  std::erase_if(awaitingPlayerConnections, [id](const AwaitingPlayer& a) { return a.creation == id; });
  _mainLoop.GetDelayedCalls().Cancel(this, kReadyTimer + std::to_string(id));
  creation.player->Send(P::ResponseCreateGameRoom, answer);
  // Last: this may end the creation itself.
  _creations.erase(id);
}

CompletionPtr<NetworkClient*> GameRoomsMasterServerAddon::ConnectToZoneServer(const std::string& ip, int port) {
  auto completion = Completion<NetworkClient*>::Create();
  _zoneClients.push_back(NetworkSettings::CreateNetworkClient(8, baseServer->Loop()));
  NetworkClient* client = _zoneClients.back().get();
  const std::string where = ip + ":" + std::to_string(port);
  // The client's handlers own the completion until the client is released.
  client->RegisterHandler(NetworkMessageType::Connected,
                          [completion, client](NetworkMessage&) { completion->Resolve(client); });
  client->RegisterHandler(NetworkMessageType::Disconnected, [this, completion, client, where](NetworkMessage&) {
    ReleaseZoneClient(client);
    completion->Reject("the zone server at " + where + " could not be reached");
  });
  client->Connect(ip, port);
  return completion;
}

CompletionPtr<ResponseSpawnGameServerMessage> GameRoomsMasterServerAddon::RequestCreateGameRoom(
    NetworkClient& zoneClient, const RequestCreateGameRoomMessage& request) {
  auto completion = Completion<ResponseSpawnGameServerMessage>::Create();
  NetworkClient* client = &zoneClient;
  zoneClient.RegisterHandler(ZoneServerNetworkProtocol::ResponseSpawnGameServer, [completion](NetworkMessage& message) {
    ResponseSpawnGameServerMessage response;
    if (!message.Read(response)) return;
    completion->Resolve(std::move(response));
  });
  zoneClient.RegisterHandler(NetworkMessageType::Disconnected, [this, completion, client](NetworkMessage&) {
    ReleaseZoneClient(client);
    completion->Reject("the zone server connection was lost before it answered");
  });
  if (!zoneClient.Send(P::RequestCreateGameRoom, request)) {
    ReleaseZoneClient(client);
    completion->Reject("the request could not be sent to the zone server");
  }
  return completion;
}

void GameRoomsMasterServerAddon::ReleaseZoneClient(NetworkClient* client) {
  if (std::find(_releasing.begin(), _releasing.end(), client) != _releasing.end()) return;
  client->Disconnect();
  _releasing.push_back(client);
  // Destroyed on the next frame, never inside one of its own handlers.
  if (_mainLoop.GetDelayedCalls().IsScheduled(this, "release-zone-clients")) return;
  _mainLoop.GetDelayedCalls().Schedule(this, "release-zone-clients", 0, [this] {
    std::erase_if(_zoneClients, [this](const std::unique_ptr<NetworkClient>& c) {
      return std::find(_releasing.begin(), _releasing.end(), c.get()) != _releasing.end();
    });
    _releasing.clear();
  });
}

void GameRoomsMasterServerAddon::OnZoneServerDisconnected(NetworkMessage& message) {
  UnregisterZoneServer(message.connection);
}

void GameRoomsMasterServerAddon::OnZoneServerRegistered(NetworkMessage& message) {
  RegisterZoneServerMessage registration;
  if (!message.Read(registration)) return;
  const std::string from = message.connection->Address();
  if (!_settings.zoneAddresses.Allows(from)) {
    Log(LogLevel::Warning,
        "Refused a zone server registration from IP address " + from + " (not in allowedZoneAddresses)");
    return;
  }
  RegisterZoneServer(message.connection, registration.ip, registration.port);
}

void GameRoomsMasterServerAddon::RegisterZoneServer(const ConnectionPtr& connection, const std::string& ip, int port) {
  registeredZoneServers.push_back({connection, ip, port});
  Log(LogLevel::Verbose, "Registered zone server with IP address = " + ip + " and port = " + std::to_string(port));
}

void GameRoomsMasterServerAddon::UnregisterZoneServer(const ConnectionPtr& connection) {
  auto it = std::find_if(registeredZoneServers.begin(), registeredZoneServers.end(),
                         [&](const RegisteredZoneServer& z) { return z.connection == connection; });
  if (it == registeredZoneServers.end()) return;
  const RegisteredZoneServer zone = *it;
  registeredZoneServers.erase(it);
  Log(LogLevel::Verbose,
      "Unregistered zone server with IP address = " + zone.ip + " and port = " + std::to_string(zone.port));
}

void GameRoomsMasterServerAddon::OnGameServerRegistered(NetworkMessage& message) {
  RegisterGameServerMessage registration;
  if (!message.Read(registration)) return;
  if (registration.registrationId != _settings.gameServerRegistrationId) {
    Log(LogLevel::Error, "A game server tried to register without a valid registration ID");
    return;
  }
  RegisterGameServer(message.connection, registration);
}

void GameRoomsMasterServerAddon::RegisterGameServer(const ConnectionPtr& connection,
                                                    const RegisterGameServerMessage& message) {
  RegisteredGameServer server;
  server.connection = connection;
  server.id = gameServerId++;
  server.ip = message.ip;
  server.port = message.port;
  server.name = message.name;
  server.maxPlayers = message.maxPlayers;
  server.password = message.password;
  server.hideWhenFull = message.hideWhenFull;
  server.properties = message.properties;
  registeredGameServers.push_back(std::move(server));
  const RegisteredGameServer& added = registeredGameServers.back();
  Log(LogLevel::Verbose, "Registered game server (id = " + std::to_string(added.id) +
                             ") with IP address = " + added.ip + " and port = " + std::to_string(added.port));
}

void GameRoomsMasterServerAddon::OnGameServerUnregistered(NetworkMessage& message) {
  UnregisterGameServer(message.connection);
  message.connection->Send(P::UnregisterGameServerResponse);
}

void GameRoomsMasterServerAddon::UnregisterGameServer(const ConnectionPtr& connection) {
  auto it = std::find_if(registeredGameServers.begin(), registeredGameServers.end(),
                         [&](const RegisteredGameServer& s) { return s.connection == connection; });
  if (it == registeredGameServers.end()) return;
  const int id = it->id;
  const std::string ip = it->ip;
  const int port = it->port;
  registeredGameServers.erase(it);
  Log(LogLevel::Verbose, "Unregistered game server (id = " + std::to_string(id) + ") with IP address = " + ip +
                             " and port = " + std::to_string(port));
}

RegisteredGameServer* GameRoomsMasterServerAddon::FindGameServer(const ConnectionPtr& connection) {
  for (auto& server : registeredGameServers) {
    if (server.connection == connection) return &server;
  }
  return nullptr;
}

void GameRoomsMasterServerAddon::OnGameServerStateUpdated(NetworkMessage& message) {
  UpdateGameServerStateMessage update;
  if (!message.Read(update)) return;
  if (RegisteredGameServer* server = FindGameServer(message.connection)) server->numPlayers = update.numPlayers;
}

void GameRoomsMasterServerAddon::OnNotifiedGameServerReady(NetworkMessage& message) {
  NotifyGameServerReadyMessage ready;
  if (!message.Read(ready)) return;
  if (FindGameServer(message.connection) == nullptr) return;
  auto it =
      std::find_if(awaitingPlayerConnections.begin(), awaitingPlayerConnections.end(),
                   [&](const AwaitingPlayer& a) { return a.connection->ConnectionId() == ready.playerConnectionId; });
  if (it == awaitingPlayerConnections.end()) return;
  auto creation = _creations.find(it->creation);
  if (creation == _creations.end()) {
    awaitingPlayerConnections.erase(it);
    return;
  }
  ResponseCreateGameRoomMessage answer;
  answer.success = true;
  answer.error = CreateGameRoomError::ZoneServerUnavailable; // 0
  answer.ip = ready.ip;
  answer.port = ready.port;
  AnswerCreator(*creation->second, answer);
}

} // namespace Corvane
