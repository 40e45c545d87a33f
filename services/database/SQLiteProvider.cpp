/*
 * Keeps accounts and their properties in one SQLite file and answers each request inside the call.
 * InitializeDatabase creates the folder and the tables and tries to switch the file to a
 * write-ahead log; after that each request opens its own connection to the same path. Registration
 * checks the fields and look-ups, derives the stored password form and inserts it, while login
 * looks the form up and compares it. Both exist as one call and as separate steps built on the
 * same private helpers, so the answers agree. Faults of the store are logged here and reported to
 * the caller as database errors.
 */
#include "services/database/SQLiteProvider.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/core/Debug.h"
#include "net/roles/StringUtils.h"
#include "services/crypto/CryptoUtils.h"
#include "services/database/SqliteConnection.h"

#include <pwd.h>
#include <unistd.h>

namespace trix {

// The UNIQUE columns have the last word when two registrations race: both may pass the look-ups,
// but only one insert can succeed.
const char* const SQLiteProvider::kCreateUserTable =
    "CREATE TABLE IF NOT EXISTS User (\r\n"
    "                        id INTEGER PRIMARY KEY,\r\n"
    "                        username TEXT NOT NULL UNIQUE,\r\n"
    "                        email TEXT NOT NULL UNIQUE,\r\n"
    "                        password TEXT NOT NULL\r\n"
    "                    )";
const char* const SQLiteProvider::kCreateIntPropertyTable =
    "CREATE TABLE IF NOT EXISTS IntProperty (\r\n"
    "                        id INTEGER PRIMARY KEY,\r\n"
    "                        user_id INTEGER NOT NULL,\r\n"
    "                        key TEXT NOT NULL,\r\n"
    "                        value INTEGER NOT NULL,\r\n"
    "                        FOREIGN KEY(user_id) REFERENCES User(id)\r\n"
    "                    )";
// Differs from IntProperty only in the type of value, which lets ReadProperty serve both tables.
const char* const SQLiteProvider::kCreateStringPropertyTable =
    "CREATE TABLE IF NOT EXISTS StringProperty (\r\n"
    "                        id INTEGER PRIMARY KEY,\r\n"
    "                        user_id INTEGER NOT NULL,\r\n"
    "                        key TEXT NOT NULL,\r\n"
    "                        value TEXT NOT NULL,\r\n"
    "                        FOREIGN KEY(user_id) REFERENCES User(id)\r\n"
    "                    )";
// The order of the columns behind the * does not matter, since the readers find them by name
// through ColumnIndex.
const char* const SQLiteProvider::kSelectUserByEmail = "SELECT * from User WHERE email = @email";
const char* const SQLiteProvider::kSelectUserByName = "SELECT * from User WHERE username = @username";
// The id is left out, so SQLite assigns it as the integer primary key.
const char* const SQLiteProvider::kInsertUser =
    "INSERT INTO User (username, email, password) VALUES (@username, @email, @password)";
const char* const SQLiteProvider::kSelectIntProperty =
    "SELECT * from IntProperty WHERE user_id = @user_id AND key = @key";
const char* const SQLiteProvider::kSelectStringProperty =
    "SELECT * from StringProperty WHERE user_id = @user_id AND key = @key";

namespace {

// Null, empty or white space only: the fields a request must fill.
bool IsBlank(const std::string& text) { return Corvane::StringUtils::IsNullOrWhitespace(std::string_view(text)); }

// Library messages name tables and constraints, never bound values, so they
// are safe to log; passwords and hashes never reach a log line.
void LogFault(const char* operation, const std::string& detail) {
  engine::Debug::LogError(std::string("Account database: ") + operation + " failed: " + detail);
}

// The first row of the look-up by name.
struct UserRow {
  // Read ok first: false means the look-up itself failed. With ok true, found tells a missing
  // account from an existing one.
  bool found = false;
  bool ok = true;
  std::int64_t id = 0;
  std::string password;
};

// Finds at most one account, as username is unique. On a failed step the caller takes the reason
// from the same connection's LastError(), so the connection must outlive the call.
UserRow FindUserByName(SqliteConnection& connection, const std::string& username, bool wantPassword) {
  UserRow row;
  SqliteStatement statement = connection.Prepare(SQLiteProvider::kSelectUserByName);
  statement.Bind("@username", username);
  const auto step = statement.Next();
  if (step == SqliteStatement::Step::Error) {
    row.ok = false;
    return row;
  }
  if (step == SqliteStatement::Step::Done) return row;
  row.found = true;
  const int idColumn = statement.ColumnIndex("id");
  const int passwordColumn = statement.ColumnIndex("password");
  // A table without the needed columns counts as a fault, not as a missing account. The password
  // column is demanded only when the caller wants it.
  if (idColumn < 0 || (wantPassword && passwordColumn < 0)) {
    row.ok = false;
    return row;
  }
  row.id = statement.ColumnInt64(idColumn);
  if (wantPassword) row.password = statement.ColumnText(passwordColumn);
  return row;
}

// The stored value as a 32-bit integer, as a strict numeric conversion would
// give it; absent when it does not fit or is not a number.
std::optional<int> ToInt32(const SqliteStatement& statement, int column) {
  // SQLite types each value rather than the column, so a column declared INTEGER may still hold a
  // real number or text.
  switch (statement.ColumnType(column)) {
    case SQLITE_INTEGER: {
      const std::int64_t v = statement.ColumnInt64(column);
      // Tested while still 64 bits wide: 2147483648 is refused here, where a cast first would have
      // changed its value.
      if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
      return static_cast<int>(v);
    }
    case SQLITE_FLOAT: {
      // Rounds to a whole number before the range test, in the default mode with halves going to
      // the even side: 2.5 gives 2 and 3.5 gives 4. So 2147483647.4 still fits, while 2147483647.5
      // becomes 2147483648 and is refused.
      const double v = std::nearbyint(statement.ColumnDouble(column));
      if (!std::isfinite(v) || v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
      return static_cast<int>(v);
    }
    case SQLITE_TEXT: {
      const std::string text = statement.ColumnText(column);
      if (text.empty()) return std::nullopt;
      // strtoll sets errno on overflow but does not clear it on success, so an old value would
      // look like a failure.
      errno = 0;
      char* end = nullptr;
      const long long v = std::strtoll(text.c_str(), &end, 10);
      while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
      // Digits must run to the end apart from trailing blanks: "42 " gives 42, while "42x" stops
      // at the x and is refused. "99999999999" fits a long long but fails the range test.
      if (errno != 0 || end == text.c_str() || *end != '\0' || v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
      return static_cast<int>(v);
    }
    // NULL and blobs have no integer reading.
    default:
      return std::nullopt;
  }
}

// Shared path of both property reads: find the account, then the row for its id and key, then hand
// that row to onValue. onValue must report success itself and return true, or report nothing and
// return false, in which case the fault is reported here. That keeps it to one callback per
// request. The success callback runs while the statement and connection still exist.
template <class OnValue>
void ReadProperty(const std::string& path, const char* operation, const char* sql, const std::string& username,
                  const std::string& key, const IDatabaseProvider::MessageCallback& onError, OnValue onValue) {
  // Logs the detail but gives the client only the general message. It returns nothing, so the
  // exits below can end with return fault(...).
  auto fault = [&](const std::string& detail) {
    LogFault(operation, detail);
    if (onError) onError(IDatabaseProvider::kDatabaseFaultMessage);
  };
  SqliteConnection connection(path);
  if (!connection.IsOpen()) return fault(connection.LastError());
  // The false leaves the stored password unread, as a property read needs only the id.
  const UserRow user = FindUserByName(connection, username, false);
  if (!user.ok) return fault(connection.LastError());
  if (!user.found) {
    if (onError) onError(IDatabaseProvider::kNoSuchUserMessage);
    return;
  }
  // Cut to 32 bits, a wide id would name another account and read its values.
  if (user.id < std::numeric_limits<std::int32_t>::min() || user.id > std::numeric_limits<std::int32_t>::max())
    return fault("the account id does not fit 32 bits");
  SqliteStatement statement = connection.Prepare(sql);
  // The range test above makes this cast exact.
  statement.Bind("@user_id", static_cast<std::int32_t>(user.id)).Bind("@key", key);
  const auto step = statement.Next();
  if (step == SqliteStatement::Step::Error) return fault(connection.LastError());
  // The account exists but has no such key, which is an ordinary answer and is therefore not
  // logged.
  if (step == SqliteStatement::Step::Done) {
    if (onError) onError(IDatabaseProvider::kNoSuchPropertyMessage);
    return;
  }
  const int valueColumn = statement.ColumnIndex("value");
  if (valueColumn < 0) return fault("the property table has no value column");
  if (!onValue(statement, valueColumn)) fault("the stored value is not a 32-bit integer");
}

} // namespace

// Picks the per-user folder: XDG_CONFIG_HOME as it stands, else the home folder plus "/.config",
// so HOME=/home/u gives /home/u/.config. A variable that is set but empty counts as unset.
std::string SQLiteProvider::DefaultSysPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config != '\0') return config;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    // Without HOME the system's user entry gives the folder; if that is missing too, the result is
    // "/.config".
    const passwd* entry = getpwuid(getuid());
    home = entry != nullptr ? entry->pw_dir : "";
  }
  return std::string(home) + "/.config";
}

