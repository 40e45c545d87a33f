// The account database: schema, statements per operation on one connection, registration and
// login outcomes, stored passwords, SQL-looking input, faults, and where the file lives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "services/crypto/CryptoUtils.h"
#include "services/database/DatabaseService.h"
#include "services/database/SQLiteProvider.h"
#include "tests/services/DatabaseTestSupport.h"
#include "tests/services/SqlTrace.h"

namespace trix {
namespace {

using test::IntPropertyOn;
using test::LoginOn;
using test::PutProperty;
using test::RegisterOn;
using test::StringPropertyOn;

const char* kUserTable =
    "CREATE TABLE User (\r\n"
    "                        id INTEGER PRIMARY KEY,\r\n"
    "                        username TEXT NOT NULL UNIQUE,\r\n"
    "                        email TEXT NOT NULL UNIQUE,\r\n"
    "                        password TEXT NOT NULL\r\n"
    "                    )";
const char* kIntTable =
    "CREATE TABLE IntProperty (\r\n"
    "                        id INTEGER PRIMARY KEY,\r\n"
    "                        user_id INTEGER NOT NULL,\r\n"
    "                        key TEXT NOT NULL,\r\n"
    "                        value INTEGER NOT NULL,\r\n"
    "                        FOREIGN KEY(user_id) REFERENCES User(id)\r\n"
    "                    )";
const char* kStringTable =
    "CREATE TABLE StringProperty (\r\n"
    "                        id INTEGER PRIMARY KEY,\r\n"
    "                        user_id INTEGER NOT NULL,\r\n"
    "                        key TEXT NOT NULL,\r\n"
    "                        value TEXT NOT NULL,\r\n"
    "                        FOREIGN KEY(user_id) REFERENCES User(id)\r\n"
    "                    )";

const char* kByEmail = "SELECT * from User WHERE email = @email";
const char* kByName = "SELECT * from User WHERE username = @username";
const char* kInsert = "INSERT INTO User (username, email, password) VALUES (@username, @email, @password)";
const char* kIntRead = "SELECT * from IntProperty WHERE user_id = @user_id AND key = @key";
const char* kStringRead = "SELECT * from StringProperty WHERE user_id = @user_id AND key = @key";

// Every object of the file as SQLite keeps it.
std::vector<std::pair<std::string, std::string>> Schema(const std::string& file) {
  std::vector<std::pair<std::string, std::string>> out;
  SqliteConnection c(file, SqliteConnection::Mode::OpenExisting);
  auto s = c.Prepare("SELECT name, coalesce(sql, '') FROM sqlite_master ORDER BY rowid");
  while (s.Next() == SqliteStatement::Step::Row) out.emplace_back(s.ColumnText(0), s.ColumnText(1));
  return out;
}

class AccountDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.Path().empty());
    ASSERT_TRUE(db.InitializeDatabase());
  }

  test::TempFolder folder;
  std::string file = folder.File("database.s3db");
  SQLiteProvider db{file};
};

TEST_F(AccountDatabaseTest, SchemaIsStoredExactlyAndCreatingAgainChangesNothing) {
  using Rows = std::vector<std::pair<std::string, std::string>>;
  const Rows expected = {{"User", kUserTable},
                         {"sqlite_autoindex_User_1", ""},
                         {"sqlite_autoindex_User_2", ""},
                         {"IntProperty", kIntTable},
                         {"StringProperty", kStringTable}};
  EXPECT_EQ(Schema(file), expected);
  ASSERT_EQ(RegisterOn(db, "a@x", "ann", "pw").success, "ann");
  ASSERT_TRUE(db.InitializeDatabase());
  EXPECT_EQ(Schema(file), expected);
  EXPECT_EQ(LoginOn(db, "ann", "pw").success, "ann") << "the account survives a second set-up";
}

