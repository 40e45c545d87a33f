// Real trix-master processes on one PostgreSQL database that the test starts: each
// master takes the other's accounts and properties at once, a race for one name between
// them leaves one account, and accounts move from a SQLite file with `admin migrate`.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "match/TrixClientAPI.h"
#include "services/database/SQLiteProvider.h"
#include "services/database/SqliteConnection.h"
#include "tests/net/roles/RolesTestSupport.h"
#include "tests/services/PostgresServer.h"

namespace trix {
namespace {

namespace fs = std::filesystem;
using Corvane::testing::ChildProcess;
using Corvane::testing::FreePort;
using Corvane::testing::PollUntil;
using Corvane::testing::TemporaryFolder;

// Runs whole server processes and talks to them in two ways: a Player is a network client of one
// master's port, and Admin starts a command-line call and waits for its end. SharedStoreTest
// prepares the database first, PostgresSettings turns it into config lines, and a Master writes
// these into its own config file before it starts. A Player needs the port of a master that is
// already up. Players in a test share one NetworkLoop, so waiting on one also polls for the
// others. Answers are compared as text: "ok", or the number of the error.
const std::string kMaster = TRIX_MASTER_EXE;

// A file that cannot be opened gives an empty string, so Everything() also works for a master that
// ended before it wrote a log.
std::string Read(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `trix-master admin ...`: the exit status, and what it printed.
int Admin(std::vector<std::string> arguments, std::string& output) {
  // Callers pass only what follows the word admin: {"--config", path, "accounts"} runs as
  // `trix-master admin --config path accounts`.
  arguments.insert(arguments.begin(), {kMaster, "admin"});
  // An empty value makes ChildProcess remove the variable, so a password in the shell that runs
  // the tests cannot stand in for the one the command has to be given.
  ChildProcess admin(arguments, {{"PGPASSWORD", ""}});
  const auto status = admin.WaitForExit(60);
  output = admin.Output() + admin.Errors();
  // -1 covers a command still running after 60 seconds. One ended by a signal is negative too, so
  // neither can pass for the 0 or 1 that the tests expect.
  return status.value_or(-1);
}

// One master with its own folder, port and config. The constructor blocks until the start message
// or the end of the wait, so look at started before using the port. Members go in reverse order,
// so the process object is gone before folder is.
class Master {
 public:
  explicit Master(const std::string& settings) {
    port = FreePort();
    config = folder.Path() / "master.toml";
    // The unnamed stream closes at the end of this statement, so the whole config is on disk
    // before the process starts.
    std::ofstream(config) << "guestName = \"Guest\"\ngameServerRegistrationId = \"id-4711\"\n"
                          << "logLevel = \"Verbose\"\nlogPath = \"master.log\"\n"
                          << settings;
    process = std::make_unique<ChildProcess>(
        std::vector<std::string>{kMaster, "--config", config.string(), "-port", std::to_string(port)},
        std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (folder.Path() / "xdg").string()}, {"PGPASSWORD", ""}});
    // Gives up as soon as the process ends, so a refused start does not cost the full wait. The
    // newline at the end keeps port 4000 from matching 40001.
    started =
        process->WaitForOutput("Master server started at IP address 127.0.0.1 and port " + std::to_string(port) + "\n");
  }
  ~Master() {
    // The master is asked to stop first; if it is still running after the wait, the destructor of
    // ChildProcess kills it. Signal does nothing once the exit status is known, so a master that
    // has already ended is fine here.
    process->Signal(SIGTERM);
    process->WaitForExit();
  }
  // The log file is read anew on each call, while the two streams hold only what earlier waits
  // have drained.
  std::string Everything() const { return Read(folder.Path() / "master.log") + process->Output() + process->Errors(); }

