#pragma once
// Helpers for the account database tests: a provider on a temporary file,
// what its callbacks reported, and direct row access for the fixture.

#include <optional>
#include <string>
#include <variant>

#include "services/database/SQLiteProvider.h"
#include "services/database/SqliteConnection.h"
#include "tests/services/TempFolder.h"

namespace trix::test {

// One operation's outcome; calls counts every callback that ran.
template <class Error>
struct Outcome {
  int calls = 0;
  std::optional<std::string> success;
  std::optional<Error> error;
};

inline Outcome<RegistrationError> RegisterOn(IDatabaseProvider& db, const std::string& email,
                                             const std::string& username, const std::string& password) {
  Outcome<RegistrationError> out;
  db.Register(
      email, username, password,
      [&](const std::string& name) {
        ++out.calls;
        out.success = name;
      },
      [&](RegistrationError e) {
        ++out.calls;
        out.error = e;
      });
  return out;
}

inline Outcome<LoginError> LoginOn(IDatabaseProvider& db, const std::string& username, const std::string& password) {
  Outcome<LoginError> out;
  db.Login(
      username, password,
      [&](const std::string& name) {
        ++out.calls;
        out.success = name;
      },
      [&](LoginError e) {
        ++out.calls;
        out.error = e;
      });
  return out;
}

// Property reads: success holds the value as text (ints in decimal), error the message.
inline Outcome<std::string> IntPropertyOn(IDatabaseProvider& db, const std::string& username, const std::string& key) {
  Outcome<std::string> out;
  db.GetIntProperty(
      username, key,
      [&](int v) {
        ++out.calls;
        out.success = std::to_string(v);
      },
      [&](const std::string& m) {
        ++out.calls;
        out.error = m;
      });
  return out;
}

inline Outcome<std::string> StringPropertyOn(IDatabaseProvider& db, const std::string& username,
                                             const std::string& key) {
  Outcome<std::string> out;
  db.GetStringProperty(
      username, key,
      [&](const std::string& v) {
        ++out.calls;
        out.success = v;
      },
      [&](const std::string& m) {
        ++out.calls;
        out.error = m;
      });
  return out;
}

// Puts a property row in place as an operator would (the system only reads them).
inline bool PutProperty(const std::string& file, const char* table, const std::string& username, const std::string& key,
                        const std::variant<long long, std::string>& value) {
  SqliteConnection c(file, SqliteConnection::Mode::OpenExisting);
  auto statement = c.Prepare(std::string("INSERT INTO ") + table +
                             " (user_id, key, value) SELECT id, @key, @value FROM User WHERE username = @username");
  statement.Bind("@key", key).Bind("@username", username);
  if (const auto* n = std::get_if<long long>(&value))
    statement.Bind("@value", static_cast<std::int64_t>(*n));
  else
    statement.Bind("@value", std::get<std::string>(value));
  return statement.Execute() && c.Changes() == 1;
}

} // namespace trix::test
