#pragma once
// The zone server role: registers with the master and starts game servers on its pool
// of ports (the ports after its own), through its rooms addon.

#include <deque>
#include <memory>

#include "net/roles/RoleServer.h"
#include "net/roles/ZoneServerSettings.h"
#include "net/transport/NetworkClient.h"

namespace Corvane {

class ZoneServer : public RoleServer {
 public:
  // settings: defaults, file and command line already applied. Fills the port pool.
  ZoneServer(engine::MainLoop& mainLoop, ZoneServerSettings settings, ServerAddonFactories defaultAddons,
             NetworkLoop& loop = NetworkLoop::Default());

  ZoneServerSettings settings;
  // The zone's connection to the master.
  std::unique_ptr<NetworkClient> zoneToMaster;
  // Free game server ports, first in first out.
  std::deque<int> availablePorts;

  void Start() override;
};

} // namespace Corvane
