#pragma once
// The one entry point the server addons use for accounts and properties. It
// forwards to one back end, created and initialised on first use; the master checks
// it at start-up (CheckWritable) and refuses to run on a store it cannot write.
//
// The store's health as the operations meet it goes to the health log: the first
// fault with the store's location and the reason, once, and one line when it works
// again.

#include <functional>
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

  // Empty when the back end can be opened for writing, else why not.
  static std::string CheckWritable();
  // Where the back end keeps its data.
  static std::string Location();
  // Where the fault and recovery lines go (the master's log); error true for a fault.
  static void SetHealthLog(std::function<void(bool error, const std::string& line)> log);
  // An operation's outcome, for the health log: faulted true when the store failed it.
  static void ReportOutcome(bool faulted);

 private:
  struct State;
  static State& Instance();
  static IDatabaseProvider& Provider();
};

} // namespace trix
