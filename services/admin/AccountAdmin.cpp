/*
 * Reads and edits accounts and their properties directly in the master server's SQLite file. An
 * operation first runs Check, then, when it concerns one account, FindUser to turn the name into
 * an id, and then opens a connection of its own for the real statement. No connection is kept
 * between calls; the object holds just the file path and the last error text. That text is not
 * cleared on success, so read Error() only after a call has returned false.
 */
#include "services/admin/AccountAdmin.h"

#include <filesystem>

#include "services/database/SqliteConnection.h"

namespace trix {

namespace {

const char* TableOf(AccountAdmin::Kind kind) {
  return kind == AccountAdmin::Kind::Int ? "IntProperty" : "StringProperty";
}

// Table names are unique in sqlite_master, so a count of 3 means that all three tables exist; with
// one missing the count is 2 and the file is refused.
bool HasTables(SqliteConnection& c) {
  auto s = c.Prepare(
      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('User', 'IntProperty', "
      "'StringProperty')");
  return s.Next() == SqliteStatement::Step::Row && s.ColumnInt64(0) == 3;
}

} // namespace

AccountAdmin::AccountAdmin(std::string file) : _file(std::move(file)) {}

bool AccountAdmin::Check() {
  std::error_code ec;
  // The error_code overload reports a missing or unreadable path as false instead of throwing, so
  // the operator gets the message below.
  if (!std::filesystem::is_regular_file(_file, ec)) {
    _error = "there is no account database at " + _file +
             "; the master server creates it at its first registration, login or property request";
    return false;
  }
  SqliteConnection c(_file, SqliteConnection::Mode::OpenExisting);
  if (!c.IsOpen()) {
    _error = _file + ": cannot be opened: " + c.LastError();
    return false;
  }
  if (!HasTables(c)) {
    _error = _file + ": is not an account database (it lacks the User, IntProperty or StringProperty table)";
    return false;
  }
  return true;
}

// Expects Check to have passed. id is written only when a row is found; Done without a row means
// an unknown name, while Error is a database fault, and the two get different messages.
bool AccountAdmin::FindUser(const std::string& username, std::int64_t& id) {
  SqliteConnection c(_file, SqliteConnection::Mode::OpenExisting);
  auto s = c.Prepare("SELECT id FROM User WHERE username = @username");
  s.Bind("@username", username);
  const auto step = s.Next();
  if (step == SqliteStatement::Step::Row) {
    id = s.ColumnInt64(0);
    return true;
  }
  _error = step == SqliteStatement::Step::Error
               ? _file + ": " + c.LastError()
               : "there is no account named \"" + username + "\" (names are case-sensitive)";
  return false;
}

// Rows are appended, so out keeps whatever it held before, and after a failure partway it may hold
// part of the list.
bool AccountAdmin::ListAccounts(std::vector<Account>& out) {
  if (!Check()) return false;
  SqliteConnection c(_file, SqliteConnection::Mode::OpenExisting);
  auto s = c.Prepare("SELECT id, username, email FROM User ORDER BY id");
  SqliteStatement::Step step;
  while ((step = s.Next()) == SqliteStatement::Step::Row)
    out.push_back({s.ColumnInt64(0), s.ColumnText(1), s.ColumnText(2)});
  if (step == SqliteStatement::Step::Error) _error = _file + ": " + c.LastError();
  return step == SqliteStatement::Step::Done;
}

bool AccountAdmin::ListProperties(const std::string& username, std::vector<PropertyRow>& out) {
  std::int64_t id = 0;
  if (!Check() || !FindUser(username, id)) return false;
  SqliteConnection c(_file, SqliteConnection::Mode::OpenExisting);
  // Integer rows come first, then text rows, each group in id order. Both values are read as text,
  // so an integer 42 arrives as "42".
  for (Kind kind : {Kind::Int, Kind::Text}) {
    auto s =
        c.Prepare(std::string("SELECT key, value FROM ") + TableOf(kind) + " WHERE user_id = @user_id ORDER BY id");
    s.Bind("@user_id", id);
    SqliteStatement::Step step;
    while ((step = s.Next()) == SqliteStatement::Step::Row) out.push_back({kind, s.ColumnText(0), s.ColumnText(1)});
    if (step == SqliteStatement::Step::Error) {
      _error = _file + ": " + c.LastError();
      return false;
    }
  }
  return true;
}

// Deletes all rows of the key and inserts one, so a key stored three times ends up stored once.
// bindValue fills in @value alone, which lets both value types share this code. The template is
// defined here rather than in the header, so it can be used only from this source file.
template <class Bind>
bool AccountAdmin::Replace(Kind kind, const std::string& username, const std::string& key, Bind bindValue) {
  std::int64_t id = 0;
  if (!Check() || !FindUser(username, id)) return false;
  // BEGIN IMMEDIATE takes SQLite's write lock at once, so a competing writer makes the call fail
  // here, before anything has been deleted.
  SqliteConnection c(_file, SqliteConnection::Mode::OpenExisting);
  // One transaction, so a reader never sees the key missing or doubled.
  if (!c.Execute("BEGIN IMMEDIATE")) {
    _error = _file + ": " + c.LastError();
    return false;
  }
  auto remove = c.Prepare(std::string("DELETE FROM ") + TableOf(kind) + " WHERE user_id = @user_id AND key = @key");
  remove.Bind("@user_id", id).Bind("@key", key);
  auto insert =
      c.Prepare(std::string("INSERT INTO ") + TableOf(kind) + " (user_id, key, value) VALUES (@user_id, @key, @value)");
  insert.Bind("@user_id", id).Bind("@key", key);
  bindValue(insert);
  // The delete must run before the insert, or it would remove the new row as well. The chain stops
  // at the first failure, so COMMIT is reached only after both have succeeded.
  if (!remove.Execute() || !insert.Execute() || !c.Execute("COMMIT")) {
    // Take the message before the ROLLBACK, since a further statement on the connection may
    // replace it.
    _error = _file + ": " + c.LastError();
    c.Execute("ROLLBACK");
    return false;
  }
  return true;
}

bool AccountAdmin::SetIntProperty(const std::string& username, const std::string& key, std::int32_t value) {
  return Replace(Kind::Int, username, key, [&](SqliteStatement& s) { s.Bind("@value", value); });
}

bool AccountAdmin::SetTextProperty(const std::string& username, const std::string& key, const std::string& value) {
  return Replace(Kind::Text, username, key, [&](SqliteStatement& s) { s.Bind("@value", value); });
}

bool AccountAdmin::RemoveProperty(Kind kind, const std::string& username, const std::string& key, int& removed) {
  std::int64_t id = 0;
  // Set before the checks, so a failed call also reports 0.
  removed = 0;
  if (!Check() || !FindUser(username, id)) return false;
  SqliteConnection c(_file, SqliteConnection::Mode::OpenExisting);
  auto s = c.Prepare(std::string("DELETE FROM ") + TableOf(kind) + " WHERE user_id = @user_id AND key = @key");
  s.Bind("@user_id", id).Bind("@key", key);
  if (!s.Execute()) {
    _error = _file + ": " + c.LastError();
    return false;
  }
  removed = static_cast<int>(c.Changes());
  return true;
}

} // namespace trix
