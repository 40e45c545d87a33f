#pragma once
// Thin RAII wrappers over libpq: a connection opened from a postgresql:// URL, and
// results of statements whose values are always bound as parameters ($1, $2 ...),
// never written into the SQL. Failures are results with the server's message and
// SQLSTATE; nothing throws.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace trix {

class PgResult {
 public:
  explicit PgResult(pg_result* result) : _result(result) {}
  PgResult(PgResult&& other) noexcept;
  PgResult& operator=(PgResult&& other) noexcept;
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;
  ~PgResult();

  // The statement completed (with or without rows).
  bool Ok() const;
  int Rows() const;
  bool IsNull(int row, int column) const;
  std::string Text(int row, int column) const;
  // The five-character SQLSTATE of a failure ("23505" a unique violation); empty on success.
  std::string SqlState() const;
  std::string Message() const;

 private:
  pg_result* _result = nullptr;
};

class PgConnection {
 public:
  static constexpr const char* kUniqueViolation = "23505";

  // url: a postgresql:// URL without a password; password: from a file or the
  // environment (empty: libpq's own PGPASSWORD and password file apply).
  PgConnection(const std::string& url, const std::string& password);
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;
  ~PgConnection();

  bool IsOpen() const;
  // The link to the server is gone (a failed statement then says nothing about the data).
  bool IsBroken() const;
  // The server's last message, one line.
  std::string LastError() const;

  // Runs sql with params bound as text values ($1 is params[0]); an absent value is NULL.
  PgResult Exec(const char* sql, const std::vector<std::optional<std::string>>& params = {});
  // Exec for statements without rows; false (LastError set) when it failed.
  bool Command(const char* sql, const std::vector<std::optional<std::string>>& params = {});

 private:
  pg_conn* _conn = nullptr;
  std::string _error;
};

// True for postgresql:// and postgres:// URLs (the ones that select this store).
bool IsPostgresUrl(std::string_view url);
// Empty when url can be used; else what is wrong with it, for the operator. A URL that
// carries a password is refused: passwords come from a file or the environment.
std::string CheckPostgresUrl(const std::string& url);
// url with any user information after the scheme left out, safe for a log line.
std::string RedactedUrl(const std::string& url);
// The first line of a password file (surrounding white space removed); absent and error
// set when it cannot be read.
std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& error);

} // namespace trix