std::string SQLiteProvider::FileIn(const std::string& folder) {
  return folder + "/" + databaseName + databaseExtension;
}

SQLiteProvider::SQLiteProvider() : SQLiteProvider(FileIn(DefaultSysPath())) {}

// Only stores the path. The file is not touched until InitializeDatabase or a request opens it.
SQLiteProvider::SQLiteProvider(std::string filePath) : _dbPath(std::move(filePath)) {}

SQLiteProvider::~SQLiteProvider() = default;

// Returns false only when the file cannot be opened or a table cannot be created. It may be called
// again after a failure, since each step accepts what an earlier try left behind.
bool SQLiteProvider::InitializeDatabase() {
  // A fresh host may not have the folder yet.
  const std::filesystem::path folder = std::filesystem::path(_dbPath).parent_path();
  // A bare file name has no parent folder, so there is nothing to create.
  if (!folder.empty()) {
    // An error here needs no report of its own: if the folder is really unusable, opening the file
    // below fails and is logged.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
  }
  {
    // The enclosing block ends this connection before the lasting one below is opened.
    SqliteConnection connection(_dbPath);
    if (!connection.IsOpen()) {
      LogFault("opening", connection.LastError());
      return false;
    }
    for (const char* sql : {kCreateUserTable, kCreateIntPropertyTable, kCreateStringPropertyTable}) {
      if (!connection.Execute(sql)) {
        LogFault("creating the tables", connection.LastError());
        return false;
      }
    }
    // Registrations then commit without an fsync each (see SqliteConnection); a file that
    // cannot switch (a read-only folder for the log) keeps working as it is.
    if (!connection.UseWriteAheadLog()) {
      LogFault("switching to the write-ahead log", connection.LastError());
      // Still a success, but _logKeeper is not opened, as there is no write-ahead log to keep.
      return true;
    }
  }
  // SQLite folds the log into the database and removes it when the last connection closes.
  // Requests open and close their own connections, so without this lasting one that work could
  // fall on each of them. A repeated set-up keeps the connection it already has.
  if (!_logKeeper) {
    auto keeper = std::make_unique<SqliteConnection>(_dbPath, SqliteConnection::Mode::OpenExisting);
    // A keeper that fails to open is dropped and the set-up still succeeds, since requests do not
    // use it.
    if (keeper->IsOpen()) _logKeeper = std::move(keeper);
  }
  return true;
}

