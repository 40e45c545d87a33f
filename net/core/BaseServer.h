#pragma once
// BaseServer: the base of every server role. Owns the process's NetworkServer (listener,
// handler registry, connections), the players list, the addons and an optional Logger.
//
// Start() is the start step: registers OnDisconnected for Disconnected (33) and, when
// AcceptsPlayerData() (every role but the master), OnPlayerInfoReceived for
// SendPlayerData (150); then SetupDefaultAddons(). Roles call it first in their own start
// and open their listeners afterwards.
//
// Addons: AddAddon attaches one (creation step, then enable step) and returns it typed.
// OnDisconnected tells every addon, in attachment order, after RemovePlayer.

#include <memory>
#include <string>
#include <vector>

#include "net/core/LogLevel.h"
#include "net/core/Logger.h"
#include "net/core/Player.h"
#include "net/core/ServerAddon.h"
#include "net/http/Metrics.h"
#include "net/http/ServerHealth.h"
#include "net/transport/NetworkLoop.h"
#include "net/transport/NetworkMessage.h"
#include "net/transport/NetworkServer.h"

namespace Corvane {

class BaseServer {
 public:
  explicit BaseServer(NetworkLoop& loop = NetworkLoop::Default());
  virtual ~BaseServer();
  BaseServer(const BaseServer&) = delete;
  BaseServer& operator=(const BaseServer&) = delete;

  // The identified connections, in order of arrival.
  std::vector<Player> players;

  virtual void Start();
  // Attaches the role's default addons; the base attaches none.
  virtual void SetupDefaultAddons() {}
  virtual void OnDisconnected(NetworkMessage& message);
  virtual void OnPlayerInfoReceived(NetworkMessage& message);
  virtual void AddPlayer(const ConnectionPtr& connection, const std::string& username, const std::string& gameName);
  virtual void RemovePlayer(const ConnectionPtr& connection);
  // Passes the entry to the logger; dropped when there is none.
  virtual void Log(LogLevel level, const std::string& text);

  template <class T>
  T& AddAddon(std::unique_ptr<T> addon) {
    T& typed = *addon;
    Attach(std::unique_ptr<ServerAddon>(std::move(addon)));
    return typed;
  }
  // The first attached addon of C++ type T, or null.
  template <class T>
  T* GetAddon() const {
    for (const auto& addon : _addons) {
      if (auto* typed = dynamic_cast<T*>(addon.get())) return typed;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<ServerAddon>>& Addons() const { return _addons; }

  // The player of a connection, or null.
  Player* FindPlayer(const ConnectionPtr& connection);

  NetworkServer& Server() { return _server; }
  const NetworkServer& Server() const { return _server; }
  NetworkLoop& Loop() { return _loop; }

  // The numbers this server exposes; the server and each addon add their own at start.
  MetricsRegistry& Metrics() { return _metrics; }
  // Readiness checks and drain work, added by the role and its addons.
  ServerHealth& Health() { return _health; }
  const ServerHealth& Health() const { return _health; }

  void SetLogger(std::unique_ptr<Logger> logger) { _logger = std::move(logger); }
  Logger* GetLogger() const { return _logger.get(); }

 protected:
  // False on the master server, whose players come from logins only.
  virtual bool AcceptsPlayerData() const { return true; }

 private:
  void Attach(std::unique_ptr<ServerAddon> addon);

  NetworkLoop& _loop;
  // Declared before the addons: they unregister from it while being destroyed.
  NetworkServer _server;
  std::unique_ptr<Logger> _logger;
  // Before the addons: the readings and checks they add refer to them, and go after them.
  MetricsRegistry _metrics;
  ServerHealth _health;
  std::vector<std::unique_ptr<ServerAddon>> _addons;
};

} // namespace Corvane