// The statements each operation issues, on how many connections, in which order. A
// registration's insert comes after the password is hashed, so it has a connection of
// its own: no connection stays open while a worker hashes.
TEST_F(AccountDatabaseTest, EachOperationIssuesItsStatementsOnOneConnection) {
  ASSERT_TRUE(RegisterOn(db, "b@x", "bob", "pw").success);
  ASSERT_TRUE(PutProperty(file, "IntProperty", "bob", "coins", 5));
  ASSERT_TRUE(PutProperty(file, "StringProperty", "bob", "title", "sir"));

  using Events = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void()> run;
    Events events;
  };
  const std::vector<Case> cases = {
      {"set-up",
       [&] { db.InitializeDatabase(); },
       {"open", SQLiteProvider::kCreateUserTable, SQLiteProvider::kCreateIntPropertyTable,
        SQLiteProvider::kCreateStringPropertyTable, "close"}},
      {"registration",
       [&] { RegisterOn(db, "a@x", "ann", "pw"); },
       {"open", kByEmail, kByName, "close", "open", kInsert, "close"}},
      {"e-mail taken", [&] { RegisterOn(db, "b@x", "bob2", "pw"); }, {"open", kByEmail, "close"}},
      {"name taken", [&] { RegisterOn(db, "c@x", "bob", "pw"); }, {"open", kByEmail, kByName, "close"}},
      {"blank name", [&] { RegisterOn(db, "d@x", "   ", "pw"); }, {}},
      {"login", [&] { LoginOn(db, "bob", "pw"); }, {"open", kByName, "close"}},
      {"blank login", [&] { LoginOn(db, "bob", " "); }, {}},
      {"int read", [&] { IntPropertyOn(db, "bob", "coins"); }, {"open", kByName, kIntRead, "close"}},
      {"text read", [&] { StringPropertyOn(db, "bob", "title"); }, {"open", kByName, kStringRead, "close"}},
      {"read, no user", [&] { IntPropertyOn(db, "nobody", "coins"); }, {"open", kByName, "close"}},
  };
  for (const auto& c : cases) {
    test::SqlTrace trace;
    c.run();
    EXPECT_EQ(trace.events, c.events) << c.what;
  }
  EXPECT_EQ(std::string(SQLiteProvider::kCreateUserTable).substr(0, 34), "CREATE TABLE IF NOT EXISTS User (\r");
}

TEST_F(AccountDatabaseTest, RegistrationChecksInOrder) {
  ASSERT_EQ(RegisterOn(db, "taken@x", "taken", "pw").success, "taken");
  struct Case {
    const char* email;
    const char* username;
    const char* password;
    std::optional<RegistrationError> error;
  };
  const Case cases[] = {
      {"", "", "", RegistrationError::MissingEmailAddress},
      {" \t", "u", "p", RegistrationError::MissingEmailAddress},
      {"e@x", "   ", "", RegistrationError::MissingUsername},
      {"e@x", "u", "\xC2\xA0", RegistrationError::MissingPassword},
      {"taken@x", "taken", "pw", RegistrationError::AlreadyExistingEmailAddress}, // e-mail is looked up first
      {"taken@x", "other", "pw", RegistrationError::AlreadyExistingEmailAddress},
      {"new@x", "taken", "pw", RegistrationError::AlreadyExistingUsername},
      {"Taken@x", "Taken", "pw", std::nullopt}, // byte-wise comparison: another account
  };
  for (const auto& c : cases) {
    const auto out = RegisterOn(db, c.email, c.username, c.password);
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.error, c.error) << c.email << " / " << c.username;
    if (!c.error) {
      EXPECT_EQ(out.success, c.username);
    }
  }
}

TEST_F(AccountDatabaseTest, LoginOutcomes) {
  ASSERT_TRUE(RegisterOn(db, "d@x", "Dana", "Secret 1").success);
  struct Case {
    const char* username;
    const char* password;
    std::optional<LoginError> error;
  };
  const Case cases[] = {
      {"", "", LoginError::MissingUsername},
      {"  ", "Secret 1", LoginError::MissingUsername},
      {"Dana", "\t", LoginError::MissingPassword},
      {"dana", "Secret 1", LoginError::NonexistingUser},
      {"Dana", "secret 1", LoginError::InvalidCredentials},
      {"Dana", "Secret 1 ", LoginError::InvalidCredentials},
      {"Dana", "Secret 1", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto out = LoginOn(db, c.username, c.password);
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.error, c.error) << c.username << " / " << c.password;
    if (!c.error) {
      EXPECT_EQ(out.success, "Dana");
    }
  }
}

TEST_F(AccountDatabaseTest, StoredPasswordIsTheSaltedForm) {
  ASSERT_TRUE(RegisterOn(db, "e@x", "eve", "hunter2").success);
  SqliteConnection c(file, SqliteConnection::Mode::OpenExisting);
  auto s = c.Prepare("SELECT password FROM User WHERE username = 'eve'");
  ASSERT_EQ(s.Next(), SqliteStatement::Step::Row);
  const std::string stored = s.ColumnText(0);
  EXPECT_EQ(stored.size(), 48u);
  EXPECT_EQ(stored.find("hunter2"), std::string::npos);
  EXPECT_TRUE(CryptoUtils::CheckPasswordsAreEqual("hunter2", stored));
}

