// The three server executables, started for real on loopback and spoken to by peers
// written apart from this code base (Python's ENet and WebSocket clients).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../RolesTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace Corvane::testing {
namespace {

namespace fs = std::filesystem;

const std::string kMaster = TRIX_MASTER_EXE;
const std::string kZone = TRIX_ZONE_EXE;
const std::string kGame = TRIX_GAME_EXE;
const std::string kPython = "/usr/bin/python3";
const std::string kPeer = WIRE_PEER_SCRIPT;
const fs::path kExampleConfigs = EXAMPLE_CONFIG_DIR;

std::string Port(int port) { return std::to_string(port); }

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the peer to its end; empty when every step passed, else what it reported.
std::string RunPeer(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {kPython, kPeer});
  ChildProcess peer(arguments);
  const auto status = peer.WaitForExit(60);
  if (status == 0) return "";
  return "peer " + (status ? "exited with " + std::to_string(*status) : std::string("did not finish")) + ": " +
         peer.Errors();
}

// A server that has logged its start line; stopped with SIGTERM by the test or killed.
struct RunningServer {
  RunningServer(std::vector<std::string> command, const std::string& startLine,
                std::map<std::string, std::string> environment = {})
      : process(std::move(command), std::move(environment)) {
    started = process.WaitForOutput(startLine);
  }
  // Stops it the clean way: exit status 0 and the stop line.
  void Stop(const std::string& stoppedLine) {
    process.Signal(SIGTERM);
    EXPECT_EQ(process.WaitForExit(), 0) << process.Errors();
    EXPECT_NE(process.Output().find(stoppedLine + " (SIGTERM)"), std::string::npos) << process.Output();
  }
  ChildProcess process;
  bool started = false;
};

std::string MasterStart(const std::string& ip, int port) {
  return "Master server started at IP address " + ip + " and port " + Port(port) + "\n";
}
std::string GameStart(int port, int masterPort) {
  return "Game server started at IP address 127.0.0.1 and port " + Port(port) +
         ", with master server IP address = 127.0.0.1 and port = " + Port(masterPort) + "\n";
}

// A game server as a zone starts it, for a master that is not there.
std::vector<std::string> GameCommand(int port) {
  return {kGame, "-ip", "127.0.0.1", "-port", Port(port), "-master-ip", "127.0.0.1", "-master-port", "1"};
}

TEST(ServerProcesses, EveryExecutableAnswersHelp) {
  for (const auto& [exe, usage] :
       {std::pair{kMaster, "Usage: trix-master"}, {kZone, "Usage: trix-zone"}, {kGame, "Usage: trix-game"}}) {
    ChildProcess process({exe, "--help"});
    EXPECT_EQ(process.WaitForExit(), 0) << exe;
    EXPECT_EQ(process.Output().rfind(usage, 0), 0u) << process.Output();
  }
}

// The shipped example files start each role; the start line goes to the console and the
// log file, the stop is clean, and the registration id shows up in neither.
TEST(ServerProcesses, ExampleConfigurationsStartEveryRole) {
  TemporaryFolder folder;
  const fs::path configs = folder.Path() / "config";
  fs::create_directories(configs);
  for (const char* name : {"master.toml", "zone.toml", "game.toml"}) fs::copy(kExampleConfigs / name, configs / name);
  const std::string secret = "change-me-to-a-long-random-text";
  ASSERT_NE(Read(configs / "master.toml").find(secret), std::string::npos);

  const int masterPort = FreePort();
  const int zonePort = FreePort();
  const int gamePort = FreePort();
  RunningServer master({kMaster, "--config", (configs / "master.toml").string(), "-port", Port(masterPort)},
                       MasterStart("127.0.0.1", masterPort));
  ASSERT_TRUE(master.started) << master.process.Output() << master.process.Errors();
  RunningServer zone({kZone, "-port", Port(zonePort), "-master-port", Port(masterPort)},
                     "Zone server started at IP address 127.0.0.1 and port " + Port(zonePort) +
                         ", with master server IP address = 127.0.0.1 and port = " + Port(masterPort) + "\n",
                     {{"TRIX_CONFIG", (configs / "zone.toml").string()}});
  ASSERT_TRUE(zone.started) << zone.process.Output() << zone.process.Errors();
  // As a zone starts it: exactly the four options, then the batch-mode words.
  RunningServer game({kGame, "-ip", "127.0.0.1", "-port", Port(gamePort), "-master-ip", "127.0.0.1", "-master-port",
                      Port(masterPort), "-batchmode", "-nographics"},
                     GameStart(gamePort, masterPort), {{"TRIX_CONFIG", (configs / "game.toml").string()}});
  ASSERT_TRUE(game.started) << game.process.Output() << game.process.Errors();

  game.Stop("Game server stopped");
  zone.Stop("Zone server stopped");
  master.Stop("Master server stopped");
  for (const char* name : {"master", "zone", "game"}) {
    const std::string log = Read(folder.Path() / "build" / "logs" / (std::string(name) + ".log"));
    EXPECT_NE(log.find(" server started at IP address 127.0.0.1"), std::string::npos) << name << ": " << log;
    EXPECT_NE(log.find(" server stopped (SIGTERM)"), std::string::npos) << name << ": " << log;
    EXPECT_EQ(log.find(secret), std::string::npos) << name;
  }
  for (RunningServer* server : {&master, &zone, &game}) {
    EXPECT_EQ(server->process.Output().find(secret), std::string::npos);
    EXPECT_EQ(server->process.Errors().find(secret), std::string::npos);
  }
}

