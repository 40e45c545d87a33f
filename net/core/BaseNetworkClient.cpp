#include "net/core/BaseNetworkClient.h"

#include "net/transport/NetworkMessageType.h"

namespace Corvane {

BaseNetworkClient::BaseNetworkClient(std::unique_ptr<NetworkClient> networkClient, std::string name)
    : client(std::move(networkClient)), username(std::move(name)) {
  RegisterHandlers();
}

void BaseNetworkClient::RegisterHandlers() {
  if (!client) return;
  client->RegisterHandler(NetworkMessageType::Connected, [this](NetworkMessage& m) { HandleConnected(m); });
  client->RegisterHandler(NetworkMessageType::Disconnected, [this](NetworkMessage& m) { HandleDisconnected(m); });
  client->RegisterHandler(NetworkMessageType::Error, [this](NetworkMessage& m) { HandleError(m); });
}

void BaseNetworkClient::HandleConnected(NetworkMessage& /*message*/) {
  auto callback = onConnected;
  OnConnected();
  if (callback) callback();
}

void BaseNetworkClient::HandleDisconnected(NetworkMessage& /*message*/) {
  auto callback = onDisconnected;
  OnDisconnected();
  if (callback) callback();
}

void BaseNetworkClient::HandleError(NetworkMessage& message) {
  ErrorMessage error;
  if (!message.Read(error)) return;
  OnError(error.errorCode);
}

} // namespace Corvane
