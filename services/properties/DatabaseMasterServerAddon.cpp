/*
 * Answers clients' requests for their own stored properties. Each handler reads the request, finds
 * the player behind the connection, and replies to guests at once with the default they sent. For
 * other players it queries DatabaseService, where success and error both end in the same reply
 * function, so the client gets either the stored value or its own default.
 */
#include "services/properties/DatabaseMasterServerAddon.h"

#include "net/core/BaseServer.h"
#include "net/core/NetworkProtocols.h"
#include "services/auth/AuthenticationServerAddon.h"
#include "services/database/DatabaseService.h"
#include "services/properties/PropertyMessages.h"

namespace trix {

using Corvane::ConnectionPtr;
using Corvane::DatabaseNetworkProtocol;
using Corvane::NetworkMessage;

void DatabaseMasterServerAddon::RegisterNetworkHandlers() {
  Server().RegisterHandler(DatabaseNetworkProtocol::RequestIntProperty,
                           [this](NetworkMessage& m) { OnRequestIntProperty(m); });
  Server().RegisterHandler(DatabaseNetworkProtocol::RequestStringProperty,
                           [this](NetworkMessage& m) { OnRequestStringProperty(m); });
}

void DatabaseMasterServerAddon::UnregisterNetworkHandlers() {
  Server().UnregisterHandler(DatabaseNetworkProtocol::RequestStringProperty);
  Server().UnregisterHandler(DatabaseNetworkProtocol::RequestIntProperty);
}

bool DatabaseMasterServerAddon::IsGuest(const ConnectionPtr& connection) const {
  const auto* auth = baseServer->GetAddon<AuthenticationServerAddon>();
  // Without an authentication addon nobody counts as a guest, and requests go on to the database.
  return auth != nullptr && auth->IsGuest(connection);
}

void DatabaseMasterServerAddon::OnRequestIntProperty(NetworkMessage& message) {
  RequestIntPropertyMessage request;
  if (!message.Read(request)) return;
  // The callbacks below capture this copy, so they can still reply after the handler has returned.
  const ConnectionPtr connection = message.connection;
  const Corvane::Player* player = baseServer->FindPlayer(connection);
  if (player == nullptr) return; // not logged in: no answer
  if (IsGuest(connection)) {
    connection->Send(DatabaseNetworkProtocol::ResponseIntProperty, ResponseIntPropertyMessage{request.defaultValue});
    return;
  }
  // Any error (no such account or property, a database fault) answers the default.
  auto answer = Guarded([connection](int value) {
    // The client may have disconnected before the database answered.
    if (connection->IsConnected())
      connection->Send(DatabaseNetworkProtocol::ResponseIntProperty, ResponseIntPropertyMessage{value});
  });
  // The account name comes from the server's player record and not from the message, so a client
  // can read only its own properties. The fallback is captured by value because the request is
  // local: if a client asks with default 5 and the lookup fails, the error text is dropped and 5
  // is sent.
  DatabaseService::GetIntProperty(player->name, request.name, answer,
                                  [answer, fallback = request.defaultValue](const std::string&) { answer(fallback); });
}

void DatabaseMasterServerAddon::OnRequestStringProperty(NetworkMessage& message) {
  RequestStringPropertyMessage request;
  if (!message.Read(request)) return;
  const ConnectionPtr connection = message.connection;
  const Corvane::Player* player = baseServer->FindPlayer(connection);
  if (player == nullptr) return; // not logged in: no answer
  // Guests get their default back without a database query.
  if (IsGuest(connection)) {
    connection->Send(DatabaseNetworkProtocol::ResponseStringProperty,
                     ResponseStringPropertyMessage{request.defaultValue});
    return;
  }
  auto answer = Guarded([connection](const std::string& value) {
    if (connection->IsConnected())
      connection->Send(DatabaseNetworkProtocol::ResponseStringProperty, ResponseStringPropertyMessage{value});
  });
  // The reply function is copied into the error callback, so either outcome passes through the
  // same connection check.
  DatabaseService::GetStringProperty(
      player->name, request.name, answer,
      [answer, fallback = request.defaultValue](const std::string&) { answer(fallback); });
}

} // namespace trix
