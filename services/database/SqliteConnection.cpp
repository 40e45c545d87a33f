/*
 * Opens an SQLite file and runs statements on it, turning failures into a flag on the statement
 * and a message on the connection. A caller prepares a statement, binds its values and steps
 * through it. The first failure clears the statement's flag, after which binds do nothing and
 * steps return Error, so one check at the end covers the whole chain. A statement keeps a plain
 * pointer to its connection, so the connection must outlive it.
 */
#include "services/database/SqliteConnection.h"

#include <sqlite3.h>

namespace trix {

namespace {
// Another process (the admin command) may hold the write lock briefly; wait a
// little instead of turning that into a failed login.
constexpr int kBusyTimeoutMs = 1000;
} // namespace

SqliteConnection::SqliteConnection(const std::string& path, Mode mode) {
  const int flags = SQLITE_OPEN_READWRITE | (mode == Mode::OpenOrCreate ? SQLITE_OPEN_CREATE : 0);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and that handle holds the
    // message, so the text is copied before the close. A null handle means it could not be
    // allocated; the text then comes from the code alone, and closing null does nothing.
    _lastError = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return;
  }
  _db = db;
  sqlite3_busy_timeout(_db, kBusyTimeoutMs);
  // In the write-ahead log (set up with the tables) a commit is a plain write: it survives
  // the process being killed, and costs no fsync on the server's loop (a power loss may
  // take the last commits, never the file's soundness). SQLite checkpoints as the log grows.
  sqlite3_exec(_db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
}

bool SqliteConnection::UseWriteAheadLog() {
  if (_db == nullptr) return false;
  if (sqlite3_exec(_db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  RecordError();
  return false;
}

SqliteConnection::~SqliteConnection() {
  // Statements are finalised by their own destructors before this runs.
  if (_db != nullptr) sqlite3_close(_db);
}

void SqliteConnection::RecordError() {
  if (_db != nullptr) _lastError = sqlite3_errmsg(_db);
}

SqliteStatement SqliteConnection::Prepare(std::string_view sql) { return SqliteStatement(*this, sql); }

bool SqliteConnection::Execute(std::string_view sql) { return Prepare(sql).Execute(); }

std::int64_t SqliteConnection::Changes() const { return _db != nullptr ? sqlite3_changes64(_db) : 0; }

SqliteStatement::SqliteStatement(SqliteConnection& connection, std::string_view sql) : _connection(&connection) {
  // The message from the failed open stays in LastError().
  if (connection._db == nullptr) {
    _ok = false;
    return;
  }
  // The length is passed, so the view need not end in a zero byte. Only the first statement in the
  // text is compiled. Text without a statement, such as a lone comment, gives SQLITE_OK and a null
  // handle, hence the second test.
  if (sqlite3_prepare_v2(connection._db, sql.data(), static_cast<int>(sql.size()), &_stmt, nullptr) != SQLITE_OK ||
      _stmt == nullptr) {
    Fail();
  }
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : _connection(other._connection), _stmt(other._stmt), _ok(other._ok) {
  // Leaves one owner, so the handle is finalised once; the moved-from statement is no longer Ok().
  other._stmt = nullptr;
}

SqliteStatement::~SqliteStatement() {
  if (_stmt != nullptr) sqlite3_finalize(_stmt);
}

void SqliteStatement::Fail() {
  _ok = false;
  _connection->RecordError();
}

int SqliteStatement::ParameterIndex(const char* name) {
  const int index = sqlite3_bind_parameter_index(_stmt, name);
  // SQLite numbers parameters from 1, so 0 means the name is absent. The message is written here
  // because the lookup itself sets no library error.
  if (index == 0) {
    _ok = false;
    _connection->_lastError = std::string("the statement has no parameter ") + name;
  }
  return index;
}

SqliteStatement& SqliteStatement::Bind(const char* name, std::string_view text) {
  if (!Ok()) return *this;
  const int index = ParameterIndex(name);
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before the
  // statement is stepped.
  if (index != 0 &&
      sqlite3_bind_text64(_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    Fail();
  }
  return *this;
}

SqliteStatement& SqliteStatement::Bind(const char* name, std::int32_t value) {
  if (!Ok()) return *this;
  const int index = ParameterIndex(name);
  if (index != 0 && sqlite3_bind_int(_stmt, index, value) != SQLITE_OK) Fail();
  return *this;
}

SqliteStatement& SqliteStatement::Bind(const char* name, std::int64_t value) {
  if (!Ok()) return *this;
  const int index = ParameterIndex(name);
  if (index != 0 && sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK) Fail();
  return *this;
}

SqliteStatement::Step SqliteStatement::Next() {
  if (!Ok()) return Step::Error;
  const int rc = sqlite3_step(_stmt);
  if (rc == SQLITE_ROW) return Step::Row;
  if (rc == SQLITE_DONE) return Step::Done;
  Fail();
  return Step::Error;
}

bool SqliteStatement::Execute() {
  Step step;
  // Rows are stepped over and dropped: a statement yielding one row goes Row, Done and returns
  // true.
  while ((step = Next()) == Step::Row) {
  }
  return step == Step::Done;
}

int SqliteStatement::ColumnIndex(std::string_view name) const {
  if (_stmt == nullptr) return -1;
  const int count = sqlite3_column_count(_stmt);
  for (int i = 0; i < count; ++i) {
    const char* column = sqlite3_column_name(_stmt, i);
    // The match is case-sensitive, and the first of two columns with the same name wins.
    if (column != nullptr && name == column) return i;
  }
  return -1;
}

int SqliteStatement::ColumnType(int index) const { return sqlite3_column_type(_stmt, index); }

std::string SqliteStatement::ColumnText(int index) const {
  // The text is fetched before its size because the fetch may convert the value and so change its
  // length. NULL becomes an empty string.
  const auto* text = sqlite3_column_text(_stmt, index);
  const int size = sqlite3_column_bytes(_stmt, index);
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                         : std::string();
}

std::int64_t SqliteStatement::ColumnInt64(int index) const { return sqlite3_column_int64(_stmt, index); }

double SqliteStatement::ColumnDouble(int index) const { return sqlite3_column_double(_stmt, index); }

} // namespace trix
