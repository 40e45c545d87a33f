#include "net/core/ClientAddon.h"

namespace Corvane {

void ClientAddon::RegisterAddon(ClientAddonType addonType) {
  type = addonType;
  if (_host) {
    networkClient =
        addonType == ClientAddonType::MasterServer ? _host->MasterServerConnection() : _host->GameServerConnection();
  }
  RegisterNetworkHandlers();
}

} // namespace Corvane
