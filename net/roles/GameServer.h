#pragma once
// The game server role: hosts one room. Listens on (gameServerIp, gameServerPort) over
// ENet and WebSocket with the layer's default connection settings, and answers its
// zone's registration request. Only the plain listener mode is built.

#include "net/roles/GameServerSettings.h"
#include "net/roles/RoleServer.h"

namespace Corvane {

class GameServer : public RoleServer {
 public:
  // settings: defaults, file and command line already applied.
  GameServer(engine::MainLoop& mainLoop, GameServerSettings settings, ServerAddonFactories defaultAddons,
             NetworkLoop& loop = NetworkLoop::Default());

  GameServerSettings settings;
  // The browser listener and its host id.
  WebSocketServer webGLServer;
  int webGLHostId = -1;

  void Start() override;
  void Update() override;

  virtual void StartListening();
  // The room's life with its zone and the master; the base listens and logs only.
  virtual void RegisterInMasterServer() {}
  virtual void OnGameServerRegistrationRequested(NetworkMessage& /*message*/) {}
  virtual void CloseWhenEmptyService() {}
  // Ends the process.
  virtual void Shutdown();
};

} // namespace Corvane
