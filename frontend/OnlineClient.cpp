#include "frontend/OnlineClient.h"

#include "engine/scene/World.h"
#include "match/TrixMatchSession.h"
#include "net/transport/NetworkLoop.h"

namespace trix {

TrixClientAPI& AddClientApi(engine::World& world, const std::string& masterServerIp, int masterServerPort) {
  auto& api = world.AddService(std::make_unique<TrixClientAPI>());
  world.AddService<IMatchSession>(std::make_unique<TrixMatchSession>(api));
  api.masterServerIp = masterServerIp;
  api.masterServerPort = masterServerPort;
  api.SetPreferences(&world.GetPreferences());
  api.Start();
  world.GetLoop().AddPoller(&Corvane::NetworkLoop::Default());
  return api;
}

} // namespace trix
