#pragma once
// The client side of registration, login and guest entry, on the master-server
// connection. One pending callback pair per kind of request: a new request
// replaces it, and it is cleared before it runs, so each fires at most once.

#include <string>

#include "net/client/AuthenticationClientOperations.h"
#include "net/core/ClientAddon.h"
#include "net/transport/NetworkMessage.h"

namespace trix {

class AuthenticationClientAddon : public Corvane::ClientAddon, public Corvane::AuthenticationClientOperations {
 public:
  void Login(const std::string& username, const std::string& password, SuccessCallback onSuccess,
             LoginErrorCallback onError) override;
  void LoginAsGuest(SuccessCallback onSuccess, LoginErrorCallback onError) override;
  void Register(const std::string& email, const std::string& username, const std::string& password,
                SuccessCallback onSuccess, RegistrationErrorCallback onError) override;

  void RegisterNetworkHandlers() override;
  void UnregisterNetworkHandlers() override;

  virtual void OnResponsePlayerLogin(Corvane::NetworkMessage& message);
  virtual void OnResponsePlayerRegistration(Corvane::NetworkMessage& message);

  // The name a guest entry asks to be shown by (the player's avatar name); empty asks for
  // the server's guest name.
  std::string guestDisplayName;

  SuccessCallback onPlayerLoginSuccess;
  LoginErrorCallback onPlayerLoginError;
  SuccessCallback onPlayerRegistrationSuccess;
  RegistrationErrorCallback onPlayerRegistrationError;

 private:
  void SendLogin(bool isAnonymous, const std::string& username, const std::string& password);
};

} // namespace trix
