#pragma once
// The game server role: hosts one room. Listens on (gameServerIp, gameServerPort) over
// ENet and WebSocket with the layer's connection shape and a short peer timeout. Only the plain
// listener mode is built.
//
// Life of the room: the zone that started it hands it its room (or, standalone, its own
// settings are the room); it registers the room at the master and reports itself ready,
// so the waiting creator gets its address; every change of its player count is queued and
// sent on the next frame. With closeWhenEmpty, a room without players (checked whenever a
// player leaves and every emptyCheckSeconds) asks its zone to free its port, unregisters
// and ends the process shutdownDelaySeconds later. A lost master connection is retried
// with backoff and the room registered again, its counts kept queued meanwhile.
//
// Admission: a room never holds more players than its maxPlayers, and takes none with a
// name or avatar longer than the client's own limits. A connection it cannot take is told
// why at once (NotifyPlayerRefused) and closed. After every change of its players, or once
// its match addon says it takes no more (SetAcceptsPlayers), the master gets the roster of
// the players it has and whether it still takes players.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/core/PlayerAdmission.h"
#include "net/roles/RoleServer.h"
#include "net/rooms/GameRoomsMessages.h"
#include "net/rooms/PeerAddressFilter.h"
#include "net/settings/GameServerSettings.h"
#include "net/transport/NetworkClient.h"

namespace Corvane {

class GameServer : public RoleServer {
 public:
  // settings: defaults, file and command line already applied.
  GameServer(engine::MainLoop& mainLoop, GameServerSettings settings, ServerAddonFactories defaultAddons,
             NetworkLoop& loop = NetworkLoop::Default());
  ~GameServer() override;

  GameServerSettings settings;
  // The browser listener and its host id.
  WebSocketServer webGLServer;
  int webGLHostId = -1;

  std::unique_ptr<NetworkClient> gameToMaster;
  std::unique_ptr<NetworkClient> gameToZone;
  // Player counts not yet sent to the master.
  std::deque<UpdateGameServerStateMessage> gameServerStateUpdates;
  // At the master, the connection of the player who asked for this room (-1: pre-spawned).
  int playerConnectionId = 0;
  std::string zoneServerIp;
  int zoneServerPort = 0;

  void Start() override;
  void Update() override;
  void AddPlayer(const ConnectionPtr& connection, const std::string& username, const std::string& gameName) override;
  void RemovePlayer(const ConnectionPtr& connection) override;

  virtual void StartListening();
  virtual void NotifyGameServerIsReady();
  virtual void RegisterInMasterServer();
  virtual void OnGameServerRegistrationRequested(NetworkMessage& message);
  virtual void CloseWhenEmptyService();
  virtual void CloseWhenEmpty();
  // Ends the process.
  virtual void Shutdown();
  // Leaves the master's room list; the process ends once the match addon's work in
  // hand (the contract in play) is done.
  void BeginDrain() override;

  bool IsClosing() const { return _closing; }

  // Tells the connection why it cannot play here, then closes it.
  void RefusePlayer(const ConnectionPtr& connection, PlayerRefusal reason);
  // The match addon's word: false once its match has begun.
  void SetAcceptsPlayers(bool accepts);
  bool AcceptsPlayers() const { return _acceptsPlayers; }
  // The match addon's word: the user names whose seats it holds while they are away.
  void SetHeldSeats(std::vector<std::string> usernames);
  // One "name,avatar," entry per listed player, in list order.
  std::string Roster() const;

 private:
  void OnMasterConnected();
  void OnMasterLost();
  // Once per outage.
  void WarnMasterUnreachable();

  PeerAddressFilter _zoneAddresses;
  // The roster entry of each listed player, by connection id.
  std::map<int, std::string> _entries;
  bool _acceptsPlayers = true;
  std::vector<std::string> _heldFor;
  bool _statusDirty = false;
  bool _registeredAtZone = false;
  bool _closing = false;
  bool _readySent = false;
  bool _masterUnreachable = false;
  double _masterRetry = 0;
};

} // namespace Corvane
