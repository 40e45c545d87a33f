#include "services/database/DatabaseService.h"

#include "services/database/SQLiteProvider.h"

namespace trix {

struct DatabaseService::State {
  std::unique_ptr<IDatabaseProvider> database;
  bool initialized = false;
  std::string file;
  bool faulty = false;
  std::function<void(bool, const std::string&)> healthLog;
};

DatabaseService::State& DatabaseService::Instance() {
  static State state;
  return state;
}

void DatabaseService::SetDatabaseFile(std::string path) {
  State& state = Instance();
  state.file = std::move(path);
  state.database.reset();
  state.initialized = false;
}

void DatabaseService::SetDatabase(std::unique_ptr<IDatabaseProvider> provider, bool initialized) {
  State& state = Instance();
  state.database = std::move(provider);
  state.initialized = initialized && state.database != nullptr;
}

IDatabaseProvider& DatabaseService::Provider() {
  State& state = Instance();
  if (!state.database) {
    state.database =
        state.file.empty() ? std::make_unique<SQLiteProvider>() : std::make_unique<SQLiteProvider>(state.file);
  }
  return *state.database;
}

IDatabaseProvider* DatabaseService::Database() {
  State& state = Instance();
  IDatabaseProvider& provider = Provider();
  if (!state.initialized) state.initialized = provider.InitializeDatabase();
  return state.initialized ? &provider : nullptr;
}

std::string DatabaseService::CheckWritable() {
  State& state = Instance();
  const std::string problem = Provider().CheckWritable();
  state.initialized = problem.empty();
  return problem;
}

std::string DatabaseService::Location() { return Provider().Location(); }

void DatabaseService::SetHealthLog(std::function<void(bool, const std::string&)> log) {
  Instance().healthLog = std::move(log);
}

void DatabaseService::ReportOutcome(bool faulted) {
  State& state = Instance();
  // A store that failed is set up again on its next use (a replaced file has no tables).
  if (faulted) state.initialized = false;
  if (faulted == state.faulty) return;
  state.faulty = faulted;
  if (!state.healthLog) return;
  const std::string where = Provider().Location();
  if (faulted) {
    const std::string reason = Provider().LastFault();
    state.healthLog(true, "The account database " + where +
                              " cannot be used: " + (reason.empty() ? std::string("it could not be opened") : reason));
  } else {
    state.healthLog(false, "The account database " + where + " works again");
  }
}

void DatabaseService::Register(const std::string& email, const std::string& username, const std::string& password,
                               IDatabaseProvider::NameCallback onSuccess,
                               IDatabaseProvider::RegistrationErrorCallback onError) {
  auto success = [onSuccess = std::move(onSuccess)](const std::string& name) {
    ReportOutcome(false);
    if (onSuccess) onSuccess(name);
  };
  auto error = [onError = std::move(onError)](RegistrationError e) {
    ReportOutcome(e == RegistrationError::DatabaseConnectionError);
    if (onError) onError(e);
  };
  if (IDatabaseProvider* database = Database())
    database->Register(email, username, password, std::move(success), std::move(error));
  else
    error(RegistrationError::DatabaseConnectionError);
}

void DatabaseService::Login(const std::string& username, const std::string& password,
                            IDatabaseProvider::NameCallback onSuccess, IDatabaseProvider::LoginErrorCallback onError) {
  auto success = [onSuccess = std::move(onSuccess)](const std::string& name) {
    ReportOutcome(false);
    if (onSuccess) onSuccess(name);
  };
  auto error = [onError = std::move(onError)](LoginError e) {
    ReportOutcome(e == LoginError::DatabaseConnectionError);
    if (onError) onError(e);
  };
  if (IDatabaseProvider* database = Database())
    database->Login(username, password, std::move(success), std::move(error));
  else
    error(LoginError::DatabaseConnectionError);
}

void DatabaseService::GetIntProperty(const std::string& username, const std::string& key,
                                     IDatabaseProvider::IntCallback onSuccess,
                                     IDatabaseProvider::MessageCallback onError) {
  auto success = [onSuccess = std::move(onSuccess)](int value) {
    ReportOutcome(false);
    if (onSuccess) onSuccess(value);
  };
  auto error = [onError = std::move(onError)](const std::string& message) {
    ReportOutcome(message == IDatabaseProvider::kDatabaseFaultMessage);
    if (onError) onError(message);
  };
  if (IDatabaseProvider* database = Database())
    database->GetIntProperty(username, key, std::move(success), std::move(error));
  else
    error(IDatabaseProvider::kDatabaseFaultMessage);
}

void DatabaseService::GetStringProperty(const std::string& username, const std::string& key,
                                        IDatabaseProvider::StringCallback onSuccess,
                                        IDatabaseProvider::MessageCallback onError) {
  auto success = [onSuccess = std::move(onSuccess)](const std::string& value) {
    ReportOutcome(false);
    if (onSuccess) onSuccess(value);
  };
  auto error = [onError = std::move(onError)](const std::string& message) {
    ReportOutcome(message == IDatabaseProvider::kDatabaseFaultMessage);
    if (onError) onError(message);
  };
  if (IDatabaseProvider* database = Database())
    database->GetStringProperty(username, key, std::move(success), std::move(error));
  else
    error(IDatabaseProvider::kDatabaseFaultMessage);
}

} // namespace trix
