/*
 * Asks the server for a property by name and passes the answer to the callback waiting for that
 * kind. A request stores its callback and sends the name with a default value; the handlers
 * registered here later read the response and run the callback. Integers and strings have separate
 * slots, so one request of each kind can be pending together.
 */
#include "services/properties/DatabaseClientAddon.h"

#include <utility>

#include "net/core/BaseNetworkClient.h"
#include "net/core/NetworkProtocols.h"
#include "services/properties/PropertyMessages.h"

namespace trix {

using Corvane::DatabaseNetworkProtocol;
using Corvane::NetworkMessage;

void DatabaseClientAddon::RegisterNetworkHandlers() {
  if (networkClient == nullptr || !networkClient->client) return;
  AddHandler(DatabaseNetworkProtocol::ResponseIntProperty, [this](NetworkMessage& m) { OnResponseIntProperty(m); });
  AddHandler(DatabaseNetworkProtocol::ResponseStringProperty,
             [this](NetworkMessage& m) { OnResponseStringProperty(m); });
}

void DatabaseClientAddon::GetIntProperty(const std::string& name, int defaultValue, IntCallback onSuccess) {
  // Stored before the send, so the callback is in place whenever the answer arrives.
  onReceivedIntProperty = std::move(onSuccess);
  if (networkClient == nullptr || !networkClient->client) return;
  networkClient->client->Send(DatabaseNetworkProtocol::RequestIntProperty,
                              RequestIntPropertyMessage{name, defaultValue});
}

void DatabaseClientAddon::GetStringProperty(const std::string& name, const std::string& defaultValue,
                                            StringCallback onSuccess) {
  onReceivedStringProperty = std::move(onSuccess);
  if (networkClient == nullptr || !networkClient->client) return;
  networkClient->client->Send(DatabaseNetworkProtocol::RequestStringProperty,
                              RequestStringPropertyMessage{name, defaultValue});
}

void DatabaseClientAddon::OnResponseIntProperty(NetworkMessage& message) {
  ResponseIntPropertyMessage response;
  if (!message.Read(response)) return;
  // The slot is emptied before the call, so the callback may start another integer request without
  // losing the new callback. An answer with nothing pending is ignored.
  if (auto callback = std::exchange(onReceivedIntProperty, nullptr)) callback(response.value);
}

void DatabaseClientAddon::OnResponseStringProperty(NetworkMessage& message) {
  ResponseStringPropertyMessage response;
  // An unreadable message returns before the slot is touched, leaving the callback pending.
  if (!message.Read(response)) return;
  if (auto callback = std::exchange(onReceivedStringProperty, nullptr)) callback(response.value);
}

} // namespace trix
