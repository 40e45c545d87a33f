/*
 * Brings up the master's two listeners, optional web page and operations service, and logs players
 * who leave. Start sets the send limits and web fallback before it opens the listeners, and begins
 * the frame steps last. From then on each frame reaches Update, which drives the browser listener.
 */
#include "net/roles/MasterServer.h"

#include <memory>

#include "net/http/StaticFiles.h"
#include "net/transport/NetworkSettings.h"

namespace Corvane {

MasterServer::MasterServer(engine::MainLoop& mainLoop, MasterServerSettings masterSettings,
                           ServerAddonFactories defaultAddons, NetworkLoop& loop)
    : RoleServer(mainLoop, std::move(defaultAddons), loop), settings(std::move(masterSettings)), webGLServer(loop) {}

void MasterServer::Start() {
  RoleServer::Start();
  webGLServer.SetSendQueueLimit(static_cast<std::size_t>(settings.webSocketSendQueueFrames),
                                static_cast<std::size_t>(settings.webSocketSendQueueBytes));
  if (!settings.webRoot.empty()) {
    auto files = std::make_shared<StaticFiles>(settings.webRoot);
    // The lambda's shared pointer keeps the files object alive after Start returns.
    HttpRoutes().SetFallback([files](const HttpRequest& request) { return files->Serve(request); });
    Log(LogLevel::Verbose, "Serving the web page from " + settings.webRoot);
  }
  webGLHostId = ListenForBrowsers(webGLServer, settings.ip, settings.port);
  NetworkSettings::ConfigureServer(Server(), settings.MaxConnections());
  // A failed browser listener shows only in ListenFailure, so both are tested; ServerProcess::Run
  // then returns 1.
  if (!ListenForClients(settings.ip, settings.port) || !ListenFailure().empty()) return;
  Log(LogLevel::Verbose,
      "Master server started at IP address " + settings.ip + " and port " + std::to_string(settings.port));
  StartOperations(settings.operations, settings.ip, settings.port, &webGLServer);
  StartFrameSteps();
}

void MasterServer::Update() { webGLServer.Update(); }

void MasterServer::RemovePlayer(const ConnectionPtr& connection) {
  // The name is read before the base class handles the removal; a connection without a player logs
  // nothing.
  if (const Player* player = FindPlayer(connection)) {
    Log(LogLevel::Verbose,
        "Player " + player->name + " left (connection " + std::to_string(connection->ConnectionId()) + ")");
  }
  RoleServer::RemovePlayer(connection);
}

} // namespace Corvane