// Returns the first reason to refuse the account, or nothing when it may be created. The order
// decides which error is seen: if both the e-mail and the name are taken, the e-mail is reported.
std::optional<RegistrationError> SQLiteProvider::CheckNewAccountNow(const std::string& email,
                                                                    const std::string& username,
                                                                    const std::string& password) {
  // The fields are tested before the file is opened, so an incomplete request costs no database
  // access.
  if (IsBlank(email)) return RegistrationError::MissingEmailAddress;
  if (IsBlank(username)) return RegistrationError::MissingUsername;
  if (IsBlank(password)) return RegistrationError::MissingPassword;

  auto fault = [&](const std::string& detail) {
    LogFault("registration", detail);
    return RegistrationError::DatabaseConnectionError;
  };
  SqliteConnection connection(_dbPath);
  if (!connection.IsOpen()) return fault(connection.LastError());
  {
    // The block ends this statement before the next one is prepared on the same connection.
    SqliteStatement byEmail = connection.Prepare(kSelectUserByEmail);
    byEmail.Bind("@email", email);
    const auto step = byEmail.Next();
    if (step == SqliteStatement::Step::Error) return fault(connection.LastError());
    // A row means the address is in use; Done means it is free and the checks go on.
    if (step == SqliteStatement::Step::Row) return RegistrationError::AlreadyExistingEmailAddress;
  }
  {
    SqliteStatement byName = connection.Prepare(kSelectUserByName);
    byName.Bind("@username", username);
    const auto step = byName.Next();
    if (step == SqliteStatement::Step::Error) return fault(connection.LastError());
    if (step == SqliteStatement::Step::Row) return RegistrationError::AlreadyExistingUsername;
  }
  // This holds only for the moment of the look-ups. Another registration may still come first,
  // which InsertAccountNow handles.
  return std::nullopt;
}

