/*
 * Runs the operator commands against PostgreSQL and moves a SQLite account file into it. The
 * commands share one pattern: construct a connection, let Open check it and the tables, let
 * FindUser turn the name into an id on that same connection, then run the statement. ImportFrom
 * goes its own way, because it creates the tables that Open insists on, and does all its writing
 * in a single transaction. Failures leave their text in _error, which a later success does not
 * clear.
 */
#include "services/admin/PostgresAccountAdmin.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "services/database/PgConnection.h"
#include "services/database/PostgresProvider.h"
#include "services/database/SqliteConnection.h"

namespace trix {

namespace {

// The double quotes are part of the name: PostgreSQL folds unquoted identifiers to lower case, so
// IntProperty without them would look for intproperty.
const char* TableOf(PostgresAccountAdmin::Kind kind) {
  return kind == PostgresAccountAdmin::Kind::Int ? "\"IntProperty\"" : "\"StringProperty\"";
}

// A whole number as SQLite may hold one in an integer column (it also takes text).
std::optional<std::string> WholeNumber(const SqliteStatement& s, int column) {
  // Integers are taken as they are; other values must parse completely as decimal text. "42" gives
  // "42" and "007" gives "7", while "12x" and "3.5" stop before the end and give nullopt.
  if (s.ColumnType(column) == SQLITE_INTEGER) return std::to_string(s.ColumnInt64(column));
  const std::string text = s.ColumnText(column);
  // strtoll sets errno when the number is out of range but does not reset it on success, so an old
  // value would look like an overflow.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || errno != 0 || *end != '\0') return std::nullopt;
  return std::to_string(v);
}

// Returns -1 when the query gives no single row. ImportFrom relies on this: -1 is neither 0 nor a
// possible source count, so a failed count stops the import both before and after the copy.
long long CountOf(PgConnection& c, const char* table) {
  const PgResult r = c.Exec((std::string("SELECT count(*) FROM ") + table).c_str());
  return r.Rows() == 1 ? std::atoll(r.Text(0, 0).c_str()) : -1;
}

} // namespace

PostgresAccountAdmin::PostgresAccountAdmin(std::string url, std::string password)
    : _url(std::move(url)), _password(std::move(password)) {}

bool PostgresAccountAdmin::Open(PgConnection& c) {
  if (!c.IsOpen()) {
    _error = RedactedUrl(_url) + ": cannot be opened: " + c.LastError();
    return false;
  }
  // to_regclass gives NULL for a table that does not exist instead of raising an error, so a
  // missing table yields "f" here. The inner double quotes keep the capital letters of the names.
  const PgResult r = c.Exec(
      "SELECT to_regclass('\"User\"') IS NOT NULL AND to_regclass('\"IntProperty\"') IS NOT NULL AND "
      "to_regclass('\"StringProperty\"') IS NOT NULL");
  if (r.Rows() != 1 || r.Text(0, 0) != "t") {
    _error =
        RedactedUrl(_url) + ": holds no account tables yet; a master server pointed at it makes them when it starts";
    return false;
  }
  return true;
}

// The id stays text because it goes straight back to the server as a parameter. An unknown name is
// a successful query with no rows, so it is told apart from a failed query.
bool PostgresAccountAdmin::FindUser(PgConnection& c, const std::string& username, std::string& id) {
  const PgResult r = c.Exec("SELECT id FROM \"User\" WHERE username = $1", {username});
  if (!r.Ok()) {
    _error = RedactedUrl(_url) + ": " + c.LastError();
    return false;
  }
  if (r.Rows() == 0) {
    _error = "there is no account named \"" + username + "\" (names are case-sensitive)";
    return false;
  }
  id = r.Text(0, 0);
  return true;
}

bool PostgresAccountAdmin::ListAccounts(std::vector<Account>& out) {
  PgConnection c(_url, _password);
  if (!Open(c)) return false;
  const PgResult r = c.Exec("SELECT id, username, email FROM \"User\" ORDER BY id");
  if (!r.Ok()) {
    _error = RedactedUrl(_url) + ": " + c.LastError();
    return false;
  }
  // Appends to out without clearing it. The whole result has been checked by now, so a failed
  // query adds nothing.
  for (int i = 0; i < r.Rows(); ++i) out.push_back({std::atoll(r.Text(i, 0).c_str()), r.Text(i, 1), r.Text(i, 2)});
  return true;
}

bool PostgresAccountAdmin::ListProperties(const std::string& username, std::vector<PropertyRow>& out) {
  PgConnection c(_url, _password);
  std::string id;
  if (!Open(c) || !FindUser(c, username, id)) return false;
  for (Kind kind : {Kind::Int, Kind::Text}) {
    const PgResult r = c.Exec(
        (std::string("SELECT key, value FROM ") + TableOf(kind) + " WHERE user_id = $1 ORDER BY id").c_str(), {id});
    if (!r.Ok()) {
      _error = RedactedUrl(_url) + ": " + c.LastError();
      return false;
    }
    for (int i = 0; i < r.Rows(); ++i) out.push_back({kind, r.Text(i, 0), r.Text(i, 1)});
  }
  return true;
}

// value is text for both kinds; SetIntProperty formats its number first, so -5 is sent as "-5".
bool PostgresAccountAdmin::Replace(Kind kind, const std::string& username, const std::string& key,
                                   const std::string& value) {
  PgConnection c(_url, _password);
  std::string id;
  if (!Open(c) || !FindUser(c, username, id)) return false;
  const std::string table = TableOf(kind);
  // One transaction, so a reader never sees the key missing or doubled.
  if (!c.Command("BEGIN") ||
      !c.Command(("DELETE FROM " + table + " WHERE user_id = $1 AND key = $2").c_str(), {id, key}) ||
      !c.Command(("INSERT INTO " + table + " (user_id, key, value) VALUES ($1, $2, $3)").c_str(), {id, key, value}) ||
      !c.Command("COMMIT")) {
    _error = RedactedUrl(_url) + ": " + c.LastError();
    return false;
  }
  return true;
}

bool PostgresAccountAdmin::SetIntProperty(const std::string& username, const std::string& key, std::int32_t value) {
  return Replace(Kind::Int, username, key, std::to_string(value));
}

bool PostgresAccountAdmin::SetTextProperty(const std::string& username, const std::string& key,
                                           const std::string& value) {
  return Replace(Kind::Text, username, key, value);
}

bool PostgresAccountAdmin::RemoveProperty(Kind kind, const std::string& username, const std::string& key,
                                          int& removed) {
  removed = 0;
  PgConnection c(_url, _password);
  std::string id;
  if (!Open(c) || !FindUser(c, username, id)) return false;
  // RETURNING gives one result row for each deleted row, so Rows() is the number removed: 2 for a
  // key stored twice, 0 for an absent one.
  const PgResult r =
      c.Exec((std::string("DELETE FROM ") + TableOf(kind) + " WHERE user_id = $1 AND key = $2 RETURNING id").c_str(),
             {id, key});
  if (!r.Ok()) {
    _error = RedactedUrl(_url) + ": " + c.LastError();
    return false;
  }
  removed = r.Rows();
  return true;
}

// Checks the source file, opens both databases, then creates tables, copies, moves the id
// sequences on and compares counts before committing. copied is filled before that comparison, so
// its numbers mean something only when the call returns true.
bool PostgresAccountAdmin::ImportFrom(const std::string& sqliteFile, Counts& copied) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(sqliteFile, ec)) {
    _error = "there is no account database at " + sqliteFile;
    return false;
  }
  SqliteConnection from(sqliteFile, SqliteConnection::Mode::OpenExisting);
  if (!from.IsOpen()) {
    _error = sqliteFile + ": cannot be opened: " + from.LastError();
    return false;
  }
  PgConnection to(_url, _password);
  // Open is not used here, since it would refuse a database whose tables are still to be made.
  if (!to.IsOpen()) {
    _error = RedactedUrl(_url) + ": cannot be opened: " + to.LastError();
    return false;
  }
  // Once BEGIN has been sent, failures leave through here. The message is built by the caller
  // before the ROLLBACK runs, so it still describes the original fault. PostgreSQL also rolls back
  // table creation, so tables made by this attempt disappear too.
  auto fail = [&](const std::string& why) {
    _error = why;
    to.Command("ROLLBACK");
    return false;
  };
  auto pgFault = [&] { return fail(RedactedUrl(_url) + ": " + to.LastError()); };
  // The tables must exist before the emptiness test, because counting a missing table gives -1 and
  // would be refused as not empty.
  if (!to.Command("BEGIN") || !to.Command(PostgresProvider::kSchemaLock) ||
      !to.Command(PostgresProvider::kCreateUserTable) || !to.Command(PostgresProvider::kCreateIntPropertyTable) ||
      !to.Command(PostgresProvider::kCreateStringPropertyTable))
    return pgFault();
  if (CountOf(to, "\"User\"") != 0 || CountOf(to, "\"IntProperty\"") != 0 || CountOf(to, "\"StringProperty\"") != 0)
    return fail(RedactedUrl(_url) + ": already holds accounts or properties; migrate only into an empty database");

  Counts source;
  {
    // Accounts go in before the properties that refer to them by user_id. The password column is
    // carried over exactly as stored.
    auto users = from.Prepare("SELECT id, username, email, password FROM User ORDER BY id");
    SqliteStatement::Step step;
    while ((step = users.Next()) == SqliteStatement::Step::Row) {
      if (!to.Command(
              "INSERT INTO \"User\" (id, username, email, password) VALUES ($1, $2, $3, $4)",
              {std::to_string(users.ColumnInt64(0)), users.ColumnText(1), users.ColumnText(2), users.ColumnText(3)}))
        return pgFault();
      ++source.accounts;
    }
    // The loop also ends on a read error; without this test a partly read table would pass for a
    // complete one, as the source count covers only the rows that were read.
    if (step == SqliteStatement::Step::Error) return fail(sqliteFile + ": " + from.LastError());
  }
  for (Kind kind : {Kind::Int, Kind::Text}) {
    const bool integer = kind == Kind::Int;
    auto rows = from.Prepare(std::string("SELECT id, user_id, key, value FROM ") +
                             (integer ? "IntProperty" : "StringProperty") + " ORDER BY id");
    const std::string insert =
        std::string("INSERT INTO ") + TableOf(kind) + " (id, user_id, key, value) VALUES ($1, $2, $3, $4)";
    SqliteStatement::Step step;
    while ((step = rows.Next()) == SqliteStatement::Step::Row) {
      // Only integer properties are checked, as SQLite may hold text in an integer column. One bad
      // value abandons the whole import, and the message names its row id.
      std::optional<std::string> value = integer ? WholeNumber(rows, 3) : std::optional(rows.ColumnText(3));
      if (!value)
        return fail(sqliteFile + ": IntProperty row " + std::to_string(rows.ColumnInt64(0)) +
                    " holds a value that is not a whole number; fix or remove it first");
      if (!to.Command(insert.c_str(), {std::to_string(rows.ColumnInt64(0)), std::to_string(rows.ColumnInt64(1)),
                                       rows.ColumnText(2), *value}))
        return pgFault();
      ++(integer ? source.intProperties : source.textProperties);
    }
    if (step == SqliteStatement::Step::Error) return fail(sqliteFile + ": " + from.LastError());
  }
  // New accounts continue after the copied ids.
  for (const char* table : {"User", "IntProperty", "StringProperty"}) {
    // The rows were inserted with explicit ids, which does not advance the sequences. The false
    // argument makes the next id exactly the given number: 8 when the highest is 7, and 1 for an
    // empty table, where max is NULL and coalesce supplies 0.
    const std::string sql = std::string("SELECT setval(pg_get_serial_sequence('\"") + table +
                            "\"', 'id'), coalesce(max(id), 0) + 1, false) FROM \"" + table + "\"";
    if (!to.Command(sql.c_str())) return pgFault();
  }
  // These counts run inside the open transaction, which sees its own uncommitted rows.
  copied.accounts = CountOf(to, "\"User\"");
  copied.intProperties = CountOf(to, "\"IntProperty\"");
  copied.textProperties = CountOf(to, "\"StringProperty\"");
  if (copied.accounts != source.accounts || copied.intProperties != source.intProperties ||
      copied.textProperties != source.textProperties)
    return fail("the counts read back differ from the file's; nothing was committed");
  if (!to.Command("COMMIT")) return pgFault();
  return true;
}

} // namespace trix
