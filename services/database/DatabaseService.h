#pragma once
// The one entry point the server addons use for accounts and properties. It
// forwards to one back end, created and initialised on first use (so the file
// is created by the first request, not at start-up).

#include <memory>
#include <string>

#include "services/database/IDatabaseProvider.h"

namespace trix {

class DatabaseService {
 public:
  static void Register(const std::string& email, const std::string& username, const std::string& password,
                       IDatabaseProvider::NameCallback onSuccess, IDatabaseProvider::RegistrationErrorCallback onError);
  static void Login(const std::string& username, const std::string& password, IDatabaseProvider::NameCallback onSuccess,
                    IDatabaseProvider::LoginErrorCallback onError);
  static void GetIntProperty(const std::string& username, const std::string& key,
                             IDatabaseProvider::IntCallback onSuccess, IDatabaseProvider::MessageCallback onError);
  static void GetStringProperty(const std::string& username, const std::string& key,
                                IDatabaseProvider::StringCallback onSuccess,
                                IDatabaseProvider::MessageCallback onError);

  // Deployment setting: the database file of the default back end (empty: the
  // per-user folder). Drops the current back end, so it applies on next use.
  static void SetDatabaseFile(std::string path);
  // Installs another back end; it is initialised on next use unless it already is.
  static void SetDatabase(std::unique_ptr<IDatabaseProvider> provider, bool initialized = false);
  // The back end, set up if needed; null when it cannot be initialised. A
  // failed set-up is tried again on the next use, so a passing fault (a folder
  // not mounted yet) does not disable the accounts until a restart.
  static IDatabaseProvider* Database();

 private:
  struct State;
  static State& Instance();
};

} // namespace trix
