// Accounts, properties and chat through a real trix-master process: over ENet and
// WebSocket from peers written apart from this code base, and from our own client facade.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "match/TrixClientAPI.h"
#include "services/chat/ChatClientAddon.h"
#include "tests/net/roles/RolesTestSupport.h"

namespace trix {
namespace {

namespace fs = std::filesystem;
using Corvane::LoginError;
using Corvane::RegistrationError;
using Corvane::testing::ChildProcess;
using Corvane::testing::FreePort;
using Corvane::testing::TemporaryFolder;

const std::string kMaster = TRIX_MASTER_EXE;
const std::string kPython = "/usr/bin/python3";
const std::string kPeer = WIRE_PEER_SCRIPT;
// Written into each master's configuration and later searched for in its output, so it has to be a
// text that nothing else would print.
const std::string kSecret = "reg-id-not-for-logs-4711";

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// search and not as an exception.
std::string Read(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the foreign peer to its end; empty when every step passed, else its report.
std::string RunPeer(const std::string& transport, int port, std::vector<std::string> steps) {
  // The script takes transport, address and port first; each remaining argument is one step, sent
  // or expected in the order given.
  steps.insert(steps.begin(), {kPython, kPeer, transport, "127.0.0.1", std::to_string(port)});
  ChildProcess peer(steps);
  const auto status = peer.WaitForExit(60);
  // An empty optional, meaning the peer ran past its 60 seconds, does not equal 0, so a timeout
  // falls through to the report below.
  if (status == 0) return "";
  return "peer " + (status ? "exited with " + std::to_string(*status) : std::string("did not finish")) + ": " +
         peer.Errors();
}

// `trix-master admin ...`; the exit status.
int Admin(std::vector<std::string> arguments, std::string* output = nullptr) {
  arguments.insert(arguments.begin(), {kMaster, "admin"});
  ChildProcess admin(arguments);
  const auto status = admin.WaitForExit();
  if (output != nullptr) *output = admin.Output() + admin.Errors();
  // A run that did not finish becomes -1, which no expected status matches.
  return status.value_or(-1);
}

// A master server on a free port, with its own configuration folder.
class MasterProcess {
 public:
  // The extra settings are appended as whole lines, each with its own line end. Passing an empty
  // string leaves databasePath out and so selects the default file.
  explicit MasterProcess(const std::string& extraSettings = "databasePath = \"data/accounts.s3db\"\n") {
    port = FreePort();
    config = folder.Path() / "master.toml";
    std::ofstream(config) << "guestName = \"Guest\"\n"
                          << "gameServerRegistrationId = \"" << kSecret << "\"\n"
                          << "logLevel = \"Verbose\"\nlogPath = \"logs/master.log\"\n"
                          << extraSettings;
    // XDG_CONFIG_HOME points into the test's own folder, which keeps the master away from the real
    // per-user files of whoever runs the tests.
    process = std::make_unique<ChildProcess>(
        std::vector<std::string>{kMaster, "--config", config.string(), "-port", std::to_string(port)},
        std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (folder.Path() / "xdg").string()}});
    // The line end is part of the awaited text, so port 4711 cannot match a line about 47110. The
    // result is kept in a field because a constructor cannot use ASSERT; tests check it first.
    started =
        process->WaitForOutput("Master server started at IP address 127.0.0.1 and port " + std::to_string(port) + "\n");
  }
  // Waiting after the signal makes sure the master has let go of its files before the folder
  // member is destroyed.
  ~MasterProcess() {
    if (!process) return;
    process->Signal(SIGTERM);
    process->WaitForExit();
  }
  // What the process wrote anywhere: its log file and its console.
  std::string Everything() const {
    // A snapshot taken while the master still runs: it holds what has been written so far, so call
    // it after the peers have had their answers.
    return Read(folder.Path() / "logs" / "master.log") + process->Output() + process->Errors();
  }

