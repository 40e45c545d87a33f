#include "match/TrixClientAPI.h"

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
  // later: ClientTrixAddon
}

} // namespace trix
