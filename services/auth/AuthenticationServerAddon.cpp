#include "services/auth/AuthenticationServerAddon.h"

#include <algorithm>

#include "net/core/BaseServer.h"
#include "net/core/NetworkProtocols.h"
#include "services/database/DatabaseService.h"

namespace trix {

using Corvane::AuthenticationNetworkProtocol;
using Corvane::ConnectionPtr;
using Corvane::LogLevel;
using Corvane::NetworkMessage;

AuthenticationServerAddon::Settings AuthenticationServerAddon::Settings::From(
    const Corvane::MasterServerSettings& master) {
  return Settings{master.allowGuests, master.playerLimit, master.maxPlayers, master.guestName};
}

void AuthenticationServerAddon::RegisterNetworkHandlers() {
  Server().RegisterHandler(AuthenticationNetworkProtocol::RequestPlayerLogin,
                           [this](NetworkMessage& m) { OnPlayerLoginRequested(m); });
  Server().RegisterHandler(AuthenticationNetworkProtocol::RequestPlayerRegistration,
                           [this](NetworkMessage& m) { OnPlayerRegistrationRequested(m); });
}

void AuthenticationServerAddon::UnregisterNetworkHandlers() {
  Server().UnregisterHandler(AuthenticationNetworkProtocol::RequestPlayerRegistration);
  Server().UnregisterHandler(AuthenticationNetworkProtocol::RequestPlayerLogin);
}

void AuthenticationServerAddon::OnDisconnectedFromBaseServer(const ConnectionPtr& connection) {
  _guests.erase(connection);
}

bool AuthenticationServerAddon::IsGuest(const ConnectionPtr& connection) const {
  return _guests.count(connection) != 0;
}

ResponsePlayerLoginMessage AuthenticationServerAddon::IsJoinAllowed(const RequestPlayerLoginMessage& request) {
  ResponsePlayerLoginMessage response;
  const auto& players = baseServer->players;
  auto refuse = [&](LoginError error) {
    response.success = false;
    response.error = error;
    return response;
  };
  if (!request.isAnonymous &&
      std::any_of(players.begin(), players.end(), [&](const auto& p) { return p.name == request.username; }))
    return refuse(LoginError::UserAlreadyLoggedIn);
  if (settings.playerLimit && static_cast<long long>(players.size()) >= settings.maxPlayers)
    return refuse(LoginError::ServerFull);
  if (request.isAnonymous && !settings.allowGuests) return refuse(LoginError::AuthenticationRequired);
  response.success = true;
  response.error = static_cast<LoginError>(0);
  return response;
}

void AuthenticationServerAddon::Admit(const ConnectionPtr& connection, const std::string& name, bool guest) {
  if (Corvane::Player* existing = baseServer->FindPlayer(connection))
    existing->name = name;
  else
    baseServer->players.push_back(Corvane::Player{connection, name});
  if (guest)
    _guests.insert(connection);
  else
    _guests.erase(connection);
}

void AuthenticationServerAddon::OnPlayerLoginRequested(NetworkMessage& message) {
  RequestPlayerLoginMessage request;
  if (!message.Read(request)) return;
  const ConnectionPtr connection = message.connection;
  ResponsePlayerLoginMessage response = IsJoinAllowed(request);
  if (!response.success) {
    response.username.clear();
    connection->Send(AuthenticationNetworkProtocol::ResponsePlayerLogin, response);
    return;
  }
  if (request.isAnonymous) {
    Admit(connection, settings.guestName, true);
    response.success = true;
    response.username = settings.guestName;
    connection->Send(AuthenticationNetworkProtocol::ResponsePlayerLogin, response);
    return;
  }
  DatabaseService::Login(
      request.username, request.password,
      [&](const std::string&) {
        response.success = true;
        response.username = request.username; // as the client typed it
        connection->Send(AuthenticationNetworkProtocol::ResponsePlayerLogin, response);
        Admit(connection, request.username, false);
      },
      [&](LoginError error) {
        response.success = false;
        response.error = error;
        response.username.clear();
        connection->Send(AuthenticationNetworkProtocol::ResponsePlayerLogin, response);
        if (error == LoginError::DatabaseConnectionError)
          baseServer->Log(LogLevel::Error, "A login failed: the account database could not be used");
      });
}

void AuthenticationServerAddon::OnPlayerRegistrationRequested(NetworkMessage& message) {
  RequestPlayerRegistrationMessage request;
  if (!message.Read(request)) return;
  const ConnectionPtr connection = message.connection;
  ResponsePlayerRegistrationMessage response;
  DatabaseService::Register(
      request.email, request.username, request.password,
      [&](const std::string&) {
        response.success = true;
        response.error = static_cast<RegistrationError>(0);
        connection->Send(AuthenticationNetworkProtocol::ResponsePlayerRegistration, response);
      },
      [&](RegistrationError error) {
        response.success = false;
        response.error = error;
        connection->Send(AuthenticationNetworkProtocol::ResponsePlayerRegistration, response);
        if (error == RegistrationError::DatabaseConnectionError)
          baseServer->Log(LogLevel::Error, "A registration failed: the account database could not be used");
      });
}

} // namespace trix