// Writes stored exactly as given, so the caller must pass the derived form and never the plain
// password.
std::optional<RegistrationError> SQLiteProvider::InsertAccountNow(const std::string& email, const std::string& username,
                                                                  const std::string& stored) {
  {
    // The block closes this connection before the look-ups after a failed insert open their own.
    SqliteConnection connection(_dbPath);
    if (!connection.IsOpen()) {
      LogFault("registration", connection.LastError());
      return RegistrationError::DatabaseConnectionError;
    }
    SqliteStatement insert = connection.Prepare(kInsertUser);
    insert.Bind("@username", username).Bind("@email", email).Bind("@password", stored);
    if (insert.Execute()) return std::nullopt;
  }
  // Hashing left a window: another registration may have taken the e-mail or name.
  // The look-ups tell which; a fault stays a fault.
  const std::optional<RegistrationError> taken = CheckNewAccountNow(email, username, "-");
  // The "-" only gets past the blank test for the password; it is not stored. If nothing is
  // returned, both the e-mail and the name are free, so the insert failed for another reason and
  // is reported as a fault below.
  if (taken) return taken;
  LogFault("registration", "the account could not be inserted");
  return RegistrationError::DatabaseConnectionError;
}

// Runs all steps inside the call, so the caller waits for the password derivation too.
// CheckNewAccount and InsertAccount are the same steps with the derivation left to the caller.
void SQLiteProvider::Register(const std::string& email, const std::string& username, const std::string& password,
                              NameCallback onSuccess, RegistrationErrorCallback onError) {
  auto fail = [&](RegistrationError error) {
    if (onError) onError(error);
  };
  if (const auto refused = CheckNewAccountNow(email, username, password)) return fail(*refused);
  // Derived only after the checks pass, so a refused request does not pay for the hashing.
  const std::optional<std::string> stored = CryptoUtils::GenerateCombinedSaltAndHash(password);
  if (!stored) {
    LogFault("registration", "the secure random source failed");
    return fail(RegistrationError::DatabaseConnectionError);
  }
  if (const auto refused = InsertAccountNow(email, username, *stored)) return fail(*refused);
  if (onSuccess) onSuccess(username);
}

