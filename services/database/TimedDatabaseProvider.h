#pragma once
// Wraps any account store and reports how long each of its operations took, from the
// call to its answer (inside the call for a local file, at a later poll for a database
// server), so the latency of the database is measured the same way whatever the store.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services/database/IDatabaseProvider.h"

namespace trix {

class TimedDatabaseProvider final : public IDatabaseProvider {
 public:
  // operation: a fixed word ("initialize", "register", "login", "read_property",
  // "find_password", "check_account", "insert_account", "probe").
  using Observer = std::function<void(const char* operation, double seconds)>;

  TimedDatabaseProvider(std::unique_ptr<IDatabaseProvider> inner, Observer observer)
      : _inner(std::move(inner)), _observer(std::move(observer)) {}

  bool InitializeDatabase() override;
  std::string Location() const override { return _inner->Location(); }
  std::string LastFault() const override { return _inner->LastFault(); }
  std::string CheckWritable() override { return _inner->CheckWritable(); }
  void Register(const std::string& email, const std::string& username, const std::string& password,
                NameCallback onSuccess, RegistrationErrorCallback onError) override;
  void Login(const std::string& username, const std::string& password, NameCallback onSuccess,
             LoginErrorCallback onError) override;
  void GetIntProperty(const std::string& username, const std::string& key, IntCallback onSuccess,
                      MessageCallback onError) override;
  void GetStringProperty(const std::string& username, const std::string& key, StringCallback onSuccess,
                         MessageCallback onError) override;
  void FindStoredPassword(const std::string& username, const std::string& password,
                          StoredPasswordCallback done) override;
  // Timed from the call to the finish on the loop, as FindStoredPassword is.
  std::optional<StoredPasswordWork> FindStoredPasswordWork(const std::string& username,
                                                           const std::string& password) override;
  void CheckNewAccount(const std::string& email, const std::string& username, const std::string& password,
                       CheckCallback done) override;
  void InsertAccount(const std::string& email, const std::string& username, const std::string& stored,
                     CheckCallback done) override;
  std::optional<std::string> Probe() override;

 private:
  // The callback, reporting the time since now before it runs.
  template <class... Args>
  std::function<void(Args...)> Timed(const char* operation, std::function<void(Args...)> callback) {
    const auto start = std::chrono::steady_clock::now();
    return [observer = _observer, operation, start, callback = std::move(callback)](Args... args) {
      if (observer)
        observer(operation, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (callback) callback(std::forward<Args>(args)...);
    };
  }
  double Since(std::chrono::steady_clock::time_point start) const;

  std::unique_ptr<IDatabaseProvider> _inner;
  Observer _observer;
};

} // namespace trix
