#include "net/roles/RoleServer.h"

#include <algorithm>

#include "net/http/ProcessMetrics.h"
#include "net/rooms/PeerAddressFilter.h"
#include "net/transport/NetworkMessageType.h"

namespace Corvane {

RoleServer::RoleServer(engine::MainLoop& mainLoop, ServerAddonFactories defaultAddons, NetworkLoop& loop)
    : BaseServer(loop), _mainLoop(mainLoop), _defaultAddons(std::move(defaultAddons)) {}

RoleServer::~RoleServer() {
  if (_frameStepsStarted) _mainLoop.RemoveListener(&_frameHook);
}

void RoleServer::SetupDefaultAddons() {
  for (const auto& factory : _defaultAddons) {
    if (auto addon = factory()) AddAddon(std::move(addon));
  }
}

void RoleServer::Log(LogLevel level, const std::string& text) {
  BaseServer::Log(level, text);
  if (_echo && level != LogLevel::None && static_cast<int>(level) <= static_cast<int>(_echoLevel)) _echo(text);
}

void RoleServer::SetConsoleEcho(std::function<void(const std::string&)> echo, LogLevel level) {
  _echo = std::move(echo);
  _echoLevel = level;
}

void RoleServer::StartFrameSteps() {
  if (_frameStepsStarted) return;
  _frameStepsStarted = true;
  _mainLoop.AddListener(&_frameHook);
}

int RoleServer::ListenForBrowsers(WebSocketServer& listener, const std::string& ip, int port) {
  listener.RegisterHandler(NetworkMessageType::Connected,
                           [this](NetworkMessage& m) { Server().AddExternalConnection(m.connection); });
  listener.RegisterHandler(NetworkMessageType::Disconnected, [this](NetworkMessage& m) {
    Server().RemoveExternalConnection(m.connection->ConnectionId());
  });
  if (!listener.Listen(ip, port) && _listenFailure.empty()) {
    _listenFailure = "cannot listen for WebSocket clients on " + ip + " port " + std::to_string(port) +
                     " (TCP): " + listener.ListenError();
  }
  return listener.HostId();
}

bool RoleServer::ListenForClients(const std::string& ip, int port) {
  if (Server().Listen(ip, port)) return true;
  if (_listenFailure.empty()) {
    _listenFailure = "cannot listen for ENet clients on " + ip + " port " + std::to_string(port) +
                     " (UDP): " + Server().ListenError();
  }
  return false;
}

void RoleServer::StartOperations(const OperationsSettings& operations, const std::string& ip, int port,
                                 WebSocketServer* mainListener) {
  _operations = operations;
  MetricsRegistry& metrics = Metrics();
  AddProcessMetrics(metrics);
  const TransportStats& stats = Loop().Stats();
  metrics.AddCounterReading("trix_frames_refused_total", "Frames refused because they are over one packet.",
                            [&stats] { return static_cast<double>(stats.framesRefusedOutgoing); },
                            {{"direction", "out"}});
  metrics.AddCounterReading("trix_frames_refused_total", "Frames refused because they are over one packet.",
                            [&stats] { return static_cast<double>(stats.framesRefusedIncoming); },
                            {{"direction", "in"}});
  metrics.AddCounterReading("trix_send_queue_closed_total",
                            "Connections closed because their peer left the send queue full.",
                            [&stats] { return static_cast<double>(stats.closedForSendQueue); });
  for (const char* transport : {"enet", "websocket"}) {
    const std::string name = transport;
    metrics.AddGaugeReading(
        "trix_players", "Players connected to this server.",
        [this, name] {
          return static_cast<double>(std::count_if(players.begin(), players.end(), [&](const Player& player) {
            return player.connection && name == player.connection->Transport();
          }));
        },
        {{"transport", transport}});
  }

  const PeerAddressFilter readers = operations.metricsAllowedAddresses.empty()
                                        ? PeerAddressFilter({"loopback"})
                                        : PeerAddressFilter(operations.metricsAllowedAddresses);
  HttpEndpoints& routes = operations.metricsPort > 0 ? _operationRoutes : _httpRoutes;
  routes.Handle("/metrics", [this, readers](const HttpRequest& request) {
    if (!readers.Allows(request.remoteAddress)) {
      return HttpResponse::Text(403, "forbidden: this address is not in metricsAllowedAddresses");
    }
    HttpResponse page;
    page.contentType = MetricsRegistry::kContentType;
    page.body = Metrics().Render();
    return page;
  });
  // Answered on the loop itself: an answer at all means the loop turns.
  routes.Handle("/healthz", [](const HttpRequest&) { return HttpResponse::Text(200, "ok"); });
  routes.Handle("/readyz", [this](const HttpRequest&) {
    if (auto reason = Health().NotReadyReason()) return HttpResponse::Text(503, "not ready: " + *reason);
    return HttpResponse::Text(200, "ready");
  });

  if (mainListener) mainListener->SetHttpEndpoints(&_httpRoutes);
  if (operations.metricsPort > 0 || !mainListener) {
    _operationsListener = std::make_unique<WebSocketServer>(Loop());
    _operationsListener->SetAcceptWebSockets(false);
    _operationsListener->SetHttpEndpoints(operations.metricsPort > 0 ? &_operationRoutes : &_httpRoutes);
    const int where = operations.metricsPort > 0 ? operations.metricsPort : port;
    if (!_operationsListener->Listen(ip, where)) {
      Log(LogLevel::Error, "Cannot serve the metrics and health pages on IP address " + ip + " and port " +
                               std::to_string(where) + ": the port is taken or not allowed");
    }
  }
}

void RoleServer::BeginDrain() {
  if (IsDraining()) return;
  Health().SetDraining();
  _drainDeadline = _mainLoop.GetClock().Now() + _operations.drainSeconds;
  Log(LogLevel::Verbose, "Draining: no new work is taken; ending once the work in hand is done (at most " +
                             std::to_string(static_cast<long long>(_operations.drainSeconds)) + " seconds)");
}

bool RoleServer::DrainFinished() {
  return IsDraining() && (!Health().DrainBusy() || _mainLoop.GetClock().Now() >= _drainDeadline);
}

} // namespace Corvane
