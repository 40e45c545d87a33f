// One table of account-store behaviour run against both stores, the SQLite file and a
// real PostgreSQL server: the same requests must get the same answers. Then what only a
// store over the network meets: a server that is down, and one that goes away and comes
// back while requests keep coming.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/transport/NetworkLoop.h"
#include "services/database/PgConnection.h"
#include "services/database/PostgresProvider.h"
#include "services/database/SQLiteProvider.h"
#include "tests/services/DatabaseTestSupport.h"
#include "tests/services/PostgresServer.h"
#include "tests/services/TempFolder.h"

namespace trix {
namespace {

using Value = std::variant<long long, std::string>;

// A store under test, with a way to put property rows in as an operator would.
class Store {
 public:
  virtual ~Store() = default;
  virtual IDatabaseProvider& Provider() = 0;
  virtual bool Put(const char* table, const std::string& username, const std::string& key, const Value& value) = 0;
  Corvane::NetworkLoop loop;
};

class SqliteStore : public Store {
 public:
  SqliteStore() { ok = provider.InitializeDatabase(); }
  IDatabaseProvider& Provider() override { return provider; }
  bool Put(const char* table, const std::string& username, const std::string& key, const Value& value) override {
    return test::PutProperty(file, table, username, key, value);
  }
  test::TempFolder folder;
  std::string file = folder.File("database.s3db");
  SQLiteProvider provider{file};
  bool ok = false;
};

class PostgresStore : public Store {
 public:
  explicit PostgresStore(test::PostgresServer& server, int connections = 2) {
    const std::string database = server.CreateDatabase();
    url = server.Url(database);
    password = server.Password();
    PostgresProvider::Settings settings;
    settings.url = url;
    settings.password = password;
    settings.connections = connections;
    settings.retryFirst = std::chrono::milliseconds(20);
    settings.retryMax = std::chrono::milliseconds(200);
    provider = std::make_unique<PostgresProvider>(settings, loop.MakeRemotePost());
    ok = !database.empty() && provider->InitializeDatabase();
  }
  IDatabaseProvider& Provider() override { return *provider; }
  bool Put(const char* table, const std::string& username, const std::string& key, const Value& value) override {
    PgConnection c(url, password);
    const std::string sql = std::string("INSERT INTO \"") + table +
                            "\" (user_id, key, value) SELECT id, $1, $2 FROM \"User\" WHERE username = $3";
    const std::string text = std::holds_alternative<long long>(value) ? std::to_string(std::get<long long>(value))
                                                                      : std::get<std::string>(value);
    return c.Command(sql.c_str(), {key, text, username});
  }
  std::string url;
  std::string password;
  std::unique_ptr<PostgresProvider> provider;
  bool ok = false;
};

// One answer of the store: "ok NAME", "ok VALUE", "error CODE" or "error MESSAGE".
struct Answer {
  int calls = 0;
  std::string text;
};

// Calls an operation and waits (bounded) for its one answer on the loop.
std::string Await(Store& store, const std::function<void(std::shared_ptr<Answer>)>& start) {
  auto answer = std::make_shared<Answer>();
  start(answer);
  for (int i = 0; i < 1000 && answer->calls == 0; ++i) store.loop.Poll(0.01);
  if (answer->calls != 1) return "answered " + std::to_string(answer->calls) + " times";
  // No second answer comes later.
  store.loop.Poll(0.0);
  return answer->calls == 1 ? answer->text : "answered twice";
}

std::string Register(Store& s, const std::string& email, const std::string& name, const std::string& password) {
  return Await(s, [&](std::shared_ptr<Answer> a) {
    s.Provider().Register(
        email, name, password,
        [a](const std::string& n) {
          ++a->calls;
          a->text = "ok " + n;
        },
        [a](RegistrationError e) {
          ++a->calls;
          a->text = "error " + std::to_string(static_cast<int>(e));
        });
  });
}

std::string Login(Store& s, const std::string& name, const std::string& password) {
  return Await(s, [&](std::shared_ptr<Answer> a) {
    s.Provider().Login(
        name, password,
        [a](const std::string& n) {
          ++a->calls;
          a->text = "ok " + n;
        },
        [a](LoginError e) {
          ++a->calls;
          a->text = "error " + std::to_string(static_cast<int>(e));
        });
  });
}

std::string ReadInt(Store& s, const std::string& name, const std::string& key) {
  return Await(s, [&](std::shared_ptr<Answer> a) {
    s.Provider().GetIntProperty(
        name, key,
        [a](int v) {
          ++a->calls;
          a->text = "ok " + std::to_string(v);
        },
        [a](const std::string& m) {
          ++a->calls;
          a->text = "error " + m;
        });
  });
}

std::string ReadText(Store& s, const std::string& name, const std::string& key) {
  return Await(s, [&](std::shared_ptr<Answer> a) {
    s.Provider().GetStringProperty(
        name, key,
        [a](const std::string& v) {
          ++a->calls;
          a->text = "ok " + v;
        },
        [a](const std::string& m) {
          ++a->calls;
          a->text = "error " + m;
        });
  });
}

// The registration's last step alone, as a master does after hashing: a name or e-mail
// taken meanwhile (by another master) is told apart from a fault.
std::string Insert(Store& s, const std::string& email, const std::string& name) {
  return Await(s, [&](std::shared_ptr<Answer> a) {
    s.Provider().InsertAccount(email, name, "stored-form-not-checked-here", [a](std::optional<RegistrationError> e) {
      ++a->calls;
      a->text = e ? "error " + std::to_string(static_cast<int>(*e)) : "ok";
    });
  });
}

const std::string kNoUser = std::string("error ") + IDatabaseProvider::kNoSuchUserMessage;
const std::string kNoProperty = std::string("error ") + IDatabaseProvider::kNoSuchPropertyMessage;
const std::string kFault = std::string("error ") + IDatabaseProvider::kDatabaseFaultMessage;

// Error codes as the answers spell them.
std::string R(RegistrationError e) { return "error " + std::to_string(static_cast<int>(e)); }
std::string L(LoginError e) { return "error " + std::to_string(static_cast<int>(e)); }

struct Case {
  const char* what;
  std::function<std::string(Store&)> run;
  std::string expected;
};

// Every case starts from the same accounts: ann (pw "Secret-1") with coins 250, a
// negative, a text title and two rows of one key; bob (pw "pw") without properties.
void Seed(Store& s) {
  ASSERT_EQ(Register(s, "ann@x", "ann", "Secret-1"), "ok ann");
  ASSERT_EQ(Register(s, "bob@x", "bob", "pw"), "ok bob");
  ASSERT_TRUE(s.Put("IntProperty", "ann", "coins", 250LL));
  ASSERT_TRUE(s.Put("IntProperty", "ann", "debt", -17LL));
  ASSERT_TRUE(s.Put("IntProperty", "ann", "twice", 1LL));
  ASSERT_TRUE(s.Put("IntProperty", "ann", "twice", 2LL));
  ASSERT_TRUE(s.Put("IntProperty", "ann", "wide", 4294967296LL));
  ASSERT_TRUE(s.Put("StringProperty", "ann", "title", std::string("Sheikh \xd8\xb4")));
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Registration: the checks in order, e-mail before name, names byte for byte.
      {"new account", [](Store& s) { return Register(s, "c@x", "carl", "pw"); }, "ok carl"},
      {"e-mail taken, name too", [](Store& s) { return Register(s, "ann@x", "bob", "pw"); },
       R(RegistrationError::AlreadyExistingEmailAddress)},
      {"name taken", [](Store& s) { return Register(s, "new@x", "ann", "pw"); },
       R(RegistrationError::AlreadyExistingUsername)},
      {"name in other letter case", [](Store& s) { return Register(s, "A@x", "Ann", "pw"); }, "ok Ann"},
      {"e-mail in other letter case", [](Store& s) { return Register(s, "ANN@x", "ann2", "pw"); }, "ok ann2"},
      {"everything blank", [](Store& s) { return Register(s, " ", "", "\t"); },
       R(RegistrationError::MissingEmailAddress)},
      {"name of spaces", [](Store& s) { return Register(s, "d@x", "   ", "pw"); },
       R(RegistrationError::MissingUsername)},
      {"blank password", [](Store& s) { return Register(s, "d@x", "dan", " "); },
       R(RegistrationError::MissingPassword)},
      {"name outside ASCII, then its login",
       [](Store& s) {
         const std::string name = "\xd8\xb3\xd8\xa7\xd9\x85\xd9\x8a";
         const std::string registered = Register(s, "s@x", name, "\xc3\xa9t\xc3\xa9");
         return registered + " / " + Login(s, name, "\xc3\xa9t\xc3\xa9");
       },
       "ok \xd8\xb3\xd8\xa7\xd9\x85\xd9\x8a / ok \xd8\xb3\xd8\xa7\xd9\x85\xd9\x8a"},
      {"SQL in every field is only text",
       [](Store& s) {
         const std::string registered = Register(s, "x'); DROP TABLE \"User\"; --", "o'hara\"", "pw");
         const std::string login = Login(s, "o'hara\"", "pw");
         return registered + " / " + login + " / " + Login(s, "x' OR '1'='1", "pw");
       },
       "ok o'hara\" / ok o'hara\" / " + L(LoginError::NonexistingUser)},
      // The last step alone: taken since the look-ups.
      {"insert of a name taken meanwhile", [](Store& s) { return Insert(s, "fresh@x", "bob"); },
       R(RegistrationError::AlreadyExistingUsername)},
      {"insert of an e-mail taken meanwhile", [](Store& s) { return Insert(s, "bob@x", "fresh"); },
       R(RegistrationError::AlreadyExistingEmailAddress)},
      // Login.
      {"login", [](Store& s) { return Login(s, "ann", "Secret-1"); }, "ok ann"},
      {"wrong password", [](Store& s) { return Login(s, "ann", "secret-1"); }, L(LoginError::InvalidCredentials)},
      {"name in other letter case", [](Store& s) { return Login(s, "ANN", "Secret-1"); },
       L(LoginError::NonexistingUser)},
      {"blank name first", [](Store& s) { return Login(s, " ", " "); }, L(LoginError::MissingUsername)},
      {"blank password", [](Store& s) { return Login(s, "ann", ""); }, L(LoginError::MissingPassword)},
      // Properties.
      {"int", [](Store& s) { return ReadInt(s, "ann", "coins"); }, "ok 250"},
      {"negative int", [](Store& s) { return ReadInt(s, "ann", "debt"); }, "ok -17"},
      {"first of two rows", [](Store& s) { return ReadInt(s, "ann", "twice"); }, "ok 1"},
      {"int too wide for 32 bits is a fault", [](Store& s) { return ReadInt(s, "ann", "wide"); }, kFault},
      {"text outside ASCII", [](Store& s) { return ReadText(s, "ann", "title"); }, "ok Sheikh \xd8\xb4"},
      {"key only in the other table", [](Store& s) { return ReadInt(s, "ann", "title"); }, kNoProperty},
      {"another account's key", [](Store& s) { return ReadInt(s, "bob", "coins"); }, kNoProperty},
      {"key in other letter case", [](Store& s) { return ReadText(s, "ann", "Title"); }, kNoProperty},
      {"no such account", [](Store& s) { return ReadText(s, "zed", "title"); }, kNoUser},
      {"blank name finds no account", [](Store& s) { return ReadInt(s, "", "coins"); }, kNoUser},
      {"SQL in a key", [](Store& s) { return ReadInt(s, "ann", "coins' OR '1'='1"); }, kNoProperty},
  };
  return cases;
}

std::unique_ptr<test::PostgresServer>& SharedServer() {
  static std::unique_ptr<test::PostgresServer> server;
  return server;
}

// SQLite, or a real PostgreSQL server; skipped only where no server programs exist.
std::unique_ptr<Store> MakeStore(const std::string& kind) {
  if (kind == "SQLite") {
    auto store = std::make_unique<SqliteStore>();
    return store->ok ? std::move(store) : nullptr;
  }
  auto& server = SharedServer();
  if (!server) server = std::make_unique<test::PostgresServer>();
  if (!server->Ok()) return nullptr;
  auto store = std::make_unique<PostgresStore>(*server);
  return store->ok ? std::move(store) : nullptr;
}

class AccountStoreBehaviour : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "PostgreSQL") {
      auto& server = SharedServer();
      if (!server) server = std::make_unique<test::PostgresServer>();
      if (!server->Installed()) GTEST_SKIP() << server->Problem() << "; ./trix test installs it";
      ASSERT_TRUE(server->Ok()) << server->Problem();
    }
  }
};

