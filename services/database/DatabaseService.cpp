/*
 * Keeps one process-wide back end and forwards account and property requests to it. Each request
 * asks Database() for the provider, which is created and initialised there when needed, and hands
 * its callbacks on. When no usable back end comes back, the request answers through its own error
 * callback instead. The two setters change the same shared state, so they take effect with the
 * next request.
 */
#include "services/database/DatabaseService.h"

#include "services/database/SQLiteProvider.h"

namespace trix {

struct DatabaseService::State {
  std::unique_ptr<IDatabaseProvider> database;
  bool initialized = false;
  std::string file;
};

DatabaseService::State& DatabaseService::Instance() {
  // Built on the first call, so no static initialisation order matters.
  static State state;
  return state;
}

// Destroys the current provider, so a pointer obtained earlier from Database() must not be used
// after this call.
void DatabaseService::SetDatabaseFile(std::string path) {
  State& state = Instance();
  state.file = std::move(path);
  state.database.reset();
  state.initialized = false;
}

void DatabaseService::SetDatabase(std::unique_ptr<IDatabaseProvider> provider, bool initialized) {
  State& state = Instance();
  state.database = std::move(provider);
  // A null provider is never marked initialised; otherwise Database() would create the default one
  // and skip its InitializeDatabase.
  state.initialized = initialized && state.database != nullptr;
}

IDatabaseProvider* DatabaseService::Database() {
  State& state = Instance();
  if (!state.database) {
    state.database =
        state.file.empty() ? std::make_unique<SQLiteProvider>() : std::make_unique<SQLiteProvider>(state.file);
  }
  // After a failure the provider object is kept and only the flag stays false, so the next call
  // runs InitializeDatabase on the same object.
  if (!state.initialized) state.initialized = state.database->InitializeDatabase();
  return state.initialized ? state.database.get() : nullptr;
}

void DatabaseService::Register(const std::string& email, const std::string& username, const std::string& password,
                               IDatabaseProvider::NameCallback onSuccess,
                               IDatabaseProvider::RegistrationErrorCallback onError) {
  // The callbacks are moved only in the branch that has a provider, so onError is still whole in
  // the other one.
  if (IDatabaseProvider* database = Database())
    database->Register(email, username, password, std::move(onSuccess), std::move(onError));
  else if (onError)
    onError(RegistrationError::DatabaseConnectionError);
}

void DatabaseService::Login(const std::string& username, const std::string& password,
                            IDatabaseProvider::NameCallback onSuccess, IDatabaseProvider::LoginErrorCallback onError) {
  if (IDatabaseProvider* database = Database())
    database->Login(username, password, std::move(onSuccess), std::move(onError));
  else if (onError)
    onError(LoginError::DatabaseConnectionError);
}

void DatabaseService::GetIntProperty(const std::string& username, const std::string& key,
                                     IDatabaseProvider::IntCallback onSuccess,
                                     IDatabaseProvider::MessageCallback onError) {
  if (IDatabaseProvider* database = Database())
    database->GetIntProperty(username, key, std::move(onSuccess), std::move(onError));
  else if (onError)
    onError(IDatabaseProvider::kDatabaseFaultMessage);
}

void DatabaseService::GetStringProperty(const std::string& username, const std::string& key,
                                        IDatabaseProvider::StringCallback onSuccess,
                                        IDatabaseProvider::MessageCallback onError) {
  if (IDatabaseProvider* database = Database())
    database->GetStringProperty(username, key, std::move(onSuccess), std::move(onError));
  else if (onError)
    onError(IDatabaseProvider::kDatabaseFaultMessage);
}

} // namespace trix
