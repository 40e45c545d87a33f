/*
 * Sends login, guest and registration requests to the master server and hands the answers to the
 * stored callbacks. A request stores its callback pair and then sends; the answer arrives later at
 * the handler registered for it, which picks success or error. RegisterNetworkHandlers must
 * therefore have run before an answer can be delivered.
 */
#include "services/auth/AuthenticationClientAddon.h"

#include <utility>

#include "net/core/BaseNetworkClient.h"
#include "net/core/NetworkProtocols.h"
#include "services/auth/AuthenticationMessages.h"

namespace trix {

using Corvane::AuthenticationNetworkProtocol;
using Corvane::NetworkMessage;

// The handlers capture this, so they must be unregistered before the addon is destroyed.
void AuthenticationClientAddon::RegisterNetworkHandlers() {
  if (networkClient == nullptr || !networkClient->client) return;
  networkClient->client->RegisterHandler(AuthenticationNetworkProtocol::ResponsePlayerLogin,
                                         [this](NetworkMessage& m) { OnResponsePlayerLogin(m); });
  networkClient->client->RegisterHandler(AuthenticationNetworkProtocol::ResponsePlayerRegistration,
                                         [this](NetworkMessage& m) { OnResponsePlayerRegistration(m); });
}

void AuthenticationClientAddon::UnregisterNetworkHandlers() {
  if (networkClient == nullptr || !networkClient->client) return;
  networkClient->client->UnregisterHandler(AuthenticationNetworkProtocol::ResponsePlayerRegistration);
  networkClient->client->UnregisterHandler(AuthenticationNetworkProtocol::ResponsePlayerLogin);
}

void AuthenticationClientAddon::SendLogin(bool isAnonymous, const std::string& username, const std::string& password) {
  if (networkClient == nullptr || !networkClient->client) return;
  networkClient->client->Send(AuthenticationNetworkProtocol::RequestPlayerLogin,
                              RequestPlayerLoginMessage{isAnonymous, username, password});
}

void AuthenticationClientAddon::Login(const std::string& username, const std::string& password,
                                      SuccessCallback onSuccess, LoginErrorCallback onError) {
  // Stored before sending, so the callbacks are in place however soon the answer comes.
  onPlayerLoginSuccess = std::move(onSuccess);
  onPlayerLoginError = std::move(onError);
  SendLogin(false, username, password);
}

// Shares its callback pair with Login, because both get the same kind of answer; starting one
// replaces the callbacks of the other. The password is sent empty.
void AuthenticationClientAddon::LoginAsGuest(SuccessCallback onSuccess, LoginErrorCallback onError) {
  onPlayerLoginSuccess = std::move(onSuccess);
  onPlayerLoginError = std::move(onError);
  SendLogin(true, guestDisplayName, {});
}

void AuthenticationClientAddon::Register(const std::string& email, const std::string& username,
                                         const std::string& password, SuccessCallback onSuccess,
                                         RegistrationErrorCallback onError) {
  onPlayerRegistrationSuccess = std::move(onSuccess);
  onPlayerRegistrationError = std::move(onError);
  if (networkClient == nullptr || !networkClient->client) return;
  networkClient->client->Send(AuthenticationNetworkProtocol::RequestPlayerRegistration,
                              RequestPlayerRegistrationMessage{email, username, password});
}

void AuthenticationClientAddon::OnResponsePlayerLogin(NetworkMessage& message) {
  ResponsePlayerLoginMessage response;
  // An unreadable answer is dropped before the callbacks are touched, so they stay pending.
  if (!message.Read(response)) return;
  if (response.success) {
    // Takes the name from the answer, since a guest may be shown under another name than the one
    // requested. It is set before the callback, which can then already read it.
    if (networkClient != nullptr) networkClient->username = response.username;
    // exchange empties the member before the call, so a callback may start another login without
    // its new callbacks being wiped afterwards.
    if (auto callback = std::exchange(onPlayerLoginSuccess, nullptr)) callback();
  } else if (auto callback = std::exchange(onPlayerLoginError, nullptr)) {
    callback(response.error);
  }
}

// Works like the login answer but leaves the client's username alone: registering does not set a
// name here.
void AuthenticationClientAddon::OnResponsePlayerRegistration(NetworkMessage& message) {
  ResponsePlayerRegistrationMessage response;
  if (!message.Read(response)) return;
  if (response.success) {
    if (auto callback = std::exchange(onPlayerRegistrationSuccess, nullptr)) callback();
  } else if (auto callback = std::exchange(onPlayerRegistrationError, nullptr)) {
    callback(response.error);
  }
}

} // namespace trix
