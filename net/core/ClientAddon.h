#pragma once
// ClientAddon: a feature module of the client facade (ClientAPI), bound to one of its
// connections: the master server's or the current game server's.
//
// Life: the facade runs the creation step (OnCreate: clientApi is set), then
// RegisterAddon(type): networkClient becomes the facade's connection of that type, then
// RegisterNetworkHandlers(). UnregisterAddon() runs UnregisterNetworkHandlers(); the
// facade calls it while networkClient still exists.
//
// The facade reaches the addon's connections through ClientAddonHost, which ClientAPI
// implements; so this core does not depend on the facade's definition.

#include "net/core/ClientAddonType.h"

namespace Corvane {

class ClientAPI;
class BaseNetworkClient;

class ClientAddonHost {
 public:
  virtual ~ClientAddonHost() = default;
  virtual BaseNetworkClient* MasterServerConnection() = 0;
  // The current game server connection, null when there is none.
  virtual BaseNetworkClient* GameServerConnection() = 0;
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
  virtual void UnregisterNetworkHandlers() {}

 protected:
  ClientAddonHost* _host = nullptr;
};

} // namespace Corvane