class OverBothTransports : public ::testing::TestWithParam<const char*> {};

// The master takes no player information: the chat of a connection that only sent it is
// not heard; after a guest entry it is, under the guest name.
TEST_P(OverBothTransports, MasterAnswersGuestEntryAndIgnoresPlayerInformation) {
  TemporaryFolder folder;
  const int port = FreePort();
  Write(folder.Path() / "master.toml", "guestName = \"Visitor\"\nport = " + Port(port) + "\n");
  RunningServer master({kMaster, "--config", (folder.Path() / "master.toml").string()}, MasterStart("127.0.0.1", port),
                       {{"XDG_CONFIG_HOME", folder.Path().string()}});
  ASSERT_TRUE(master.started) << master.process.Errors();
  EXPECT_EQ(RunPeer({GetParam(), "127.0.0.1", Port(port), "send 150 s:alice s:Guest,3,", "send 160 s:Lobby s: s:x",
                     "send 100 b:1 s: s:", "expect 101 b:1 i:0 s:Visitor", "send 160 s:Lobby s: s:y",
                     "expect 160 s:Lobby s:Visitor s:y"}),
            "");
  master.Stop("Master server stopped");
}

// Bad bytes get no answer and do no harm; a frame the server would have to send over the
// size limit is refused; the player information then makes the chat heard under its name.
TEST_P(OverBothTransports, GameServerIgnoresBadFramesAndServesThePlayer) {
  const int port = FreePort();
  RunningServer game(GameCommand(port), GameStart(port, 1));
  ASSERT_TRUE(game.started) << game.process.Errors();
  EXPECT_EQ(RunPeer({GetParam(), "127.0.0.1", Port(port),
                     "send 160 s:Game s: s:unnamed", // no player yet: not heard
                     "raw 0a00960003",               // frame cut short
                     "send 150 p:70000",             // record that cannot be read
                     "send 999 s:nobody",            // type without handler
                     "send 32", "send 33",           // the layer's own events cannot be faked
                     "send 150 s:alice s:Guest,3,",
                     "send 160 s:Game s: x:1426", // fits; its echo would not
                     "send 160 s:Game s: s:hello", "expect 160 s:Game s:alice s:hello",
                     "send 150 s:alicia s:Guest,3,", // renames, never a second entry
                     "send 160 s:Game s: s:again", "expect 160 s:Game s:alicia s:again"}),
            "");
  // Still serving.
  EXPECT_EQ(RunPeer({GetParam(), "127.0.0.1", Port(port), "send 150 s:bob s:Guest,0,", "send 160 s:Game s: s:hi",
                     "expect 160 s:Game s:bob s:hi"}),
            "");
  game.Stop("Game server stopped");
}

INSTANTIATE_TEST_SUITE_P(Transports, OverBothTransports, ::testing::Values("enet", "ws"));

