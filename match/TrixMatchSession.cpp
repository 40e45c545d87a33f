/*
 * Passes the table's requests on to the match addon or the client facade. The addon is looked up
 * anew on each call that needs it, because joining another game server replaces it and a kept
 * pointer would dangle.
 */
#include "match/TrixMatchSession.h"

#include "match/ClientTrixAddon.h"
#include "match/TrixClientAPI.h"
#include "net/client/GameClient.h"
#include "net/transport/NetworkClient.h"

namespace trix {

INetworkRequest* TrixMatchSession::ConnectMatch(INetworkResponse* responses) {
  ClientTrixAddon* addon = _api.GetGameClientAddon<ClientTrixAddon>();
  if (!addon) return nullptr;
  addon->SetNetworkHandler(responses);
  return addon;
}

// The handler is cleared only while it is still the caller's, so a late disconnect can't unhook a
// newer one that has since connected.
void TrixMatchSession::DisconnectMatch(const INetworkResponse* responses) {
  if (ClientTrixAddon* addon = _api.GetGameClientAddon<ClientTrixAddon>();
      addon && addon->NetworkHandler() == responses)
    addon->SetNetworkHandler(nullptr);
}

void TrixMatchSession::LeaveGameServer() {
  if (Corvane::GameClient* game = _api.GetGameClient(); game && game->client) game->client->Disconnect();
}

std::optional<PendingRejoin> TrixMatchSession::TakePendingRejoin() {
  ClientTrixAddon* addon = _api.GetGameClientAddon<ClientTrixAddon>();
  return addon ? addon->TakePendingRejoin() : std::nullopt;
}

void TrixMatchSession::DeliverHeldMessages() {
  if (ClientTrixAddon* addon = _api.GetGameClientAddon<ClientTrixAddon>()) addon->DeliverHeldMessages();
}

void TrixMatchSession::ForgetSeat() { _api.ForgetTicket(); }

} // namespace trix
