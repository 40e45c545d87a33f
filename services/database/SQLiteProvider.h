#pragma once
// The SQLite back end of the account database: one file, one connection per
// operation, statements with named parameters only.

#include <memory>
#include <string>

#include "services/database/IDatabaseProvider.h"

namespace trix {

class SQLiteProvider : public IDatabaseProvider {
 public:
  static constexpr const char* databaseName = "database";
  static constexpr const char* databaseExtension = ".s3db";

  // The per-user application-data folder: $XDG_CONFIG_HOME, or ~/.config when it is unset or empty.
  static std::string DefaultSysPath();
  // folder + "/" + databaseName + databaseExtension.
  static std::string FileIn(const std::string& folder);

  // The file defaults to the one in the per-user folder.
  SQLiteProvider();
  explicit SQLiteProvider(std::string filePath);
  ~SQLiteProvider() override;

  const std::string& FilePath() const { return _dbPath; }

  bool InitializeDatabase() override;
  void Register(const std::string& email, const std::string& username, const std::string& password,
                NameCallback onSuccess, RegistrationErrorCallback onError) override;
  void Login(const std::string& username, const std::string& password, NameCallback onSuccess,
             LoginErrorCallback onError) override;
  void GetIntProperty(const std::string& username, const std::string& key, IntCallback onSuccess,
                      MessageCallback onError) override;
  void GetStringProperty(const std::string& username, const std::string& key, StringCallback onSuccess,
                         MessageCallback onError) override;
  void FindStoredPassword(const std::string& username, const std::string& password,
                          StoredPasswordCallback done) override;
  void CheckNewAccount(const std::string& email, const std::string& username, const std::string& password,
                       CheckCallback done) override;
  void InsertAccount(const std::string& email, const std::string& username, const std::string& stored,
                     CheckCallback done) override;

  // The statements, exactly as issued.
  static const char* const kCreateUserTable;
  static const char* const kCreateIntPropertyTable;
  static const char* const kCreateStringPropertyTable;
  static const char* const kSelectUserByEmail;
  static const char* const kSelectUserByName;
  static const char* const kInsertUser;
  static const char* const kSelectIntProperty;
  static const char* const kSelectStringProperty;

 private:
  StoredPassword FindStoredPasswordNow(const std::string& username, const std::string& password);
  std::optional<RegistrationError> CheckNewAccountNow(const std::string& email, const std::string& username,
                                                      const std::string& password);
  std::optional<RegistrationError> InsertAccountNow(const std::string& email, const std::string& username,
                                                    const std::string& stored);

  std::string _dbPath;
  // Holds the write-ahead log's index open between operations (it runs no statement):
  // without it the last connection to close would checkpoint with fsyncs, and the next
  // to open would rebuild the index, on every operation.
  std::unique_ptr<class SqliteConnection> _logKeeper;
};

} // namespace trix