  TemporaryFolder folder;
  fs::path config;
  int port = 0;
  std::unique_ptr<ChildProcess> process;
  bool started = false;
};

// The password goes in by file because a master refuses a URL that holds one.
std::string PostgresSettings(const test::PostgresServer& server, const std::string& database) {
  return "databaseUrl = \"" + server.Url(database) + "\"\ndatabasePasswordFile = \"" + server.PasswordFile() + "\"\n";
}

// A client of one master; each call waits (bounded) for its answer.
class Player {
 public:
  // Blocks until connected or until PollUntil gives up after its default 10 seconds. No second
  // callback is passed, so a failed connection shows only as up staying false.
  Player(Corvane::NetworkLoop& loop, int port) : _loop(loop), _api(loop) {
    _api.masterServerIp = "127.0.0.1";
    _api.masterServerPort = port;
    _api.Start();
    _api.ConnectToMasterServer([this] { up = true; }, nullptr);
    PollUntil(_loop, [this] { return up; });
  }
  // Only sends, so two players can have requests under way together. The old answer must be
  // cleared first, or Wait would return it at once.
  void StartRegister(const std::string& email, const std::string& name) {
    answer.reset();
    _api.Register(
        email, name, "pw-7c1e", [this] { answer = "ok"; },
        [this](RegistrationError e) { answer = std::to_string(static_cast<int>(e)); });
  }
  // The condition is tested before the first poll, so an answer that came in while another player
  // waited is returned immediately.
  std::string Wait() {
    PollUntil(
        _loop, [this] { return answer.has_value(); }, 30);
    return answer.value_or("no answer");
  }
  std::string Register(const std::string& email, const std::string& name) {
    StartRegister(email, name);
    return Wait();
  }
  std::string Login(const std::string& name) {
    answer.reset();
    _api.Login(
        name, "pw-7c1e", [this] { answer = "ok"; },
        [this](LoginError e) { answer = std::to_string(static_cast<int>(e)); });
    return Wait();
  }
  // -999 means no answer within 30 seconds, which keeps it apart from the -1 handed to the
  // request.
  int ReadInt(const std::string& key) {
    std::optional<int> value;
    _api.GetIntProperty(key, -1, [&](int v) { value = v; });
    PollUntil(
        _loop, [&] { return value.has_value(); }, 30);
    return value.value_or(-999);
  }

  bool up = false;
  std::optional<std::string> answer;

 private:
  Corvane::NetworkLoop& _loop;
  TrixClientAPI _api;
};

class SharedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<test::PostgresServer>();
    // A missing installation skips the test, while an installed server that does not come up fails
    // it in the next line.
    if (!server->Installed()) GTEST_SKIP() << server->Problem() << "; ./trix test installs it";
    ASSERT_TRUE(server->Ok()) << server->Problem();
    database = server->CreateDatabase();
    ASSERT_FALSE(database.empty()) << server->Problem();
  }
  std::unique_ptr<test::PostgresServer> server;
  std::string database;
};

TEST_F(SharedStoreTest, TwoMastersShareAccountsPropertiesAndOneNameRace) {
  Master a(PostgresSettings(*server, database));
  Master b(PostgresSettings(*server, database));
  ASSERT_TRUE(a.started) << a.Everything();
  ASSERT_TRUE(b.started) << b.Everything();
  Corvane::NetworkLoop loop;

  Player annOnA(loop, a.port);
  Player annOnB(loop, b.port);
  ASSERT_TRUE(annOnA.up && annOnB.up);
  ASSERT_EQ(annOnA.Register("ann@x", "ann"), "ok");
  // The name ann2 is new, so the e-mail is the only thing that can clash.
  EXPECT_EQ(annOnB.Register("ann@x", "ann2"), "4") << "the e-mail is taken at the other master too";
  EXPECT_EQ(annOnB.Login("ann"), "ok") << "an account made at A logs in at B at once";
  std::string out;
  ASSERT_EQ(Admin({"--config", a.config.string(), "set-int", "ann", "coins", "250"}, out), 0) << out;
  EXPECT_EQ(annOnB.ReadInt("coins"), 250) << "a property set for A is read at B";

  // Ten races, each for one name, sent to both masters at once.
  Player onA(loop, a.port);
  Player onB(loop, b.port);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const std::string name = "racer" + std::to_string(round);
    // The e-mails differ, racer3@a and racer3@b for round 3, so the name is the only clash. Both
    // requests go out before either answer is waited for.
    onA.StartRegister(name + "@a", name);
    onB.StartRegister(name + "@b", name);
    const std::vector<std::string> answers = {onA.Wait(), onB.Wait()};
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "ok"), 1) << answers[0] << " " << answers[1];
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "5"), 1) << "the loser is told the name is taken";
  }
  ASSERT_EQ(Admin({"--config", b.config.string(), "accounts"}, out), 0) << out;
  for (int round = 0; round < 10; ++round) {
    // The tabs match the whole name column: in "racer3@a" the name is followed by @, so the e-mail
    // column does not count.
    const std::string name = "\tracer" + std::to_string(round) + "\t";
    // First and last match agree when there is one match, but also when there is none; the next
    // check rules that out.
    EXPECT_EQ(out.find(name), out.rfind(name)) << name << " once in:\n" << out;
    EXPECT_NE(out.find(name), std::string::npos);
  }
  for (const Master* m : {&a, &b})
    EXPECT_EQ(m->Everything().find(server->Password()), std::string::npos) << "the password is never logged";
}