// The master's limit is maxPlayers; a game server keeps the layer's 8.
TEST(ServerProcesses, ConnectionLimits) {
  TemporaryFolder folder;
  const int masterPort = FreePort();
  Write(folder.Path() / "master.toml", "maxPlayers = 2\n");
  RunningServer master({kMaster, "--config", (folder.Path() / "master.toml").string(), "-port", Port(masterPort)},
                       MasterStart("127.0.0.1", masterPort));
  ASSERT_TRUE(master.started);
  EXPECT_EQ(RunPeer({"enet-limit", "127.0.0.1", Port(masterPort), "2"}), "");
  master.Stop("Master server stopped");

  const int gamePort = FreePort();
  RunningServer game(GameCommand(gamePort), GameStart(gamePort, 1));
  ASSERT_TRUE(game.started);
  EXPECT_EQ(RunPeer({"enet-limit", "127.0.0.1", Port(gamePort), "8"}), "");
  game.Stop("Game server stopped");
}

// Options are pairs looked up literally and the command line wins over the file; a value
// that cannot be used stops the process (status 2) instead of starting on other settings.
TEST(ServerProcesses, CommandLineRules) {
  TemporaryFolder folder;
  const int filePort = FreePort();
  const int optionPort = FreePort();
  const std::string config = (folder.Path() / "master.toml").string();
  Write(config, "port = " + Port(filePort) + "\n");
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string startLine; // empty: refused
    std::string message;
  };
  const Case cases[] = {
      {"option as the last argument", {"-port"}, "", "trix-master: -port is the last argument and has no value"},
      {"port that is no number", {"-port", "80a"}, "", "trix-master: -port '80a' is not a number"},
      {"command line over the file", {"-port", Port(optionPort)}, MasterStart("127.0.0.1", optionPort), ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> command{kMaster, "--config", config};
    command.insert(command.end(), c.options.begin(), c.options.end());
    if (c.startLine.empty()) {
      ChildProcess refused(command);
      EXPECT_EQ(refused.WaitForExit(), 2) << c.what;
      EXPECT_NE(refused.Errors().find(c.message), std::string::npos) << c.what << ": " << refused.Errors();
      EXPECT_EQ(refused.Output().find("started"), std::string::npos) << c.what;
      continue;
    }
    RunningServer master(command, c.startLine);
    EXPECT_TRUE(master.started) << c.what << ": " << master.process.Output() << master.process.Errors();
    master.Stop("Master server stopped");
  }
  // An option word taken as the address: nothing can listen there.
  ChildProcess wordAsAddress({kMaster, "--config", config, "-ip", "-port", Port(optionPort)});
  EXPECT_EQ(wordAsAddress.WaitForExit(), 1);
  EXPECT_NE(wordAsAddress.Errors().find("cannot listen for WebSocket clients on -port port " + Port(optionPort)),
            std::string::npos)
      << wordAsAddress.Errors();
  // A folder is no configuration file.
  ChildProcess folderAsFile({kMaster, "--config", folder.Path().string()});
  EXPECT_EQ(folderAsFile.WaitForExit(), 2);
  EXPECT_NE(folderAsFile.Errors().find("is a folder, not a configuration file"), std::string::npos)
      << folderAsFile.Errors();
}

// A role that cannot listen on its port says so in one line naming the address and the
// reason, and ends with status 1 instead of running deaf.
TEST(ServerProcesses, ATakenPortStopsEveryRoleWithStatusOne) {
  const int port = FreePort();
  RunningServer first({kMaster, "-ip", "127.0.0.1", "-port", Port(port)}, MasterStart("127.0.0.1", port));
  ASSERT_TRUE(first.started) << first.process.Errors();
  struct Case {
    const char* what;
    std::vector<std::string> command;
    std::string message;
  };
  const Case cases[] = {
      {"second master",
       {kMaster, "-ip", "127.0.0.1", "-port", Port(port)},
       "trix-master: cannot listen for WebSocket clients on 127.0.0.1 port " + Port(port) +
           " (TCP): Address already in use"},
      {"zone",
       {kZone, "-ip", "127.0.0.1", "-port", Port(port), "-master-ip", "127.0.0.1", "-master-port", "1"},
       "trix-zone: cannot listen for ENet clients on 127.0.0.1 port " + Port(port) + " (UDP): Address already in use"},
      {"game server", GameCommand(port),
       "trix-game: cannot listen for WebSocket clients on 127.0.0.1 port " + Port(port) +
           " (TCP): Address already in use"},
  };
  for (const auto& c : cases) {
    ChildProcess second(c.command);
    EXPECT_EQ(second.WaitForExit(), 1) << c.what;
    EXPECT_NE(second.Errors().find(c.message), std::string::npos) << c.what << ": " << second.Errors();
    EXPECT_EQ(second.Output().find(" started at"), std::string::npos) << c.what << ": " << second.Output();
  }
  first.Stop("Master server stopped");
}

