#pragma once
// What the three server roles share on top of BaseServer: the main loop they run on,
// their default addons (a list of factories given by the composition root, attached in
// list order), the per-frame step, the browser listener and an optional echo of log
// entries to the console.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MainLoop.h"
#include "net/core/BaseServer.h"
#include "net/core/ServerAddon.h"
#include "net/transport/WebSocketServer.h"

namespace Corvane {

using ServerAddonFactory = std::function<std::unique_ptr<ServerAddon>()>;
using ServerAddonFactories = std::vector<ServerAddonFactory>;

class RoleServer : public BaseServer {
 public:
  RoleServer(engine::MainLoop& mainLoop, ServerAddonFactories defaultAddons, NetworkLoop& loop);
  ~RoleServer() override;

  // Attaches the default addons in list order.
  void SetupDefaultAddons() override;
  // The file log, and the console echo when set.
  void Log(LogLevel level, const std::string& text) override;

  // Entries the log level lets through also go to echo (console); level None echoes nothing.
  void SetConsoleEcho(std::function<void(const std::string&)> echo, LogLevel level);

  // The per-frame step; runs every loop iteration once the role has started.
  virtual void Update() {}

  engine::MainLoop& GetMainLoop() { return _mainLoop; }

  // Why the role could not listen (empty when it listens): the process then ends with
  // status 1 instead of running deaf.
  const std::string& ListenFailure() const { return _listenFailure; }

 protected:
  void StartFrameSteps();
  // Opens the browser listener on (ip, port) and hands its connections to this server.
  // Returns the listener's host id.
  int ListenForBrowsers(WebSocketServer& listener, const std::string& ip, int port);
  // Listens for ENet clients; false, with ListenFailure set, when it cannot.
  bool ListenForClients(const std::string& ip, int port);

 private:
  class FrameHook : public engine::LoopListener {
   public:
    explicit FrameHook(RoleServer& server) : _server(server) {}
    void OnFrame() override { _server.Update(); }

   private:
    RoleServer& _server;
  };

  engine::MainLoop& _mainLoop;
  ServerAddonFactories _defaultAddons;
  FrameHook _frameHook{*this};
  bool _frameStepsStarted = false;
  std::string _listenFailure;
  std::function<void(const std::string&)> _echo;
  LogLevel _echoLevel = LogLevel::None;
};

} // namespace Corvane