// Fetches the stored form without judging the password, which is tested only for being blank. The
// result carries either an error or the stored form, and callers must look at error first.
IDatabaseProvider::StoredPassword SQLiteProvider::FindStoredPasswordNow(const std::string& username,
                                                                        const std::string& password) {
  StoredPassword result;
  if (IsBlank(username)) {
    result.error = LoginError::MissingUsername;
    return result;
  }
  if (IsBlank(password)) {
    result.error = LoginError::MissingPassword;
    return result;
  }
  SqliteConnection connection(_dbPath);
  UserRow user;
  if (connection.IsOpen()) user = FindUserByName(connection, username, true);
  // A fresh UserRow has ok set to true, so a connection that never opened needs its own test;
  // otherwise it would be reported as an unknown user.
  if (!connection.IsOpen() || !user.ok) {
    LogFault("login", connection.LastError());
    result.error = LoginError::DatabaseConnectionError;
  } else if (!user.found) {
    result.error = LoginError::NonexistingUser;
  } else {
    result.stored = std::move(user.password);
  }
  return result;
}

// Looks up the stored form and compares it within the call. An account that exists but does not
// match gives InvalidCredentials.
void SQLiteProvider::Login(const std::string& username, const std::string& password, NameCallback onSuccess,
                           LoginErrorCallback onError) {
  auto fail = [&](LoginError error) {
    if (onError) onError(error);
  };
  const StoredPassword found = FindStoredPasswordNow(username, password);
  if (found.error) return fail(*found.error);
  switch (CryptoUtils::ComparePassword(password, found.stored)) {
    case CryptoUtils::PasswordCheck::Equal:
      if (onSuccess) onSuccess(username);
      return;
    case CryptoUtils::PasswordCheck::NotEqual:
      return fail(LoginError::InvalidCredentials);
    // The comparison could not be made at all, so this is reported as a fault of the store and not
    // as a wrong password.
    case CryptoUtils::PasswordCheck::Unreadable:
      LogFault("login", "the stored password of the account is not in the stored form");
      return fail(LoginError::DatabaseConnectionError);
  }
}

// Answers before it returns. The caller then does the comparison itself, on another thread if it
// likes. Unlike the optional callbacks of Login, done is called untested and must be set.
void SQLiteProvider::FindStoredPassword(const std::string& username, const std::string& password,
                                        StoredPasswordCallback done) {
  done(FindStoredPasswordNow(username, password));
}

// Also answers inside the call, and done must be set. An empty answer allows the caller to go on
// to the derivation and then to InsertAccount.
void SQLiteProvider::CheckNewAccount(const std::string& email, const std::string& username, const std::string& password,
                                     CheckCallback done) {
  done(CheckNewAccountNow(email, username, password));
}

// Expects the result of the derivation in stored. A name or e-mail taken in the meantime comes
// back as its own error, through the second look-up in InsertAccountNow.
void SQLiteProvider::InsertAccount(const std::string& email, const std::string& username, const std::string& stored,
                                   CheckCallback done) {
  done(InsertAccountNow(email, username, stored));
}

// Supplies ReadProperty with the table's query and the conversion to 32 bits.
void SQLiteProvider::GetIntProperty(const std::string& username, const std::string& key, IntCallback onSuccess,
                                    MessageCallback onError) {
  ReadProperty(_dbPath, "reading an integer property", kSelectIntProperty, username, key, onError,
               [&](const SqliteStatement& row, int column) {
                 const std::optional<int> value = ToInt32(row, column);
                 // Nothing has been reported yet at this point, so ReadProperty can send the fault
                 // as the only answer.
                 if (!value) return false;
                 if (onSuccess) onSuccess(*value);
                 return true;
               });
}

// Takes the same path as GetIntProperty but with no conversion that could refuse the value, so its
// row handler returns true in every case.
void SQLiteProvider::GetStringProperty(const std::string& username, const std::string& key, StringCallback onSuccess,
                                       MessageCallback onError) {
  ReadProperty(_dbPath, "reading a text property", kSelectStringProperty, username, key, onError,
               [&](const SqliteStatement& row, int column) {
                 if (onSuccess) onSuccess(row.ColumnText(column));
                 return true;
               });
}

} // namespace trix
