#include "frontend/OnlineClient.h"

#include "engine/core/World.h"
#include "net/transport/NetworkLoop.h"

namespace trix {

TrixClientAPI& AddClientApi(engine::World& world, const std::string& masterServerIp, int masterServerPort) {
  auto& api = world.AddService(std::make_unique<TrixClientAPI>());
  api.masterServerIp = masterServerIp;
  api.masterServerPort = masterServerPort;
  api.SetPreferences(&world.GetPreferences());
  api.Start();
  world.GetLoop().AddPoller(&Corvane::NetworkLoop::Default());
  return api;
}

} // namespace trix
