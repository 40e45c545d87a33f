#include "frontend/OnlineClient.h"

#include "engine/core/World.h"
#include "frontend/OnlineSession.h"
#include "net/transport/NetworkLoop.h"

namespace trix {

TrixClientAPI& AddClientApi(engine::World& world, const std::string& masterServerIp, int masterServerPort) {
  auto& api = world.AddService(std::make_unique<TrixClientAPI>());
  api.masterServerIp = masterServerIp;
  api.masterServerPort = masterServerPort;
  api.SetPreferences(&world.GetPreferences());
  // The seat of a game under way outlives the program: the menu offers it back.
  engine::Preferences* preferences = &world.GetPreferences();
  api.SetTicket(SeatTicket::FromText(preferences->GetString(OnlineSession::kSeatTicketKey, "")));
  api.onTicket = [preferences](const SeatTicket& ticket) {
    preferences->SetString(OnlineSession::kSeatTicketKey, ticket.ToText());
  };
  api.onTicketLost = [preferences] { preferences->DeleteKey(OnlineSession::kSeatTicketKey); };
  api.Start();
  world.GetLoop().AddPoller(&Corvane::NetworkLoop::Default());
  return api;
}

} // namespace trix