// A URL that carries a password is refused before anything is opened, and a store that
// cannot be used stops the master with the reason.
TEST_F(SharedStoreTest, MasterRefusesABadStoreAtStart) {
  struct Case {
    std::string settings;
    // In these cases settings that are refused end with 2, and a database that does not let the
    // master in ends with 1.
    int status;
    std::string says;
  };
  const std::string url = server->Url(database);
  const std::vector<Case> cases = {
      {"databaseUrl = \"postgresql://trix:" + server->Password() + "@127.0.0.1:" + std::to_string(server->Port()) +
           "/" + database + "\"\n",
       2, "holds a password"},
      {"databaseUrl = \"" + url + "\"\n", 1, "cannot be used"},
      {"databaseUrl = \"" + url + "\"\ndatabasePasswordFile = \"missing-file\"\n", 2, "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Master m(c.settings);
    EXPECT_FALSE(m.started);
    // Waiting for the exit also drains the last output, so it has to come before Errors() is
    // searched.
    EXPECT_EQ(m.process->WaitForExit(30), c.status);
    EXPECT_NE(m.process->Errors().find(c.says), std::string::npos) << m.process->Errors();
    EXPECT_EQ(m.Everything().find(server->Password()), std::string::npos);
  }
}

TEST_F(SharedStoreTest, MigrateCopiesASqliteFileIntoAnEmptyDatabase) {
  TemporaryFolder folder;
  const std::string file = (folder.Path() / "database.s3db").string();
  {
    SQLiteProvider sqlite(file);
    ASSERT_TRUE(sqlite.InitializeDatabase());
    for (const char* name : {"ann", "bob", "cy"})
      sqlite.Register(std::string(name) + "@x", name, "pw-7c1e", nullptr, nullptr);
    SqliteConnection c(file, SqliteConnection::Mode::OpenExisting);
    // Leaves ids 1 and 3, which the account list at the end expects unchanged.
    ASSERT_TRUE(c.Execute("DELETE FROM User WHERE username = 'bob'")); // ids need not be dense
    ASSERT_TRUE(
        c.Execute("INSERT INTO IntProperty (user_id, key, value) SELECT id, 'coins', -5 FROM User WHERE "
                  "username = 'cy'"));
    ASSERT_TRUE(
        c.Execute("INSERT INTO StringProperty (user_id, key, value) SELECT id, 'title', 'Sir' FROM User "
                  "WHERE username = 'ann'"));
  }
  const std::string url = server->Url(database);
  std::string out;
  EXPECT_EQ(Admin({"--database", file, "migrate", "--to",
                   "postgresql://trix:" + server->Password() + "@127.0.0.1:" + std::to_string(server->Port()) + "/" +
                       database},
                  out),
            1);
  EXPECT_NE(out.find("holds a password"), std::string::npos) << out;
  EXPECT_EQ(out.find(server->Password()), std::string::npos) << "not even echoed back";

  // Succeeds only if the refused call above left the database empty. Without bob there are two
  // accounts, ann and cy, with one property each.
  ASSERT_EQ(Admin({"--database", file, "migrate", "--to", url, "--password-file", server->PasswordFile()}, out), 0)
      << out;
  EXPECT_NE(out.find("Copied 2 accounts, 1 integer and 1 text properties; the counts match."), std::string::npos)
      << out;
  EXPECT_EQ(Admin({"--database", file, "migrate", "--to", url, "--password-file", server->PasswordFile()}, out), 1);
  EXPECT_NE(out.find("migrate only into an empty database"), std::string::npos) << out;

  // A master on the database: old passwords, properties and new accounts all work.
  Master m(PostgresSettings(*server, database));
  ASSERT_TRUE(m.started) << m.Everything();
  Corvane::NetworkLoop loop;
  Player cy(loop, m.port);
  EXPECT_EQ(cy.Login("cy"), "ok");
  EXPECT_EQ(cy.ReadInt("coins"), -5);
  Player dee(loop, m.port);
  EXPECT_EQ(dee.Register("dee@x", "dee"), "ok") << "new ids continue after the copied ones";
  ASSERT_EQ(Admin({"--config", m.config.string(), "accounts"}, out), 0) << out;
  // dee gets 4, the id after the highest copied one; counting again from 1 would run into ann's.
  EXPECT_EQ(out, "1\tann\tann@x\n3\tcy\tcy@x\n4\tdee\tdee@x\n");
  ASSERT_EQ(Admin({"--config", m.config.string(), "properties", "ann"}, out), 0) << out;
  EXPECT_EQ(out, "text\ttitle\tSir\n");
}

} // namespace
} // namespace trix
