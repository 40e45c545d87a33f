/*
 * Forwards account operations to the wrapped store and tells the observer how many seconds each
 * took. Calls that return their result directly are measured around the inner call. Calls that
 * answer through callbacks have those callbacks wrapped by Timed, which reads the clock when it
 * wraps and reports just before the original callback runs, so the caller's own handling is not
 * counted.
 */
#include "services/database/TimedDatabaseProvider.h"

namespace trix {

double TimedDatabaseProvider::Since(std::chrono::steady_clock::time_point start) const {
  // The result is in seconds with a fraction, so 250 milliseconds gives 0.25. The steady clock is
  // unaffected by changes to the system time.
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool TimedDatabaseProvider::InitializeDatabase() {
  const auto start = std::chrono::steady_clock::now();
  const bool ok = _inner->InitializeDatabase();
  // Reported for failure as well as success.
  if (_observer) _observer("initialize", Since(start));
  return ok;
}

std::optional<std::string> TimedDatabaseProvider::Probe() {
  const auto start = std::chrono::steady_clock::now();
  auto problem = _inner->Probe();
  if (_observer) _observer("probe", Since(start));
  return problem;
}

void TimedDatabaseProvider::Register(const std::string& email, const std::string& username, const std::string& password,
                                     NameCallback onSuccess, RegistrationErrorCallback onError) {
  // Both callbacks carry the same word, so successes and errors land in one series, and a store
  // that calls just one of them produces one report.
  _inner->Register(email, username, password, Timed("register", std::move(onSuccess)),
                   Timed("register", std::move(onError)));
}

void TimedDatabaseProvider::Login(const std::string& username, const std::string& password, NameCallback onSuccess,
                                  LoginErrorCallback onError) {
  _inner->Login(username, password, Timed("login", std::move(onSuccess)), Timed("login", std::move(onError)));
}

void TimedDatabaseProvider::GetIntProperty(const std::string& username, const std::string& key, IntCallback onSuccess,
                                           MessageCallback onError) {
  // Integer and string reads share one word, so the observer cannot tell them apart.
  _inner->GetIntProperty(username, key, Timed("read_property", std::move(onSuccess)),
                         Timed("read_property", std::move(onError)));
}

void TimedDatabaseProvider::GetStringProperty(const std::string& username, const std::string& key,
                                              StringCallback onSuccess, MessageCallback onError) {
  _inner->GetStringProperty(username, key, Timed("read_property", std::move(onSuccess)),
                            Timed("read_property", std::move(onError)));
}

std::optional<IDatabaseProvider::StoredPasswordWork> TimedDatabaseProvider::FindStoredPasswordWork(
    const std::string& username, const std::string& password) {
  auto offLoop = _inner->FindStoredPasswordWork(username, password);
  // Only the finish step is replaced. The clock starts here, so the time covers the wait until
  // finish is called. An empty result is passed on with nothing reported.
  if (offLoop) offLoop->finish = Timed("find_password", std::move(offLoop->finish));
  return offLoop;
}

void TimedDatabaseProvider::FindStoredPassword(const std::string& username, const std::string& password,
                                               StoredPasswordCallback done) {
  _inner->FindStoredPassword(username, password, Timed("find_password", std::move(done)));
}

void TimedDatabaseProvider::CheckNewAccount(const std::string& email, const std::string& username,
                                            const std::string& password, CheckCallback done) {
  _inner->CheckNewAccount(email, username, password, Timed("check_account", std::move(done)));
}

void TimedDatabaseProvider::InsertAccount(const std::string& email, const std::string& username,
                                          const std::string& stored, CheckCallback done) {
  // Timed apart from the check, so whatever the caller does between the two counts in neither.
  _inner->InsertAccount(email, username, stored, Timed("insert_account", std::move(done)));
}

} // namespace trix
