#pragma once
// A storage back end of the account database. Every operation calls exactly one of
// its callbacks, on the loop that called it: inside the call (a local file) or at a
// later poll (a database server, whose queries run on worker threads). Callers must
// work with either.
//
// A fault of the store (file cannot be opened, a statement fails, an unreadable
// stored password) is reported too, so that no client waits for an answer that
// never comes: Register and Login report DatabaseConnectionError, the property
// reads report kDatabaseFaultMessage.

#include <functional>
#include <optional>
#include <string>

#include "net/client/AuthenticationClientOperations.h"

namespace trix {

using Corvane::LoginError;
using Corvane::RegistrationError;

class IDatabaseProvider {
 public:
  using NameCallback = std::function<void(const std::string& username)>;
  using RegistrationErrorCallback = std::function<void(RegistrationError)>;
  using LoginErrorCallback = std::function<void(LoginError)>;
  using IntCallback = std::function<void(int value)>;
  using StringCallback = std::function<void(const std::string& value)>;
  using MessageCallback = std::function<void(const std::string& message)>;

  static constexpr const char* kNoSuchUserMessage = "This user does not exist.";
  static constexpr const char* kNoSuchPropertyMessage = "This property does not exist.";
  static constexpr const char* kDatabaseFaultMessage = "There was an error connecting to the database.";

  virtual ~IDatabaseProvider() = default;

  // Creates the store if needed; false when it cannot be used.
  virtual bool InitializeDatabase() = 0;
  virtual void Register(const std::string& email, const std::string& username, const std::string& password,
                        NameCallback onSuccess, RegistrationErrorCallback onError) = 0;
  virtual void Login(const std::string& username, const std::string& password, NameCallback onSuccess,
                     LoginErrorCallback onError) = 0;
  virtual void GetIntProperty(const std::string& username, const std::string& key, IntCallback onSuccess,
                              MessageCallback onError) = 0;
  virtual void GetStringProperty(const std::string& username, const std::string& key, StringCallback onSuccess,
                                 MessageCallback onError) = 0;

  // Register and Login in steps, so that the password derivation between them can run
  // off the loop (PasswordHashPool). Each step answers through its callback, as above.
  //
  // Login, first step: the checks of the fields and the look-up. Either the error or
  // the account's stored password form, to be compared with CryptoUtils::ComparePassword.
  struct StoredPassword {
    std::optional<LoginError> error;
    std::string stored;
  };
  using StoredPasswordCallback = std::function<void(StoredPassword)>;
  using CheckCallback = std::function<void(std::optional<RegistrationError>)>;
  virtual void FindStoredPassword(const std::string& username, const std::string& password,
                                  StoredPasswordCallback done) = 0;
  // Registration, first step: the checks of the fields and the two look-ups.
  virtual void CheckNewAccount(const std::string& email, const std::string& username, const std::string& password,
                               CheckCallback done) = 0;
  // Registration, last step: the insert of the stored form. An e-mail or name taken since
  // the first step gives AlreadyExistingEmailAddress or AlreadyExistingUsername.
  virtual void InsertAccount(const std::string& email, const std::string& username, const std::string& stored,
                             CheckCallback done) = 0;
};

} // namespace trix
