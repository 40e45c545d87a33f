#pragma once
// ClientAddon: a feature module of the client facade (ClientAPI), bound to one of its
// connections: the master server's or the current game server's.
//
// Life: the facade runs the creation step (OnCreate: clientApi is set), then
// RegisterAddon(type): networkClient becomes the facade's connection of that type, then
// RegisterNetworkHandlers(). UnregisterAddon() runs UnregisterNetworkHandlers(); the
// facade calls it while networkClient still exists. Handlers registered through
// AddHandler are remembered, and the base UnregisterNetworkHandlers removes them all.
//
// The facade reaches the addon's connections through ClientAddonHost, which ClientAPI
// implements; so this core does not depend on the facade's definition.

#include <cstdint>

#include "net/core/ClientAddonType.h"
#include "net/transport/HandlerSet.h"
#include "net/transport/NetworkMessage.h"

namespace engine {
class Preferences;
}

namespace Corvane {

class ClientAPI;
class BaseNetworkClient;

class ClientAddonHost {
 public:
  virtual ~ClientAddonHost() = default;
  virtual BaseNetworkClient* MasterServerConnection() = 0;
  // The current game server connection, null when there is none.
  virtual BaseNetworkClient* GameServerConnection() = 0;
  // The player's preferences (name, avatar), null when the facade has none.
  virtual const engine::Preferences* GetPreferences() const { return nullptr; }
};

class ClientAddon {
 public:
  virtual ~ClientAddon() = default;

  ClientAddonType type = ClientAddonType::MasterServer;
  BaseNetworkClient* networkClient = nullptr; // non-owning
  ClientAPI* clientApi = nullptr;             // non-owning

  virtual void OnCreate(ClientAPI* api, ClientAddonHost* host) {
    clientApi = api;
    _host = host;
  }
  virtual void RegisterAddon(ClientAddonType addonType);
  virtual void UnregisterAddon() { UnregisterNetworkHandlers(); }
  virtual void RegisterNetworkHandlers() {}
  // Removes every handler registered through AddHandler, last first.
  virtual void UnregisterNetworkHandlers() { _handlers.RemoveAll(); }

 protected:
  // Registers handler for msgType on networkClient's connection and remembers it; does
  // nothing without a connection.
  void AddHandler(std::uint16_t msgType, NetworkMessageHandler handler);

  ClientAddonHost* _host = nullptr;

 private:
  HandlerSet _handlers;
};

} // namespace Corvane
