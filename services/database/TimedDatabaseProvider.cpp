#include "services/database/TimedDatabaseProvider.h"

#include <chrono>
#include <type_traits>

namespace trix {

template <class Fn>
auto TimedDatabaseProvider::Timed(const char* operation, Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  const auto report = [&] {
    if (_observer) _observer(operation, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  };
  if constexpr (std::is_void_v<decltype(fn())>) {
    fn();
    report();
  } else {
    auto result = fn();
    report();
    return result;
  }
}

bool TimedDatabaseProvider::InitializeDatabase() {
  return Timed("initialize", [&] { return _inner->InitializeDatabase(); });
}

void TimedDatabaseProvider::Register(const std::string& email, const std::string& username,
                                     const std::string& password, NameCallback onSuccess,
                                     RegistrationErrorCallback onError) {
  Timed("register", [&] { _inner->Register(email, username, password, std::move(onSuccess), std::move(onError)); });
}

void TimedDatabaseProvider::Login(const std::string& username, const std::string& password, NameCallback onSuccess,
                                  LoginErrorCallback onError) {
  Timed("login", [&] { _inner->Login(username, password, std::move(onSuccess), std::move(onError)); });
}

void TimedDatabaseProvider::GetIntProperty(const std::string& username, const std::string& key,
                                           IntCallback onSuccess, MessageCallback onError) {
  Timed("read_property", [&] { _inner->GetIntProperty(username, key, std::move(onSuccess), std::move(onError)); });
}

void TimedDatabaseProvider::GetStringProperty(const std::string& username, const std::string& key,
                                              StringCallback onSuccess, MessageCallback onError) {
  Timed("read_property", [&] { _inner->GetStringProperty(username, key, std::move(onSuccess), std::move(onError)); });
}

IDatabaseProvider::StoredPassword TimedDatabaseProvider::FindStoredPassword(const std::string& username,
                                                                            const std::string& password) {
  return Timed("find_password", [&] { return _inner->FindStoredPassword(username, password); });
}

std::optional<RegistrationError> TimedDatabaseProvider::CheckNewAccount(const std::string& email,
                                                                        const std::string& username,
                                                                        const std::string& password) {
  return Timed("check_account", [&] { return _inner->CheckNewAccount(email, username, password); });
}

std::optional<RegistrationError> TimedDatabaseProvider::InsertAccount(const std::string& email,
                                                                      const std::string& username,
                                                                      const std::string& stored) {
  return Timed("insert_account", [&] { return _inner->InsertAccount(email, username, stored); });
}

std::optional<std::string> TimedDatabaseProvider::Probe() {
  return Timed("probe", [&] { return _inner->Probe(); });
}

} // namespace trix