// Text that would change the statement if it were pasted into it is data.
TEST_F(AccountDatabaseTest, InputThatLooksLikeSqlIsPlainText) {
  const std::string name = "x' OR '1'='1'; DROP TABLE User; --";
  const std::string email = "\"; DELETE FROM User; --@x";
  ASSERT_EQ(RegisterOn(db, "plain@x", "plain", "pw").success, "plain");
  ASSERT_EQ(RegisterOn(db, email, name, "' OR 1=1 --").success, name);
  EXPECT_EQ(LoginOn(db, name, "' OR 1=1 --").success, name);
  EXPECT_EQ(LoginOn(db, "plain' --", "anything").error, LoginError::NonexistingUser);
  EXPECT_EQ(LoginOn(db, "plain", "' OR '1'='1").error, LoginError::InvalidCredentials);
  EXPECT_EQ(RegisterOn(db, "other@x", "plain'; --", "pw").success, "plain'; --");
  ASSERT_TRUE(PutProperty(file, "StringProperty", name, "k'; --", "v'); DROP TABLE User; --"));
  EXPECT_EQ(StringPropertyOn(db, name, "k'; --").success, "v'); DROP TABLE User; --");
  EXPECT_EQ(IntPropertyOn(db, name, "' OR 1=1 --").error, IDatabaseProvider::kNoSuchPropertyMessage);
  EXPECT_EQ(Schema(file).size(), 5u);
  EXPECT_EQ(LoginOn(db, "plain", "pw").success, "plain");
}

TEST_F(AccountDatabaseTest, PropertyReads) {
  ASSERT_TRUE(RegisterOn(db, "f@x", "fay", "pw").success);
  ASSERT_TRUE(RegisterOn(db, "g@x", "gus", "pw").success);
  ASSERT_TRUE(PutProperty(file, "IntProperty", "fay", "coins", 42));
  ASSERT_TRUE(PutProperty(file, "IntProperty", "fay", "debt", -7));
  ASSERT_TRUE(PutProperty(file, "IntProperty", "fay", "dup", 1));
  ASSERT_TRUE(PutProperty(file, "IntProperty", "fay", "dup", 2));
  ASSERT_TRUE(PutProperty(file, "StringProperty", "fay", "title", "Dame \xD9\x83"));
  ASSERT_TRUE(PutProperty(file, "StringProperty", "fay", "empty", ""));
  ASSERT_TRUE(PutProperty(file, "IntProperty", "gus", "level", 3));
  ASSERT_TRUE(PutProperty(file, "IntProperty", "fay", "huge", 1LL << 40));
  ASSERT_TRUE(PutProperty(file, "IntProperty", "fay", "word", "abc"));
  ASSERT_TRUE(PutProperty(file, "IntProperty", "fay", "digits", " 12"));
  {
    // An account whose id, cut to 32 bits, is fay's.
    SqliteConnection c(file);
    auto insert = c.Prepare(
        "INSERT INTO User (id, username, email, password) "
        "SELECT id + 4294967296, 'wide', 'w@x', password FROM User WHERE username = 'fay'");
    ASSERT_TRUE(insert.Execute());
    ASSERT_EQ(c.Changes(), 1);
  }

  const char* noUser = IDatabaseProvider::kNoSuchUserMessage;
  const char* noProperty = IDatabaseProvider::kNoSuchPropertyMessage;
  const char* fault = IDatabaseProvider::kDatabaseFaultMessage;
  struct Case {
    bool isInt;
    const char* username;
    const char* key;
    std::optional<std::string> value;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {true, "fay", "coins", "42", {}},
      {true, "fay", "debt", "-7", {}},
      {true, "fay", "dup", "1", {}}, // the first row SQLite returns
      {false, "fay", "title", "Dame \xD9\x83", {}},
      {false, "fay", "empty", "", {}},
      {true, "fay", "level", {}, noProperty}, // another user's
      {true, "fay", "title", {}, noProperty}, // only in the other table
      {false, "fay", "coins", {}, noProperty},
      {true, "fay", "Coins", {}, noProperty}, // keys compare byte-wise
      {true, "Fay", "coins", {}, noUser},
      {false, "", "title", {}, noUser},
      {true, "fay", "huge", {}, fault}, // does not fit 32 bits
      {true, "fay", "word", {}, fault},
      {true, "fay", "digits", "12", {}},
      {true, "wide", "coins", {}, fault}, // never fay's 42
      {false, "wide", "title", {}, fault},
  };
  for (const auto& c : cases) {
    const auto out = c.isInt ? IntPropertyOn(db, c.username, c.key) : StringPropertyOn(db, c.username, c.key);
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.success, c.value) << c.username << " / " << c.key;
    EXPECT_EQ(out.error, c.error) << c.username << " / " << c.key;
  }
}