// What would otherwise fail in silence is said once: a master that cannot be reached, a
// game server that no zone hands a room, the example's registration id kept.
TEST(ServerProcesses, SilentFailuresGetOneLogLineEach) {
  TemporaryFolder folder;
  const int nobody = FreePort();
  ChildProcess zone(
      {kZone, "-ip", "127.0.0.1", "-port", Port(FreePort()), "-master-ip", "127.0.0.1", "-master-port", Port(nobody)});
  ChildProcess game(GameCommand(FreePort()));
  const std::string config = (folder.Path() / "master.toml").string();
  Write(config, "gameServerRegistrationId = \"change-me-to-a-long-random-text\"\ndatabasePath = \"" +
                    (folder.Path() / "db.s3db").string() + "\"\n");
  const int masterPort = FreePort();
  RunningServer master({kMaster, "--config", config, "-port", Port(masterPort)}, MasterStart("127.0.0.1", masterPort));
  ASSERT_TRUE(master.started) << master.process.Errors();
  EXPECT_NE(master.process.Errors().find("gameServerRegistrationId is the example's placeholder"), std::string::npos)
      << master.process.Errors();
  EXPECT_TRUE(zone.WaitForOutput("Cannot reach the master server at 127.0.0.1 port " + Port(nobody)))
      << zone.Output() << zone.Errors();
  EXPECT_TRUE(game.WaitForOutput("No zone server has handed over a room yet")) << game.Output() << game.Errors();
  master.Stop("Master server stopped");
}

// A bad file or value stops the process at once with a message naming file, key and problem.
TEST(ServerProcesses, BadConfigurationStopsWithFileKeyAndProblem) {
  TemporaryFolder folder;
  const fs::path file = folder.Path() / "role.toml";
  struct Case {
    std::string exe;
    std::string text;
    std::string message;
    bool throughEnvironment;
  };
  const std::string path = file.string();
  const Case cases[] = {
      {kMaster, "port = \"8000\"\n", path + ":1: key 'port': expected an integer, found a string", false},
      {kMaster, "allowGuests = true\nallowGuest = false\n",
       path + ":2: key 'allowGuest': unknown setting for this server; check its spelling", true},
      {kZone, "maxGameServers = 70000\n", path + ":1: key 'maxGameServers': 70000 is out of range (0 to 65535)", false},
      {kGame, "logLevel = \"Debug\"\n",
       path + ":1: key 'logLevel': 'Debug' is not one of \"None\", \"Error\", \"Warning\" or \"Verbose\"", true},
      {kGame, "useNetworkManager = true\n", path + ":1: key 'useNetworkManager': only false is supported", false},
      {kZone, "properties = [ { name = \"mode\" } ]\n", path + ":1: key 'properties[0]': missing the key 'value'",
       false},
      {kMaster, "port = = 1\n", path + ":1: not valid TOML: ", false},
      // its folder would have to be the file itself
      {kGame, "logPath = \"role.toml/game.log\"\n", path + ":1: key 'logPath': its folder " + path, true},
  };
  for (const auto& c : cases) {
    Write(file, c.text);
    std::vector<std::string> command{c.exe, "-ip", "127.0.0.1"};
    std::map<std::string, std::string> environment{{"TRIX_CONFIG", ""}};
    if (c.throughEnvironment) {
      environment["TRIX_CONFIG"] = path;
    } else {
      command.insert(command.end(), {"--config", path});
    }
    ChildProcess process(command, environment);
    EXPECT_EQ(process.WaitForExit(), 2) << c.text;
    EXPECT_NE(process.Errors().find(c.message), std::string::npos) << process.Errors();
    EXPECT_EQ(process.Output().find("started"), std::string::npos);
  }
  ChildProcess missing({kMaster, "--config", (folder.Path() / "none.toml").string()});
  EXPECT_EQ(missing.WaitForExit(), 2);
  EXPECT_NE(missing.Errors().find((folder.Path() / "none.toml").string() + ": cannot be opened for reading"),
            std::string::npos)
      << missing.Errors();
}

} // namespace
} // namespace Corvane::testing
