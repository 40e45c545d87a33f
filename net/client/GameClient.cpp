#include "net/client/GameClient.h"

#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "net/client/ClientAPI.h"
#include "net/core/NetworkProtocols.h"
#include "net/core/PlayerAdmission.h"
#include "net/core/SendPlayerDataMessage.h"

namespace Corvane {

GameClient::GameClient(std::unique_ptr<NetworkClient> networkClient, std::string name, ClientAPI& clientApi)
    : BaseNetworkClient(std::move(networkClient), std::move(name)), _clientApi(clientApi) {
  client->RegisterHandler(GameServerNetworkProtocol::NotifyPlayerRefused, [this](NetworkMessage& message) {
    NotifyPlayerRefusedMessage refused;
    if (message.Read(refused)) _clientApi.OnRefusedByGameServer(refused.reason);
  });
}

std::string GameClient::AvatarEntry() const {
  const engine::Preferences* preferences = _clientApi.GetPreferences();
  const std::string name = preferences ? preferences->GetString("AvatarName", "Guest") : "Guest";
  // A missing index is drawn anew every time.
  const int index = preferences && preferences->HasKey("AvatarIndex") ? preferences->GetInt("AvatarIndex", 0)
                                                                      : engine::Random::Range(0, 5);
  return name + "," + std::to_string(index) + ",";
}

void GameClient::OnConnected() {
  client->Send(BaseServerNetworkProtocol::SendPlayerData, SendPlayerDataMessage{username, AvatarEntry()});
}

void GameClient::OnDisconnected() { _clientApi.OnGameClientLost(this); }

} // namespace Corvane
