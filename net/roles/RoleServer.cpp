/*
 * Implements the plumbing a role builds on: default addons, logging with console echo, the frame
 * hook and both listeners. Browser connections are passed into the same server that holds the ENet
 * ones. Listening problems are collected in one text that ServerProcess::Run checks after Start.
 */
#include "net/roles/RoleServer.h"

#include "net/transport/NetworkMessageType.h"

namespace Corvane {

RoleServer::RoleServer(engine::MainLoop& mainLoop, ServerAddonFactories defaultAddons, NetworkLoop& loop)
    : BaseServer(loop), _mainLoop(mainLoop), _defaultAddons(std::move(defaultAddons)) {}

RoleServer::~RoleServer() {
  // The hook is a member of this object, so the loop must not keep its pointer.
  if (_frameStepsStarted) _mainLoop.RemoveListener(&_frameHook);
}

void RoleServer::SetupDefaultAddons() {
  for (const auto& factory : _defaultAddons) {
    // A factory may return null, which skips that addon.
    if (auto addon = factory()) AddAddon(std::move(addon));
  }
}

void RoleServer::Log(LogLevel level, const std::string& text) {
  BaseServer::Log(level, text);
  // Levels compare by number, so an entry is echoed when its value is not above _echoLevel.
  if (_echo && level != LogLevel::None && static_cast<int>(level) <= static_cast<int>(_echoLevel)) _echo(text);
}

void RoleServer::SetConsoleEcho(std::function<void(const std::string&)> echo, LogLevel level) {
  _echo = std::move(echo);
  _echoLevel = level;
}

void RoleServer::StartFrameSteps() {
  // A second call does nothing, so the hook is not added twice.
  if (_frameStepsStarted) return;
  _frameStepsStarted = true;
  _mainLoop.AddListener(&_frameHook);
}

int RoleServer::ListenForBrowsers(WebSocketServer& listener, const std::string& ip, int port) {
  // Handlers are in place before Listen, so no early connection is missed.
  listener.RegisterHandler(NetworkMessageType::Connected,
                           [this](NetworkMessage& m) { Server().AddExternalConnection(m.connection); });
  listener.RegisterHandler(NetworkMessageType::Disconnected, [this](NetworkMessage& m) {
    Server().RemoveExternalConnection(m.connection->ConnectionId());
  });
  // Only the first failure is kept; the host id is returned either way.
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

} // namespace Corvane
