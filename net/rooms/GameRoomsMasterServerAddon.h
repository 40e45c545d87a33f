#pragma once
// GameRoomsMasterServerAddon: the master's registry of zone servers and rooms. Clients
// list rooms, create one (a zone starts a game server; the answer waits until that game
// server has registered and reported ready), join one by id, or play now (the first open
// room, else a new one). Zones and game servers register here and report their changes.
//
// A creation is a chain of later events on the master's loop: zone connected, spawn
// answer, ready notification. ConnectToZoneServer and RequestCreateGameRoom give their
// result as one-shot completions. When a zone cannot start the room, the other zones are
// tried in random order; a creator is answered exactly once, at the latest after
// readyTimeoutSeconds.
//
// Seats: a room takes at most maxPlayers. The master counts the players its game server
// reports plus those it sent there who have not arrived yet (each such seat is held for
// reservationSeconds); a room whose match has begun gets nobody. A room still being
// created for play now counts as open: later play-now requests wait for it, so N
// simultaneous quick matches fill ceil(N / 4) rooms. One connection per zone carries
// every creation request, whatever the burst.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MainLoop.h"
#include "net/core/LogLevel.h"
#include "net/core/ServerAddon.h"
#include "net/http/Metrics.h"
#include "net/rooms/Completion.h"
#include "net/rooms/GameRoomsMessages.h"
#include "net/rooms/PeerAddressFilter.h"
#include "net/rooms/RegisteredServers.h"
#include "net/rooms/ZoneMessages.h"
#include "net/settings/MasterServerSettings.h"
#include "net/transport/NetworkClient.h"
#include "net/transport/NetworkMessage.h"

namespace Corvane {

class GameRoomsMasterServerAddon : public ServerAddon {
 public:
  struct Settings {
    // The text game servers must present; empty matches only an empty id.
    std::string gameServerRegistrationId;
    // How long a creator waits for its room before ZoneServerUnavailable.
    double readyTimeoutSeconds = 10.0;
    // Who may register as a zone.
    PeerAddressFilter zoneAddresses = PeerAddressFilter::LoopbackAnd("127.0.0.1");
    // How long a seat stays promised to a player sent to a room.
    double reservationSeconds = 20.0;

    static Settings From(const MasterServerSettings& master);
  };

  // A player waiting for the room being started for it.
  struct AwaitingPlayer {
    ConnectionPtr connection;
    std::uint64_t creation = 0;
  };

  GameRoomsMasterServerAddon(engine::MainLoop& mainLoop, Settings settings);
  ~GameRoomsMasterServerAddon() override;

  std::vector<RegisteredZoneServer> registeredZoneServers;
  std::vector<RegisteredGameServer> registeredGameServers;
  std::vector<AwaitingPlayer> awaitingPlayerConnections;
  int gameServerId = 0;

  void OnCreate(BaseServer& server) override;
  void RegisterNetworkHandlers() override;
  void OnDisconnectedFromBaseServer(const ConnectionPtr& connection) override;

  virtual void OnPingRequested(NetworkMessage& message);
  virtual void OnFindGameRoomsRequested(NetworkMessage& message);
  virtual bool ServerIsHiddenFromMatchmaking(const RegisteredGameServer& server) const;
  virtual bool ServerIncludesProperties(const RegisteredGameServer& server,
                                        const std::vector<Property>& properties) const;
  virtual bool ServerExcludesProperties(const RegisteredGameServer& server,
                                        const std::vector<Property>& properties) const;
  virtual void OnCreateGameRoomRequested(NetworkMessage& message);
  virtual void OnJoinGameRoomRequested(NetworkMessage& message);
  virtual void OnPlayNowRequested(NetworkMessage& message);
  virtual void CreateGameRoom(const ConnectionPtr& playerConnection, RequestCreateGameRoomMessage request);
  // A registered zone that is not draining, chosen uniformly at random; null when there is none.
  virtual const RegisteredZoneServer* SelectZoneServer() const;
  virtual void OnZoneServerDisconnected(NetworkMessage& message);
  virtual void OnZoneServerRegistered(NetworkMessage& message);
  // The zone takes no more rooms until it registers again.
  virtual void OnZoneServerDraining(NetworkMessage& message);
  virtual void RegisterZoneServer(const ConnectionPtr& connection, const std::string& ip, int port);
  virtual void UnregisterZoneServer(const ConnectionPtr& connection);
  virtual void OnGameServerRegistered(NetworkMessage& message);
  virtual void OnGameServerUnregistered(NetworkMessage& message);
  virtual void RegisterGameServer(const ConnectionPtr& connection, const RegisterGameServerMessage& message);
  virtual void UnregisterGameServer(const ConnectionPtr& connection);
  virtual void OnGameServerStateUpdated(NetworkMessage& message);
  virtual void OnNotifiedGameServerReady(NetworkMessage& message);
  void OnGameServerStatusUpdated(NetworkMessage& message);

  // A new connection to a zone: resolved with it once connected, rejected when it fails.
  CompletionPtr<NetworkClient*> ConnectToZoneServer(const std::string& ip, int port);
  // Sends the request on the zone connection: resolved with the zone's spawn answer,
  // rejected when the connection is lost first.
  CompletionPtr<ResponseSpawnGameServerMessage> RequestCreateGameRoom(NetworkClient& zoneClient,
                                                                      const RequestCreateGameRoomMessage& request);

  RegisteredGameServer* FindGameServer(const ConnectionPtr& connection);
  // The logged-in name of a connection; empty for one that has not entered.
  std::string UsernameOf(const ConnectionPtr& connection) const;
  const Settings& GetSettings() const { return _settings; }

 private:
  struct Creation;
  struct ZoneLink;
  void AddMetrics();
  void TryNextZone(const std::shared_ptr<Creation>& creation);
  // A quick-match room on its way with a seat left for another play-now request.
  Creation* PendingQuickMatch(const RequestPlayNowMessage& request);
  void Reserve(RegisteredGameServer& server, int seats);
  void DropExpiredReservations(RegisteredGameServer& server);
  void SetNumPlayers(RegisteredGameServer& server, int numPlayers);
  void DropZoneLink(NetworkClient* client, const std::string& failure);
  void AnswerCreator(Creation& creation, const ResponseCreateGameRoomMessage& answer);
  void ReleaseZoneClient(NetworkClient* client);
  void Log(LogLevel level, const std::string& text);

  engine::MainLoop& _mainLoop;
  Settings _settings;
  std::vector<std::unique_ptr<NetworkClient>> _zoneClients;
  std::map<NetworkClient*, std::unique_ptr<ZoneLink>> _zoneLinks;
  std::vector<NetworkClient*> _releasing;
  std::map<std::uint64_t, std::shared_ptr<Creation>> _creations;
  std::uint64_t _nextCreation = 1;
  Histogram* _creationSeconds = nullptr;
};

} // namespace Corvane
