#pragma once
// The master server role: accounts, rooms, lobby chat and properties live in its
// addons. Listens on (ip, port) twice: ENet over UDP and WebSocket over TCP.
// It takes no player information: its players come from logins only.

#include "net/roles/MasterServerSettings.h"
#include "net/roles/RoleServer.h"

namespace Corvane {

class MasterServer : public RoleServer {
 public:
  // settings: defaults, file and command line already applied.
  MasterServer(engine::MainLoop& mainLoop, MasterServerSettings settings, ServerAddonFactories defaultAddons,
               NetworkLoop& loop = NetworkLoop::Default());

  MasterServerSettings settings;
  // The browser listener and its host id.
  WebSocketServer webGLServer;
  int webGLHostId = -1;

  void Start() override;
  void Update() override;
  // Logs the departure of a logged-in player.
  void RemovePlayer(const ConnectionPtr& connection) override;

 protected:
  bool AcceptsPlayerData() const override { return false; }
};

} // namespace Corvane
