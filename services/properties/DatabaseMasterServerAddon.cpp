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
  AddHandler(DatabaseNetworkProtocol::RequestIntProperty, [this](NetworkMessage& m) { OnRequestIntProperty(m); });
  AddHandler(DatabaseNetworkProtocol::RequestStringProperty, [this](NetworkMessage& m) { OnRequestStringProperty(m); });
}

bool DatabaseMasterServerAddon::IsGuest(const ConnectionPtr& connection) const {
  const auto* auth = baseServer->GetAddon<AuthenticationServerAddon>();
  return auth != nullptr && auth->IsGuest(connection);
}

void DatabaseMasterServerAddon::OnRequestIntProperty(NetworkMessage& message) {
  RequestIntPropertyMessage request;
  if (!message.Read(request)) return;
  const ConnectionPtr connection = message.connection;
  const Corvane::Player* player = baseServer->FindPlayer(connection);
  if (player == nullptr) return; // not logged in: no answer
  ResponseIntPropertyMessage response{request.defaultValue};
  if (!IsGuest(connection)) {
    // Any error (no such account or property, a database fault) leaves the default.
    DatabaseService::GetIntProperty(
        player->name, request.name, [&](int value) { response.value = value; }, [](const std::string&) {});
  }
  connection->Send(DatabaseNetworkProtocol::ResponseIntProperty, response);
}

void DatabaseMasterServerAddon::OnRequestStringProperty(NetworkMessage& message) {
  RequestStringPropertyMessage request;
  if (!message.Read(request)) return;
  const ConnectionPtr connection = message.connection;
  const Corvane::Player* player = baseServer->FindPlayer(connection);
  if (player == nullptr) return; // not logged in: no answer
  ResponseStringPropertyMessage response{request.defaultValue};
  if (!IsGuest(connection)) {
    // Any error (no such account or property, a database fault) leaves the default.
    DatabaseService::GetStringProperty(
        player->name, request.name, [&](const std::string& value) { response.value = value; },
        [](const std::string&) {});
  }
  connection->Send(DatabaseNetworkProtocol::ResponseStringProperty, response);
}

} // namespace trix
