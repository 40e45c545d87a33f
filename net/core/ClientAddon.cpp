/*
 * Ties a client addon to one of the facade's two connections and records its handlers for removal
 * later.
 */
#include "net/core/ClientAddon.h"

#include "net/core/BaseNetworkClient.h"
#include "net/transport/NetworkClient.h"

namespace Corvane {

void ClientAddon::RegisterAddon(ClientAddonType addonType) {
  type = addonType;
  if (_host) {
    networkClient =
        addonType == ClientAddonType::MasterServer ? _host->MasterServerConnection() : _host->GameServerConnection();
  }
  // Runs even when no connection was found; AddHandler then registers nothing.
  RegisterNetworkHandlers();
}

void ClientAddon::AddHandler(std::uint16_t msgType, NetworkMessageHandler handler) {
  if (networkClient && networkClient->client) _handlers.Add(*networkClient->client, msgType, std::move(handler));
}

} // namespace Corvane
