/*
 * Introduces the player once the game connection is up, and reports a refusal or a loss to the
 * facade.
 */
#include "net/client/GameClient.h"

#include "engine/core/AvatarPreferences.h"
#include "engine/core/Preferences.h"
#include "net/client/ClientAPI.h"
#include "net/core/NetworkProtocols.h"
#include "net/core/PlayerAdmission.h"
#include "net/core/SendPlayerDataMessage.h"

namespace Corvane {

GameClient::GameClient(std::unique_ptr<NetworkClient> networkClient, std::string name, ClientAPI& clientApi)
    : BaseNetworkClient(std::move(networkClient), std::move(name)), _clientApi(clientApi) {
  // Uses the member client, because the networkClient parameter was already moved into the base.
  // An unreadable refusal leaves no reason set.
  client->RegisterHandler(GameServerNetworkProtocol::NotifyPlayerRefused, [this](NetworkMessage& message) {
    NotifyPlayerRefusedMessage refused;
    if (message.Read(refused)) _clientApi.OnRefusedByGameServer(refused.reason);
  });
}

std::string GameClient::AvatarEntry() const {
  const engine::Preferences* preferences = _clientApi.GetPreferences();
  // Name "Ann" with index 3 gives "Ann,3,"; the trailing comma is part of the format.
  return engine::avatar::Name(preferences) + "," + std::to_string(engine::avatar::Index(preferences)) + ",";
}

void GameClient::OnConnected() {
  // Sent before the onConnected callback runs, so the player data precedes whatever that callback
  // sends.
  client->Send(BaseServerNetworkProtocol::SendPlayerData, SendPlayerDataMessage{username, AvatarEntry()});
}

void GameClient::OnDisconnected() { _clientApi.OnGameClientLost(this); }

} // namespace Corvane
