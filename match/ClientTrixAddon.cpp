#include "match/ClientTrixAddon.h"

#include "net/core/BaseNetworkClient.h"

namespace trix {

using Corvane::NetworkMessage;
namespace Type = MatchMessageType;

template <class R>
void ClientTrixAddon::Send(std::uint16_t msgType, const R& record) {
  if (networkClient == nullptr || !networkClient->client) return;
  networkClient->client->Send(msgType, record);
}

void ClientTrixAddon::RegisterPlayer(const std::string& name, const std::string& image, int previousIndex) {
  Send(Type::RegisterPlayerRequest, RegisterPlayerRequestMessage{name, previousIndex, image});
}

void ClientTrixAddon::ChooseACard(int playerIndex, int choosenCard, bool isPass) {
  Send(Type::ChooseCardRequest, ChooseCardRequestMessage{playerIndex, choosenCard, isPass});
}

void ClientTrixAddon::SyncKingdoms(int playerIndex, int KingdomIndex) {
  Send(Type::SyncKingdomRequest, SyncKingdomRequest{playerIndex, KingdomIndex});
}

void ClientTrixAddon::SyncDoubles(int playerIndex, const std::vector<CardData>& doubles) {
  Send(Type::SyncDoublesRequest, SyncDoublesRequest{playerIndex, doubles});
}

void ClientTrixAddon::RejoinGame(const std::string& name, const std::string& image, int playerIndex) {
  Send(Type::RejoinRequest, RejoinRequestMessage{name, image, playerIndex});
}

void ClientTrixAddon::RegisterNetworkHandlers() {
  if (networkClient == nullptr || !networkClient->client) return;
  AddHandler(Type::RegisterPlayerResponse, [this](NetworkMessage& m) { OnRegisterPlayerResponse(m); });
  AddHandler(Type::ChooseCardResponse, [this](NetworkMessage& m) { OnChooseCardResponse(m); });
  AddHandler(Type::MatchReady, [this](NetworkMessage& m) { OnMatchReady(m); });
  AddHandler(Type::RejoinResponse, [this](NetworkMessage& m) { OnRejoinResponse(m); });
  AddHandler(Type::SyncKingdomResponse, [this](NetworkMessage& m) { OnSyncKingdomResponse(m); });
  AddHandler(Type::SyncDoublesResponse, [this](NetworkMessage& m) { OnSyncDoublesResponse(m); });
}

void ClientTrixAddon::OnRegisterPlayerResponse(NetworkMessage& message) {
  RegisterPlayerResponse response;
  if (!message.Read(response) || !_networkHandler) return;
  _networkHandler->OnPlayerRegistered(response.CurrentPlayer);
}

void ClientTrixAddon::OnChooseCardResponse(NetworkMessage& message) {
  ChooseCardResponse response;
  if (!message.Read(response) || !_networkHandler) return;
  _networkHandler->OnCardChoosen(response.PlayerIndex, response.ChoosenCard, response.IsPass);
}

void ClientTrixAddon::OnMatchReady(NetworkMessage& message) {
  MatchReady ready;
  if (!message.Read(ready) || !_networkHandler) return;
  _networkHandler->OnMatchReady(ready.Match);
}

void ClientTrixAddon::OnRejoinResponse(NetworkMessage& message) {
  RejoinResponse response;
  if (!message.Read(response) || !_networkHandler) return;
  _networkHandler->OnRejoined(response.CurrentPlayer, response.IsApproved, response.Match);
}

void ClientTrixAddon::OnSyncKingdomResponse(NetworkMessage& message) {
  SyncKingdomResponse response;
  if (!message.Read(response) || !_networkHandler) return;
  _networkHandler->OnSyncedKingdoms(response.PlayerIndex, response.KingdomType);
}

void ClientTrixAddon::OnSyncDoublesResponse(NetworkMessage& message) {
  SyncDoublesResponse response;
  if (!message.Read(response) || !_networkHandler) return;
  _networkHandler->OnSyncedDoubles(response.PlayerIndex, response.Doubles);
}

} // namespace trix
