#pragma once
// ServerAddon: a feature module of a server. It owns a group of message types: it
// registers one handler per type it receives when it is enabled and removes them when
// it is disabled. Handlers registered through AddHandler are remembered, and the base
// UnregisterNetworkHandlers removes them all, so an addon lists its types once.
//
// Life: BaseServer::AddAddon runs the creation step (OnCreate: baseServer is set), then
// the enable step (OnEnable -> RegisterNetworkHandlers). SetEnabled(false) runs the
// disable step (OnDisable -> UnregisterNetworkHandlers); the server disables its addons,
// last attached first, when it is destroyed.

#include <cstdint>

#include "net/transport/HandlerSet.h"
#include "net/transport/NetworkConnection.h"
#include "net/transport/NetworkMessage.h"

namespace Corvane {

class BaseServer;
class NetworkServer;

class ServerAddon {
 public:
  virtual ~ServerAddon() = default;

  // The server this addon is attached to (non-owning).
  BaseServer* baseServer = nullptr;

  virtual void OnCreate(BaseServer& server) { baseServer = &server; }
  virtual void OnEnable() { RegisterNetworkHandlers(); }
  virtual void OnDisable() { UnregisterNetworkHandlers(); }
  // A connection of the server is gone; reaches the addons in attachment order.
  virtual void OnDisconnectedFromBaseServer(const ConnectionPtr& /*connection*/) {}
  virtual void RegisterNetworkHandlers() {}
  // Removes every handler registered through AddHandler, last first.
  virtual void UnregisterNetworkHandlers() { _handlers.RemoveAll(); }

  // Runs the enable or disable step when the state changes.
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return _enabled; }

 protected:
  // The server's message registry and connections.
  NetworkServer& Server() const;
  // Registers handler for msgType on the server's registry and remembers it.
  void AddHandler(std::uint16_t msgType, NetworkMessageHandler handler);

 private:
  bool _enabled = false;
  HandlerSet _handlers;
};

} // namespace Corvane
