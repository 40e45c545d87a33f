#pragma once
// Operator access to the account database: list accounts and their properties,
// set or remove a property. The servers only read properties; rows get there
// through this. Values are bound as parameters, never pasted into SQL.

#include <cstdint>
#include <string>
#include <vector>

namespace trix {

class AccountAdmin {
 public:
  enum class Kind { Int, Text };

  struct Account {
    std::int64_t id = 0;
    std::string username;
    std::string email;
  };
  struct PropertyRow {
    Kind kind = Kind::Int;
    std::string key;
    std::string value; // integers in decimal
  };

  // Opens an existing database file; Error() tells why when it fails.
  explicit AccountAdmin(std::string file);

  bool ListAccounts(std::vector<Account>& out);
  bool ListProperties(const std::string& username, std::vector<PropertyRow>& out);
  // Replaces every row of that key (reads take the first row, so one row is kept).
  bool SetIntProperty(const std::string& username, const std::string& key, std::int32_t value);
  bool SetTextProperty(const std::string& username, const std::string& key, const std::string& value);
  // removed: number of rows deleted (0 when the account has no such property).
  bool RemoveProperty(Kind kind, const std::string& username, const std::string& key, int& removed);

  const std::string& Error() const { return _error; }

 private:
  bool Check();
  bool FindUser(const std::string& username, std::int64_t& id);
  template <class Bind>
  bool Replace(Kind kind, const std::string& username, const std::string& key, Bind bindValue);

  std::string _file;
  std::string _error;
};

} // namespace trix
