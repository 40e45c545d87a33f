#pragma once
// Operator access to an account database in PostgreSQL: the same commands as on the
// SQLite file, and the move of a SQLite file's accounts and properties into an empty
// PostgreSQL database. Values are bound as parameters, never pasted into SQL.

#include <cstdint>
#include <string>
#include <vector>

#include "services/admin/AccountAdmin.h"

namespace trix {

class PgConnection;

class PostgresAccountAdmin {
 public:
  using Kind = AccountAdmin::Kind;
  using Account = AccountAdmin::Account;
  using PropertyRow = AccountAdmin::PropertyRow;

  // url without a password; password from a file or the environment (empty: libpq's own).
  PostgresAccountAdmin(std::string url, std::string password);

  bool ListAccounts(std::vector<Account>& out);
  bool ListProperties(const std::string& username, std::vector<PropertyRow>& out);
  bool SetIntProperty(const std::string& username, const std::string& key, std::int32_t value);
  bool SetTextProperty(const std::string& username, const std::string& key, const std::string& value);
  bool RemoveProperty(Kind kind, const std::string& username, const std::string& key, int& removed);

  struct Counts {
    long long accounts = 0;
    long long intProperties = 0;
    long long textProperties = 0;
  };
  // Copies every account and property of the SQLite file, ids kept, into this database,
  // which must hold none yet (its tables are made if missing). One transaction: the
  // copy is committed only when the counts read back equal the file's.
  bool ImportFrom(const std::string& sqliteFile, Counts& copied);

  const std::string& Error() const { return _error; }

 private:
  bool Open(PgConnection& c);
  bool FindUser(PgConnection& c, const std::string& username, std::string& id);
  bool Replace(Kind kind, const std::string& username, const std::string& key, const std::string& value);

  std::string _url;
  std::string _password;
  std::string _error;
};

} // namespace trix
