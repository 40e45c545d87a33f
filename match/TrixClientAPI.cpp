/*
 * Equips the client with addons for its master and game connections, and turns each seat token
 * into a ticket for taking the seat back. JoinGameServer stores the address which the token
 * callback later puts into that ticket.
 */
#include "match/TrixClientAPI.h"

#include "match/ClientTrixAddon.h"
#include "rules/GameConstatnts.h"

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
  auto& match = AddAddon(std::make_unique<ClientTrixAddon>(), ClientAddonType::Game);
  // The callback captures this and reads host and port when a token arrives, not at setup, so this
  // object must outlive the callback.
  match.onSeatToken = [this](int seat, const std::string& token) {
    SeatTicket ticket{_gameHost,
                      _gamePort,
                      seat,
                      token,
                      GameConstatnts::AvatarDebugName,
                      std::to_string(GameConstatnts::AvatarDebugIndex)};
    if (!ticket.IsValid()) return;
    // Registration answers repeat the token, so a ticket with the same text is stored without
    // calling onTicket again; a first ticket counts as changed.
    const bool changed = !_ticket || _ticket->ToText() != ticket.ToText();
    _ticket = ticket;
    if (changed && onTicket) onTicket(ticket);
  };
}

void TrixClientAPI::JoinGameServer(const std::string& ip, int port, std::function<void()> onConnected) {
  // Set before the base call, so a token from the new connection is not paired with the previous
  // address.
  _gameHost = ip;
  _gamePort = port;
  Corvane::ClientAPI::JoinGameServer(ip, port, std::move(onConnected));
}

} // namespace trix
