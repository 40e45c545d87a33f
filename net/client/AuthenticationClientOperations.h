#pragma once
// What the client facade forwards to the authentication client addon. The addon
// itself sits above the framework; the facade only knows this interface.

#include <cstdint>
#include <functional>
#include <string>

namespace Corvane {

// Sent on the wire as int32; the values are part of the protocol.
enum class LoginError : std::int32_t {
  DatabaseConnectionError = 0,
  MissingUsername = 1,
  MissingPassword = 2,
  NonexistingUser = 3,
  InvalidCredentials = 4,
  ServerFull = 5,
  AuthenticationRequired = 6,
  UserAlreadyLoggedIn = 7,
};

enum class RegistrationError : std::int32_t {
  DatabaseConnectionError = 0,
  MissingEmailAddress = 1,
  MissingUsername = 2,
  MissingPassword = 3,
  AlreadyExistingEmailAddress = 4,
  AlreadyExistingUsername = 5,
};

class AuthenticationClientOperations {
 public:
  using SuccessCallback = std::function<void()>;
  using LoginErrorCallback = std::function<void(LoginError)>;
  using RegistrationErrorCallback = std::function<void(RegistrationError)>;

  virtual ~AuthenticationClientOperations() = default;

  virtual void Login(const std::string& username, const std::string& password, SuccessCallback onSuccess,
                     LoginErrorCallback onError) = 0;
  virtual void LoginAsGuest(SuccessCallback onSuccess, LoginErrorCallback onError) = 0;
  virtual void Register(const std::string& email, const std::string& username, const std::string& password,
                        SuccessCallback onSuccess, RegistrationErrorCallback onError) = 0;
};

} // namespace Corvane
