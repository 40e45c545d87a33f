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

// The callbacks are read after the virtual has run, so one it set or cleared counts.
// Copied before the call: a callback may replace itself or end this object.
void BaseNetworkClient::HandleConnected(NetworkMessage& /*message*/) {
  const std::weak_ptr<const int> alive = _alive;
  OnConnected();
  if (alive.expired()) return;
  auto callback = onConnected;
  if (callback) callback();
}

void BaseNetworkClient::HandleDisconnected(NetworkMessage& /*message*/) {
  const std::weak_ptr<const int> alive = _alive;
  // Kept in case OnDisconnected ends this object (the facade dropping a lost connection).
  auto callback = onDisconnected;
  auto handlers = _disconnectedHandlers;
  OnDisconnected();
  if (!alive.expired()) callback = onDisconnected;
  if (callback) callback();
  for (auto& [owner, handler] : handlers) {
    if (handler) handler();
  }
}

void BaseNetworkClient::AttachDisconnected(const void* owner, std::function<void()> handler) {
  for (auto& [attached, existing] : _disconnectedHandlers) {
    if (attached == owner) {
      existing = std::move(handler);
      return;
    }
  }
  _disconnectedHandlers.emplace_back(owner, std::move(handler));
}

void BaseNetworkClient::DetachDisconnected(const void* owner) {
  std::erase_if(_disconnectedHandlers, [owner](const auto& entry) { return entry.first == owner; });
}

bool BaseNetworkClient::HasDisconnectedHandler(const void* owner) const {
  for (const auto& entry : _disconnectedHandlers) {
    if (entry.first == owner) return true;
  }
  return false;
}

void BaseNetworkClient::HandleError(NetworkMessage& message) {
  ErrorMessage error;
  if (!message.Read(error)) return;
  OnError(error.errorCode);
}

} // namespace Corvane