  // Declared first and therefore destroyed last, after the process that works inside it.
  TemporaryFolder folder;
  fs::path config;
  int port = 0;
  std::unique_ptr<ChildProcess> process;
  bool started = false;
};

class MasterServicesOverBothTransports : public ::testing::TestWithParam<const char*> {};

// Registration and every registration and login error, guest entry, a property an
// operator set, and chat with the sender named by the server.
TEST_P(MasterServicesOverBothTransports, AccountsPropertiesAndChatFromAForeignPeer) {
  if (!fs::exists(kPython)) GTEST_SKIP() << "no system Python";
  MasterProcess master;
  ASSERT_TRUE(master.started) << master.process->Output() << master.process->Errors();
  const std::string t = GetParam();
  const int port = master.port;
  const std::string user = t + "_ann";

  // The first registration must succeed before the others mean anything: codes 4 and 5 need its
  // e-mail and name to be taken. Codes 1, 2 and 3 answer an empty e-mail, name and password. Login
  // numbers its errors separately: 3 is an unknown name and 4 a wrong password, here one that
  // differs only in case.
  EXPECT_EQ(RunPeer(t, port,
                    {"send 102 s:" + user + "@x s:" + user + " s:pw-9f3k",
                     "expect 103 b:1 i:0",
                     "send 102 s:" + user + "@x s:someone s:pw",
                     "expect 103 b:0 i:4",
                     "send 102 s:new@x s:" + user + " s:pw",
                     "expect 103 b:0 i:5", //
                     "send 102 s: s:a s:b",
                     "expect 103 b:0 i:1", //
                     "send 102 s:e s: s:b",
                     "expect 103 b:0 i:2", //
                     "send 102 s:e s:a s:",
                     "expect 103 b:0 i:3", //
                     "send 100 b:0 s: s:pw",
                     "expect 101 b:0 i:1 s:", //
                     "send 100 b:0 s:" + user + " s:",
                     "expect 101 b:0 i:2 s:",
                     "send 100 b:0 s:nobody s:pw",
                     "expect 101 b:0 i:3 s:",
                     "send 100 b:0 s:" + user + " s:PW-9f3k",
                     "expect 101 b:0 i:4 s:"}),
            "");

  // An operator sets the properties, on the same file, while the master runs.
  std::string said;
  // These values are written by a second process, so the 250 and "Dame" expected below show that
  // the running master sees changes made outside it.
  ASSERT_EQ(Admin({"--config", master.config.string(), "set-int", user, "coins", "250"}, &said), 0) << said;
  ASSERT_EQ(Admin({"--config", master.config.string(), "set-text", user, "title", "Dame"}, &said), 0) << said;

  // Not logged in: the property request and the chat get nothing, so the next frame
  // to arrive is the login answer.
  EXPECT_EQ(RunPeer(t, port,
                    {"send 170 s:coins p:0", "send 160 s:Lobby s: s:unheard", "send 100 b:0 s:" + user + " s:pw-9f3k",
                     "expect 101 b:1 i:0 s:" + user, "send 170 s:coins p:-1", "expect 172 p:250", //
                     "send 170 s:missing p:-1", "expect 172 p:-1",                                //
                     "send 171 s:title s:none", "expect 173 s:Dame",                              //
                     "send 171 s:coins s:none", "expect 173 s:none",                              //
                     "send 160 s:Lobby s:forged s:hello", "expect 160 s:Lobby s:" + user + " s:hello",
                     "send 161 s:Lobby s: s:nobody s:psst", "expect 161 s:Lobby s:" + user + " s:nobody s:psst",
                     "send 161 s:Lobby s: s:" + user + " s:me", "expect 161 s:Lobby s:" + user + " s:" + user + " s:me",
                     "expect 161 s:Lobby s:" + user + " s:" + user + " s:me"}),
            "");

  // Guests: the default, whatever is stored.
  EXPECT_EQ(RunPeer(t, port,
                    {"send 100 b:1 s: s:", "expect 101 b:1 i:0 s:Guest", "send 170 s:coins p:7", "expect 172 p:7",
                     "send 160 s:Game s: s:hi", "expect 160 s:Game s:Guest s:hi"}),
            "");

  // Collected after the last peer has finished, so the log covers registrations, failed and
  // successful logins, properties and chat at the Verbose level.
  const std::string everything = master.Everything();
  for (const std::string& secret : {std::string("pw-9f3k"), kSecret}) {
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret << " in:\n" << everything;
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, MasterServicesOverBothTransports, ::testing::Values("enet", "ws"));

// The game's own client facade, two players, against the real master.
TEST(MasterProcessTest, OurClientFacadeRegistersLogsInReadsAndChats) {
  MasterProcess master;
  ASSERT_TRUE(master.started) << master.process->Output() << master.process->Errors();
  // Declared before both clients, which hold on to it, so it outlives them.
  Corvane::NetworkLoop loop;
  auto poll = [&](const std::function<bool()>& done) { return Corvane::testing::PollUntil(loop, done); };
  TrixClientAPI ann(loop), guest(loop);
  for (TrixClientAPI* api : {&ann, &guest}) {
    api->masterServerIp = "127.0.0.1";
    api->masterServerPort = master.port;
    api->Start();
    // The callback captures this local by reference, so the wait for it has to end within the same
    // pass of the loop.
    bool up = false;
    api->ConnectToMasterServer([&] { up = true; }, nullptr);
    ASSERT_TRUE(poll([&] { return up; }));
  }

  // Holds the latest answer: "ok" or the error's number as text. All the callbacks share it, so
  // each request must be followed by wait() before the next is made.
  std::optional<std::string> outcome;
  auto ok = [&] { outcome = "ok"; };
  auto regError = [&](RegistrationError e) { outcome = std::to_string(static_cast<int>(e)); };
  auto loginError = [&](LoginError e) { outcome = std::to_string(static_cast<int>(e)); };
  auto wait = [&] {
    EXPECT_TRUE(poll([&] { return outcome.has_value(); }));
    // Taking the value also empties it; otherwise the next wait() would return at once with the
    // previous answer.
    return std::exchange(outcome, std::nullopt).value_or("no answer");
  };

  ann.Register("ann@x", "Ann", "pw", ok, regError);
  EXPECT_EQ(wait(), "ok");
  // Registering does not log in: the name stays "Anonymous" until the login below succeeds.
  EXPECT_EQ(ann.GetMasterServerClient()->username, "Anonymous");
  ann.Login("Ann", "pw", ok, loginError);
  EXPECT_EQ(wait(), "ok");
  EXPECT_EQ(ann.GetMasterServerClient()->username, "Ann");
  guest.Login("Ann", "wrong", ok, loginError);
  // Depends on ann still being logged in. A wrong password would otherwise give 4, so 7 shows that
  // the session is checked before the password.
  EXPECT_EQ(wait(), "7") << "already logged in, whatever the password";
  guest.LoginAsGuest(ok, loginError);
  EXPECT_EQ(wait(), "ok");
  EXPECT_EQ(guest.GetMasterServerClient()->username, "Guest");

  // Set after Ann's login, so reading -4 instead of the default 0 shows that the value comes from
  // the store at request time and not from a copy made at login.
  ASSERT_EQ(Admin({"--config", master.config.string(), "set-int", "Ann", "level", "-4"}), 0);
  std::optional<int> level;
  ann.GetIntProperty("level", 0, [&](int v) { level = v; });
  ASSERT_TRUE(poll([&] { return level.has_value(); }));
  EXPECT_EQ(level, -4);
  std::optional<std::string> motto;
  ann.GetStringProperty("motto", "none", [&](const std::string& v) { motto = v; });
  ASSERT_TRUE(poll([&] { return motto.has_value(); }));
  EXPECT_EQ(motto, "none");

  std::vector<std::string> heard;
  // The handler is in place before the message is sent, so the delivery cannot slip past it.
  guest.GetMasterServerClientAddon<ChatClientAddon>()->onReceivedPublicChatText =
      [&](const std::string& channel, const std::string& sender, const std::string& text) {
        heard.push_back(channel + "|" + sender + "|" + text);
      };
  ann.GetMasterServerClientAddon<ChatClientAddon>()->SendPublicChatMessage("Lobby", "hi all");
  ASSERT_TRUE(poll([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, std::vector<std::string>{"Lobby|Ann|hi all"});
}

// A database that cannot be opened for writing stops the master at start, with its path
// and the reason in one line, instead of being found out by the players.
TEST(MasterProcessTest, AnUnusableDatabaseStopsTheMasterAtStart) {
  TemporaryFolder folder;
  // 4096 bytes of "x" lack the header every SQLite database starts with, so the file opens but
  // cannot be read as one.
  std::ofstream(folder.Path() / "garbage.s3db") << std::string(4096, 'x');
  // A plain file used as a parent folder makes creating the path below it fail, whatever rights
  // the test runs with.
  std::ofstream(folder.Path() / "plain-file") << "not a folder";
  fs::create_directories(folder.Path() / "occupied.s3db");
  struct Case {
    const char* what;
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {"a folder where the file should be", "occupied.s3db", "it is a folder, not a database file"},
      {"a file that is not a database", "garbage.s3db", "file is not a database"},
      {"a folder that cannot be made", "plain-file/accounts.s3db", "unable to open database file"},
  };
  for (const auto& c : cases) {
    const fs::path path = folder.Path() / c.path;
    const fs::path config = folder.Path() / "master.toml";
    // Opening the stream truncates the file, so each case replaces the configuration of the one
    // before.
    std::ofstream(config) << "databasePath = \"" << path.string() << "\"\n";
    ChildProcess master({kMaster, "--config", config.string(), "-port", std::to_string(FreePort())});
    EXPECT_EQ(master.WaitForExit(), 1) << c.what;
    EXPECT_NE(
        master.Errors().find("trix-master: the account database " + path.string() + " cannot be opened for writing: "),
        std::string::npos)
        << c.what << ": " << master.Errors();
    EXPECT_NE(master.Errors().find(c.reason), std::string::npos) << c.what << ": " << master.Errors();
    // The check has to come before the start line, or a supervisor would take the master for
    // running.
    EXPECT_EQ(master.Output().find("started"), std::string::npos) << c.what;
  }
}

// A store that fails later (its file replaced by a folder): the clients are told, the
// log names the path and the reason once, and says so again when it works again.
TEST(MasterProcessTest, ADatabaseFaultLaterIsLoggedOnceAndItsRecoveryToo) {
  if (!fs::exists(kPython)) GTEST_SKIP() << "no system Python";
  MasterProcess master;
  ASSERT_TRUE(master.started) << master.process->Output() << master.process->Errors();
  EXPECT_EQ(RunPeer("enet", master.port, {"send 102 s:a@x s:ann s:pw-5521", "expect 103 b:1 i:0"}), "");
  const fs::path file = master.folder.Path() / "data" / "accounts.s3db";
  // The main file must go before a folder can take its name. The -wal and -shm files go too, since
  // they belong to the deleted database and must not be paired with the new one.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  fs::create_directories(file);
  // Both account requests get the general code 0: ann's login is not answered with 3, which would
  // wrongly say that she does not exist. Guests need no store, so they still get in and read their
  // default.
  EXPECT_EQ(RunPeer("enet", master.port,
                    {"send 102 s:b@x s:bob s:pw-5521", "expect 103 b:0 i:0",  //
                     "send 100 b:0 s:ann s:pw-5521", "expect 101 b:0 i:0 s:", //
                     "send 100 b:1 s: s:", "expect 101 b:1 i:0 s:Guest",      //
                     "send 170 s:coins p:3", "expect 172 p:3"}),
            "");
  fs::remove(file);
  // Success here means that the master made a new file with its tables while running, with no
  // restart.
  EXPECT_EQ(RunPeer("enet", master.port, {"send 102 s:c@x s:cy s:pw-5521", "expect 103 b:1 i:0"}), "");
  const std::string everything = master.Everything();
  const std::string fault = "The account database " + file.string() + " cannot be used: ";
  const auto first = everything.find(fault);
  EXPECT_NE(first, std::string::npos) << everything;
  // Two requests failed above, yet a second match must not exist. If the first search found
  // nothing, npos + 1 wraps to 0 and this search simply starts from the beginning.
  EXPECT_EQ(everything.find(fault, first + 1), std::string::npos) << "logged once: " << everything;
  EXPECT_NE(everything.find("The account database " + file.string() + " works again"), std::string::npos) << everything;
  EXPECT_EQ(everything.find("pw-5521"), std::string::npos) << everything;
}

// Without databasePath the file is database.s3db in the per-user folder.
TEST(MasterProcessTest, DefaultFileIsInThePerUserFolder) {
  if (!fs::exists(kPython)) GTEST_SKIP() << "no system Python";
  MasterProcess master("");
  ASSERT_TRUE(master.started) << master.process->Output() << master.process->Errors();
  const fs::path file = master.folder.Path() / "xdg" / "database.s3db";
  // Checked before any request is sent, so the file cannot be the work of the first registration.
  EXPECT_TRUE(fs::exists(file)) << "made and checked at start-up";
  EXPECT_EQ(RunPeer("enet", master.port, {"send 102 s:a@x s:ann s:pw", "expect 103 b:1 i:0"}), "");
  EXPECT_TRUE(fs::exists(file));
  std::string listed;
  // Naming the file outright shows that the registration went into this very database and not into
  // another one.
  EXPECT_EQ(Admin({"--database", file.string(), "accounts"}, &listed), 0);
  EXPECT_EQ(listed, "1\tann\ta@x\n");
}

} // namespace
} // namespace trix
