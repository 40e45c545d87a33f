#include "net/roles/GameServer.h"

#include "net/core/NetworkProtocols.h"

namespace Corvane {

GameServer::GameServer(engine::MainLoop& mainLoop, GameServerSettings gameSettings, ServerAddonFactories defaultAddons,
                       NetworkLoop& loop)
    : RoleServer(mainLoop, std::move(defaultAddons), loop), settings(std::move(gameSettings)), webGLServer(loop) {}

void GameServer::Start() {
  RoleServer::Start();
  StartListening();
  if (settings.isStandalone) RegisterInMasterServer();
}

void GameServer::StartListening() {
  webGLHostId = ListenForBrowsers(webGLServer, settings.gameServerIp, settings.gameServerPort);
  // No Configure: the layer's default (two channels, at most 8 connections).
  Server().Listen(settings.gameServerIp, settings.gameServerPort);
  Server().RegisterHandler(GameServerNetworkProtocol::RequestGameServerRegistration,
                           [this](NetworkMessage& m) { OnGameServerRegistrationRequested(m); });
  Log(LogLevel::Verbose, "Game server started at IP address " + settings.gameServerIp + " and port " +
                             std::to_string(settings.gameServerPort) + ", with master server IP address = " +
                             settings.masterServerIp + " and port = " + std::to_string(settings.masterServerPort));
  if (settings.closeWhenEmpty) CloseWhenEmptyService();
  StartFrameSteps();
}

void GameServer::Update() {
  // later: the queued player counts go to the master here.
  webGLServer.Update();
}

void GameServer::Shutdown() { GetMainLoop().Quit(0); }

} // namespace Corvane
