#pragma once
// Wraps any account store and reports how long each of its operations took, so the
// latency of the database is measured the same way whatever the store.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services/database/IDatabaseProvider.h"

namespace trix {

class TimedDatabaseProvider final : public IDatabaseProvider {
 public:
  // operation: a fixed word ("login", "find_password", "check_account", "insert_account",
  // "register", "read_property", "initialize", "probe").
  using Observer = std::function<void(const char* operation, double seconds)>;

  TimedDatabaseProvider(std::unique_ptr<IDatabaseProvider> inner, Observer observer)
      : _inner(std::move(inner)), _observer(std::move(observer)) {}

  bool InitializeDatabase() override;
  void Register(const std::string& email, const std::string& username, const std::string& password,
                NameCallback onSuccess, RegistrationErrorCallback onError) override;
  void Login(const std::string& username, const std::string& password, NameCallback onSuccess,
             LoginErrorCallback onError) override;
  void GetIntProperty(const std::string& username, const std::string& key, IntCallback onSuccess,
                      MessageCallback onError) override;
  void GetStringProperty(const std::string& username, const std::string& key, StringCallback onSuccess,
                         MessageCallback onError) override;
  StoredPassword FindStoredPassword(const std::string& username, const std::string& password) override;
  std::optional<RegistrationError> CheckNewAccount(const std::string& email, const std::string& username,
                                                   const std::string& password) override;
  std::optional<RegistrationError> InsertAccount(const std::string& email, const std::string& username,
                                                 const std::string& stored) override;
  std::optional<std::string> Probe() override;

 private:
  template <class Fn>
  auto Timed(const char* operation, Fn&& fn);

  std::unique_ptr<IDatabaseProvider> _inner;
  Observer _observer;
};

} // namespace trix
