#include "match/TrixClientAPI.h"

#include "match/ClientTrixAddon.h"

#include "services/auth/AuthenticationClientAddon.h"
#include "services/chat/ChatClientAddon.h"
#include "services/properties/DatabaseClientAddon.h"

namespace trix {

using Corvane::ClientAddonType;

void TrixClientAPI::SetupDefaultMasterServerClientAddons() {
  AddAddon(std::make_unique<AuthenticationClientAddon>(), ClientAddonType::MasterServer);
  AddAddon(std::make_unique<Corvane::GameRoomsClientAddon>(), ClientAddonType::MasterServer);
  AddAddon(std::make_unique<ChatClientAddon>(), ClientAddonType::MasterServer);
  AddAddon(std::make_unique<DatabaseClientAddon>(), ClientAddonType::MasterServer);
}

void TrixClientAPI::SetupDefaultGameClientAddons() {
  RemoveAddons<ChatClientAddon>(ClientAddonType::Game);
  AddAddon(std::make_unique<ChatClientAddon>(), ClientAddonType::Game);
  // The table takes the match addon it finds: only the current connection's may be found.
  RemoveAddons<ClientTrixAddon>(ClientAddonType::Game);
  AddAddon(std::make_unique<ClientTrixAddon>(), ClientAddonType::Game);
}

} // namespace trix