TEST_P(AccountStoreBehaviour, SameAnswersForEveryCase) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Store> store = MakeStore(GetParam());
    ASSERT_TRUE(store) << "the store could not be set up";
    Seed(*store);
    EXPECT_EQ(c.run(*store), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(BothStores, AccountStoreBehaviour, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

class PostgresOnly : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<test::PostgresServer>();
    if (!server->Installed()) GTEST_SKIP() << server->Problem() << "; ./trix test installs it";
    ASSERT_TRUE(server->Ok()) << server->Problem();
  }
  std::unique_ptr<test::PostgresServer> server;
};

// A wrong password or a URL carrying one never gets as far as a query; a stopped server
// answers every kind of request as a database fault, and the store recovers by itself.
TEST_F(PostgresOnly, FaultsAreAnsweredAndTheStoreReconnects) {
  PostgresStore store(*server);
  ASSERT_TRUE(store.ok);
  {
    PostgresProvider::Settings wrong;
    wrong.url = store.url;
    wrong.password = "not-the-password";
    PostgresProvider refused(wrong, store.loop.MakeRemotePost());
    EXPECT_FALSE(refused.InitializeDatabase());
    EXPECT_NE(refused.LastError().find("password"), std::string::npos) << refused.LastError();
  }
  EXPECT_NE(CheckPostgresUrl("postgresql://trix:secret@127.0.0.1/db"), "");
  EXPECT_NE(CheckPostgresUrl("postgresql://127.0.0.1/db?password=secret"), "");
  EXPECT_EQ(CheckPostgresUrl(store.url), "");

  ASSERT_EQ(Register(store, "a@x", "ann", "pw"), "ok ann");
  ASSERT_TRUE(server->Stop(SIGINT));
  EXPECT_EQ(Register(store, "b@x", "bob", "pw"), R(RegistrationError::DatabaseConnectionError));
  EXPECT_EQ(Login(store, "ann", "pw"), L(LoginError::DatabaseConnectionError));
  EXPECT_EQ(ReadInt(store, "ann", "coins"), kFault);
  EXPECT_EQ(ReadText(store, "ann", "title"), kFault);
  ASSERT_TRUE(server->Start());
  std::string after;
  for (int i = 0; i < 100 && after != "ok ann"; ++i) after = Login(store, "ann", "pw");
  EXPECT_EQ(after, "ok ann") << "the store opens its connections again";
  EXPECT_EQ(Register(store, "b@x", "bob", "pw"), "ok bob");
}

