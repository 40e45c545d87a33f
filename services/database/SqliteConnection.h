#pragma once
// Thin RAII wrappers over the SQLite C API: a connection that closes itself and
// statements with parameters bound by name and columns read by name. Every
// failure is reported as a false/absent result with the library's message kept
// in LastError(); nothing throws.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace trix {

class SqliteConnection;

class SqliteStatement {
 public:
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&&) = delete;
  SqliteStatement(const SqliteStatement&) = delete;
  ~SqliteStatement();

  bool Ok() const { return _stmt != nullptr && _ok; }

  // Parameter names include their prefix, e.g. "@username".
  SqliteStatement& Bind(const char* name, std::string_view text);
  SqliteStatement& Bind(const char* name, std::int32_t value);
  SqliteStatement& Bind(const char* name, std::int64_t value);

  enum class Step { Row, Done, Error };
  Step Next();
  // Runs a statement that returns no rows; true when it completed.
  bool Execute();

  // Column of the current row by name; -1 when the result has no such column.
  int ColumnIndex(std::string_view name) const;
  int ColumnType(int index) const; // SQLITE_INTEGER, SQLITE_TEXT, ...
  std::string ColumnText(int index) const;
  std::int64_t ColumnInt64(int index) const;
  double ColumnDouble(int index) const;

 private:
  friend class SqliteConnection;
  SqliteStatement(SqliteConnection& connection, std::string_view sql);
  void Fail();
  int ParameterIndex(const char* name);

  SqliteConnection* _connection;
  sqlite3_stmt* _stmt = nullptr;
  bool _ok = true;
};

class SqliteConnection {
 public:
  enum class Mode { OpenOrCreate, OpenExisting };
  // Opens the file (creating it in OpenOrCreate mode); check IsOpen().
  explicit SqliteConnection(const std::string& path, Mode mode = Mode::OpenOrCreate);
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  ~SqliteConnection();

  bool IsOpen() const { return _db != nullptr; }
  SqliteStatement Prepare(std::string_view sql);
  // Runs one statement without parameters or rows.
  bool Execute(std::string_view sql);
  // Switches the file to the write-ahead log (kept in the file); false when it cannot.
  bool UseWriteAheadLog();
  std::int64_t Changes() const;

  const std::string& LastError() const { return _lastError; }

 private:
  friend class SqliteStatement;
  void RecordError();

  sqlite3* _db = nullptr;
  std::string _lastError;
};

} // namespace trix
