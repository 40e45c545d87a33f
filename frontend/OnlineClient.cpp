#include "frontend/OnlineClient.h"

#include <limits>
#include <memory>

#include "engine/scene/World.h"
#include "frontend/OnlineSession.h"
#include "match/TrixMatchSession.h"
#include "net/transport/NetworkLoop.h"

namespace trix {

namespace {

// The process's sockets as the client's poller: a sleeping client wakes to service them
// only while a connection is up or being made (ENet wants that every few tens of ms).
class ClientNetworkPoller final : public engine::LoopPoller {
 public:
  // The window's wait cannot watch the sockets, so it wakes this often while connected.
  static constexpr double kConnectedPollSeconds = 0.02;

  ClientNetworkPoller(engine::MainLoop& loop, const Corvane::ClientAPI& api) : _loop(loop), _api(api) {
    _loop.AddPoller(this);
  }
  ~ClientNetworkPoller() override { _loop.RemovePoller(this); }
  ClientNetworkPoller(const ClientNetworkPoller&) = delete;
  ClientNetworkPoller& operator=(const ClientNetworkPoller&) = delete;

  void Poll(double maxWaitSeconds) override { Corvane::NetworkLoop::Default().Poll(maxWaitSeconds); }
  double IdlePollSeconds() const override {
    return InUse(_api.GetMasterServerClient()) || InUse(_api.GetGameClient()) ? kConnectedPollSeconds
                                                                              : std::numeric_limits<double>::infinity();
  }

 private:
  static bool InUse(const Corvane::BaseNetworkClient* connection) {
    return connection && connection->client && (connection->client->IsConnected() || connection->client->Connection());
  }
  engine::MainLoop& _loop;
  const Corvane::ClientAPI& _api;
};

} // namespace

TrixClientAPI& AddClientApi(engine::World& world, const std::string& masterServerIp, int masterServerPort) {
  auto& api = world.AddService(std::make_unique<TrixClientAPI>());
  world.AddService<IMatchSession>(std::make_unique<TrixMatchSession>(api));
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
  world.AddService(std::make_unique<ClientNetworkPoller>(world.GetLoop(), api));
  return api;
}

} // namespace trix