// Registrations keep coming while the server is killed and started again: every one is
// answered, and every one answered OK is there afterwards.
TEST_F(PostgresOnly, NothingAnsweredOkIsLostWhenTheServerDropsUnderLoad) {
  PostgresStore store(*server, 4);
  ASSERT_TRUE(store.ok);
  std::map<std::string, std::string> answers; // name -> answer
  int outstanding = 0;
  int sent = 0;
  auto send = [&] {
    const std::string name = "u" + std::to_string(sent++);
    ++outstanding;
    store.Provider().Register(
        name + "@x", name, "pw",
        [&, name](const std::string&) {
          --outstanding;
          answers[name] = "ok";
        },
        [&, name](RegistrationError e) {
          --outstanding;
          answers[name] = std::to_string(static_cast<int>(e));
        });
  };
  auto run = [&](int count) {
    for (int i = 0; i < count; ++i) {
      while (outstanding >= 8) store.loop.Poll(0.01);
      send();
    }
  };
  run(40);
  ASSERT_TRUE(server->Stop(SIGQUIT)); // at once, the way a crash or a cut cable ends it
  run(40);
  ASSERT_TRUE(server->Start());
  run(40);
  for (int i = 0; i < 2000 && outstanding > 0; ++i) store.loop.Poll(0.01);
  ASSERT_EQ(outstanding, 0) << "every request is answered";
  ASSERT_EQ(static_cast<int>(answers.size()), sent);

  int ok = 0;
  int faults = 0;
  for (const auto& [name, answer] : answers) {
    if (answer == "ok") {
      ++ok;
      EXPECT_EQ(Login(store, name, "pw"), "ok " + name) << name << " was answered OK";
    } else {
      ++faults;
      EXPECT_EQ(answer, std::to_string(static_cast<int>(RegistrationError::DatabaseConnectionError))) << name;
    }
  }
  EXPECT_GE(ok, 40) << "before the stop and after the start the store works";
  EXPECT_GT(faults, 0) << "requests while the server was down are refused, not held";
}

} // namespace
} // namespace trix