// A store that cannot be used answers every request with the fault code, and
// the log line says what failed without any secret.
TEST(AccountDatabaseFaultTest, FaultsAreAnsweredAndLoggedWithoutSecrets) {
  test::TempFolder folder;
  // A folder where the file should be: SQLite cannot open it.
  const std::string file = folder.File("database.s3db");
  std::filesystem::create_directory(file);
  SQLiteProvider db(file);
  engine::LogCapture log;
  EXPECT_FALSE(db.InitializeDatabase());
  EXPECT_EQ(RegisterOn(db, "h@x", "hal", "topsecret").error, RegistrationError::DatabaseConnectionError);
  EXPECT_EQ(LoginOn(db, "hal", "topsecret").error, LoginError::DatabaseConnectionError);
  EXPECT_EQ(IntPropertyOn(db, "hal", "k").error, IDatabaseProvider::kDatabaseFaultMessage);
  EXPECT_EQ(StringPropertyOn(db, "hal", "k").error, IDatabaseProvider::kDatabaseFaultMessage);
  ASSERT_FALSE(log.Lines().empty());
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("topsecret"), std::string::npos) << line.text;
}

TEST(AccountDatabaseFaultTest, UnreadableStoredPasswordIsAFaultNotAWrongPassword) {
  test::TempFolder folder;
  const std::string file = folder.File("database.s3db");
  SQLiteProvider db(file);
  ASSERT_TRUE(db.InitializeDatabase());
  ASSERT_TRUE(RegisterOn(db, "i@x", "ivy", "pw").success);
  {
    SqliteConnection c(file);
    ASSERT_TRUE(c.Execute("UPDATE User SET password = 'not*base64' WHERE username = 'ivy'"));
  }
  engine::LogCapture log;
  const auto out = LoginOn(db, "ivy", "pw");
  EXPECT_EQ(out.calls, 1);
  EXPECT_EQ(out.error, LoginError::DatabaseConnectionError);
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("not*base64"), std::string::npos) << line.text;
}

// The service sets itself up on first use from the per-user folder, and a
// failed set-up is tried again on the next use.
TEST(DatabaseServiceTest, CreatesTheFileInTheUserFolderOnFirstUseAndRetriesAFailedSetUp) {
  test::TempFolder folder;
  const std::string config = (folder.Path() / "config").string();
  std::ofstream(config) << "a file where the folder should be";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  DatabaseService::SetDatabaseFile("");
  EXPECT_EQ(SQLiteProvider::DefaultSysPath(), config);

  std::optional<RegistrationError> error;
  {
    engine::LogCapture quiet;
    DatabaseService::Register("j@x", "jo", "pw", nullptr, [&](RegistrationError e) { error = e; });
  }
  EXPECT_EQ(error, RegistrationError::DatabaseConnectionError);

  std::filesystem::remove(config);
  std::filesystem::create_directory(config);
  std::optional<std::string> registered;
  DatabaseService::Register(
      "j@x", "jo", "pw", [&](const std::string& n) { registered = n; }, nullptr);
  EXPECT_EQ(registered, "jo");
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(config) / "database.s3db"));
  EXPECT_EQ(Schema((std::filesystem::path(config) / "database.s3db").string()).size(), 5u);

  // The deployment setting moves the file.
  const std::string elsewhere = folder.File("deploy/accounts.s3db");
  DatabaseService::SetDatabaseFile(elsewhere);
  std::optional<LoginError> loginError;
  DatabaseService::Login("jo", "pw", nullptr, [&](LoginError e) { loginError = e; });
  EXPECT_EQ(loginError, LoginError::NonexistingUser);
  EXPECT_TRUE(std::filesystem::exists(elsewhere));
  DatabaseService::SetDatabaseFile("");
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST(DatabaseServiceTest, UserFolderFallsBackToHomeConfig) {
  const char* savedHome = std::getenv("HOME");
  const std::string home = savedHome != nullptr ? savedHome : "";
  ::setenv("HOME", "/home/someone", 1);
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    if (value == nullptr)
      ::unsetenv("XDG_CONFIG_HOME");
    else
      ::setenv("XDG_CONFIG_HOME", value, 1);
    EXPECT_EQ(SQLiteProvider::DefaultSysPath(), "/home/someone/.config");
    EXPECT_EQ(SQLiteProvider::FileIn(SQLiteProvider::DefaultSysPath()), "/home/someone/.config/database.s3db");
  }
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace trix
