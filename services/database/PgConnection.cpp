/*
 * Wraps libpq so that connections and results are released by their owners and failures are read
 * as values. A PgConnection opens in its constructor; Exec binds the parameters, runs the
 * statement and returns a PgResult that owns the answer, and it records the message of a failure
 * for LastError. The free functions prepare what the constructor takes: they recognise and check
 * the URL, hide its user part for messages, and read the password from a file.
 */
#include "services/database/PgConnection.h"

#include <libpq-fe.h>

#include <fstream>
#include <utility>

namespace trix {

namespace {

// Makes a message fit one log line: trailing line ends and spaces go, inner line ends become
// spaces, and null gives an empty text.
std::string OneLine(const char* text) {
  std::string line = text != nullptr ? text : "";
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

} // namespace

// The source is left null, so its destructor clears nothing and the result is freed once.
PgResult::PgResult(PgResult&& other) noexcept : _result(std::exchange(other._result, nullptr)) {}

PgResult& PgResult::operator=(PgResult&& other) noexcept {
  if (this != &other) {
    if (_result != nullptr) PQclear(_result);
    _result = std::exchange(other._result, nullptr);
  }
  return *this;
}

PgResult::~PgResult() {
  if (_result != nullptr) PQclear(_result);
}

bool PgResult::Ok() const {
  if (_result == nullptr) return false;
  // A statement without rows ends in COMMAND_OK, a query in TUPLES_OK even when it found no row.
  const ExecStatusType status = PQresultStatus(_result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

int PgResult::Rows() const { return Ok() ? PQntuples(_result) : 0; }

bool PgResult::IsNull(int row, int column) const { return PQgetisnull(_result, row, column) != 0; }

// The length comes from libpq rather than from a scan for the end. A NULL field also reads as an
// empty text here, so IsNull must tell the two apart.
std::string PgResult::Text(int row, int column) const {
  const char* value = PQgetvalue(_result, row, column);
  return std::string(value, static_cast<std::size_t>(PQgetlength(_result, row, column)));
}

std::string PgResult::SqlState() const {
  if (_result == nullptr || Ok()) return {};
  const char* state = PQresultErrorField(_result, PG_DIAG_SQLSTATE);
  return state != nullptr ? state : "";
}

std::string PgResult::Message() const {
  return _result != nullptr ? OneLine(PQresultErrorMessage(_result)) : "no result";
}

PgConnection::PgConnection(const std::string& url, const std::string& password) {
  // Earlier keywords are defaults the URL may override; the password comes last so the
  // file or environment wins. The timeouts bound how long a worker waits on a host that
  // has gone away instead of answering.
  std::vector<const char*> keys = {"connect_timeout",  "keepalives_idle",  "keepalives_interval", "keepalives_count",
                                   "tcp_user_timeout", "application_name", "client_encoding",     "dbname"};
  std::vector<const char*> values = {"5", "5", "2", "3", "10000", "trix-master", "UTF8", url.c_str()};
  if (!password.empty()) {
    keys.push_back("password");
    values.push_back(password.c_str());
  }
  // libpq reads both arrays up to a null keyword, so they must stay the same length.
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // The final 1 lets libpq expand the URL given as dbname; with 0 it would be taken as a plain
  // database name.
  _conn = PQconnectdbParams(keys.data(), values.data(), 1);
  if (_conn == nullptr)
    _error = "out of memory";
  else if (PQstatus(_conn) != CONNECTION_OK)
    _error = OneLine(PQerrorMessage(_conn));
}

PgConnection::~PgConnection() {
  if (_conn != nullptr) PQfinish(_conn);
}

bool PgConnection::IsOpen() const { return _conn != nullptr && PQstatus(_conn) == CONNECTION_OK; }

// Also true when no connection object exists, the case PQstatus need not be asked about.
bool PgConnection::IsBroken() const { return _conn == nullptr || PQstatus(_conn) == CONNECTION_BAD; }

std::string PgConnection::LastError() const { return _error; }

PgResult PgConnection::Exec(const char* sql, const std::vector<std::optional<std::string>>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  // These pointers borrow from params, which outlives the blocking call below. An empty string is
  // sent as an empty text, only an absent value as NULL.
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  // With no type list the server infers the parameter types; the last 0 asks for the results as
  // text, which is what Text() reads.
  PgResult result(
      PQexecParams(_conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
  // With a lost link the connection holds the message, as there may be no result at all. A later
  // success leaves the old message in place, so LastError() means something only after a failure.
  if (!result.Ok()) _error = IsBroken() ? OneLine(PQerrorMessage(_conn)) : result.Message();
  return result;
}

bool PgConnection::Command(const char* sql, const std::vector<std::optional<std::string>>& params) {
  return Exec(sql, params).Ok();
}

bool IsPostgresUrl(std::string_view url) {
  return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

std::string CheckPostgresUrl(const std::string& url) {
  if (!IsPostgresUrl(url)) return "\"" + RedactedUrl(url) + "\" is not a postgresql:// URL";
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(url.c_str(), &message);
  if (options == nullptr) {
    std::string why = OneLine(message);
    PQfreemem(message);
    // libpq's message may quote the URL, password and all.
    return "the database URL cannot be read (" +
           std::string(why.find("://") == std::string::npos ? why : "bad syntax") + ")";
  }
  bool hasPassword = false;
  for (PQconninfoOption* o = options; o->keyword != nullptr; ++o)
    if (std::string_view(o->keyword) == "password" && o->val != nullptr && *o->val != '\0') hasPassword = true;
  PQconninfoFree(options);
  if (hasPassword)
    return "the database URL holds a password; leave it out and put it in the file named by "
           "databasePasswordFile, or in PGPASSWORD or PGPASSFILE";
  return {};
}

std::string RedactedUrl(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const std::size_t start = scheme + 3;
  const std::size_t end = url.find_first_of("/?", start);
  const std::size_t at = url.rfind('@', end == std::string::npos ? std::string::npos : end);
  if (at == std::string::npos || at < start) return url;
  return url.substr(0, start) + url.substr(at + 1);
}

std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read (the database password file)";
    return std::nullopt;
  }
  std::string line;
  // Only this line counts: if it is blank the file is refused, even with text further down.
  std::getline(in, line);
  const auto first = line.find_first_not_of(" \t\r");
  const auto last = line.find_last_not_of(" \t\r");
  if (first == std::string::npos) {
    error = path + ": is empty (the database password file holds the password on its first line)";
    return std::nullopt;
  }
  // Spaces inside the password stay; only the ends are cut, including the \r of a file with
  // Windows line ends.
  return line.substr(first, last - first + 1);
}

} // namespace trix
