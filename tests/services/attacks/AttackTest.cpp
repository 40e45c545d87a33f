// The servers under hostile load, attacked from outside the process by Python peers
// (python3-enet, python3-websockets, a hand-written ENet peer): every attack fails and a
// well-behaved player is served while it lasts. Also the start-up checks that belong to
// them and the durability of answered registrations across kill -9.
#include <gtest/gtest.h>

#include <signal.h>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/net/roles/RolesTestSupport.h"

namespace trix {
namespace {

namespace fs = std::filesystem;
using Corvane::testing::ChildProcess;
using Corvane::testing::FreePort;
using Corvane::testing::TemporaryFolder;

const std::string kMaster = TRIX_MASTER_EXE;
const std::string kGame = TRIX_GAME_EXE;
const std::string kPython = "/usr/bin/python3";
const std::string kHostile = HOSTILE_PEER_SCRIPT;
const std::string kWirePeer = WIRE_PEER_SCRIPT;

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A peer process run to its end; its report is empty when it passed.
struct Peer {
  explicit Peer(std::vector<std::string> command, std::map<std::string, std::string> environment = {})
      : process(std::move(command), std::move(environment)) {}
  std::string Finish(double seconds = 120) {
    const auto status = process.WaitForExit(seconds);
    if (status == 0) return "";
    return "peer " + (status ? "exited with " + std::to_string(*status) : std::string("did not finish")) + ": " +
           process.Errors();
  }
  ChildProcess process;
};

std::vector<std::string> Hostile(const std::string& mode, int port, const std::string& kind,
                                 std::vector<std::string> args = {}) {
  std::vector<std::string> command{kPython, kHostile, mode, "127.0.0.1", std::to_string(port), kind};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

std::vector<std::string> WirePeer(const std::string& transport, int port, std::vector<std::string> steps) {
  steps.insert(steps.begin(), {kPython, kWirePeer, transport, "127.0.0.1", std::to_string(port)});
  return steps;
}

std::string Python(std::vector<std::string> args, std::string* output = nullptr) {
  args.insert(args.begin(), {kPython, kHostile});
  Peer peer(args);
  const std::string report = peer.Finish();
  if (output != nullptr) *output = peer.process.Output();
  return report;
}

// A server process on a free port with its own folder; stopped at the end.
class Server {
 public:
  // role "master" or "game"; settings go to its configuration file; prefix wraps the command (prlimit).
  Server(const std::string& role, const std::string& settings, std::vector<std::string> prefix = {}) {
    port = FreePort();
    config = folder.Path() / (role + ".toml");
    std::ofstream(config) << "logLevel = \"Verbose\"\nlogPath = \"logs/server.log\"\n" << settings;
    std::vector<std::string> command = std::move(prefix);
    const std::string p = std::to_string(port);
    if (role == "master") {
      command.insert(command.end(), {kMaster, "--config", config.string(), "-port", p});
      startLine = "Master server started at IP address 127.0.0.1 and port " + p + "\n";
    } else {
      command.insert(command.end(), {kGame, "--config", config.string(), "-ip", "127.0.0.1", "-port", p, "-master-ip",
                                     "127.0.0.1", "-master-port", "1"});
      startLine = "Game server started at IP address 127.0.0.1 and port " + p +
                  ", with master server IP address = 127.0.0.1 and port = 1\n";
    }
    this->command = command;
    Start();
  }
  ~Server() { Stop(); }

  void Start() {
    stopped = false;
    process = std::make_unique<ChildProcess>(
        command, std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (folder.Path() / "xdg").string()}});
    started = process->WaitForOutput(startLine);
  }
  void Stop() {
    if (!process || stopped) return;
    stopped = true;
    process->Signal(SIGTERM);
    process->WaitForExit();
  }
  void Kill() {
    process->Signal(SIGKILL);
    process->WaitForExit();
  }
  // Everything it wrote (its log file and console); stops it first, so nothing is missed.
  std::string Everything() {
    Stop();
    return Read(folder.Path() / "logs" / "server.log") + process->Output() + process->Errors();
  }
  std::string Pid() const {
    // The first child of a prlimit wrapper is the server itself (prlimit execs it).
    return std::to_string(process->Pid());
  }
  fs::path Database() const { return folder.Path() / "accounts.s3db"; }

  TemporaryFolder folder;
  fs::path config;
  std::vector<std::string> command;
  std::string startLine;
  int port = 0;
  std::unique_ptr<ChildProcess> process;
  bool started = false;
  bool stopped = false;
};

const char* kMasterSettings = "guestName = \"Guest\"\ndatabasePath = \"accounts.s3db\"\n";

class Attacks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kPython)) GTEST_SKIP() << "no system Python";
  }
};

// Idle TCP connections by the hundred under a descriptor limit of 64: the server keeps
// descriptors free for itself and does not spin; the players are served over ENet (a
// named login needs the account database, so a descriptor), then over WebSocket.
TEST_F(Attacks, AcceptFloodUnderALowDescriptorLimitLeavesThePlayersServed) {
  Server master("master", kMasterSettings, {"/usr/bin/prlimit", "--nofile=64:64"});
  ASSERT_TRUE(master.started) << master.process->Errors();
  ASSERT_EQ(Peer(WirePeer("enet", master.port, {"send 102 s:a@x s:ann s:pw", "expect 103 b:1 i:0"})).Finish(), "");
  Peer flood(Hostile("accept-flood", master.port, "master", {"200"}));
  EXPECT_TRUE(flood.process.WaitForOutput("flooding\n", 60)) << flood.process.Errors();
  EXPECT_EQ(Peer(WirePeer("enet", master.port, {"send 100 b:0 s:ann s:pw", "expect 101 b:1 i:0 s:ann"})).Finish(), "");
  EXPECT_EQ(flood.Finish(), "");
  EXPECT_NE(master.Everything().find("descriptors the server keeps free"), std::string::npos)
      << "the flood never came near the descriptor limit, so it tested nothing";
}

TEST_F(Attacks, WebSocketConnectionsCountAgainstTheConnectionLimit) {
  struct Case {
    const char* role;
    const char* settings;
    int connections;
    int allowed;
  };
  const std::vector<Case> cases = {
      {"master", "guestName = \"Guest\"\nmaxPlayers = 5\n", 20, 5}, {"game", "", 30, 8}, // the layer's default limit
  };
  for (const auto& c : cases) {
    Server server(c.role, c.settings);
    ASSERT_TRUE(server.started) << server.process->Errors();
    EXPECT_EQ(Peer(Hostile("ws-limit", server.port, c.role, {std::to_string(c.connections), std::to_string(c.allowed)}))
                  .Finish(),
              "")
        << c.role;
  }
}

// A frame is at most one packet: a 60 KB registration is refused on both transports and
// nothing of it is stored.
TEST_F(Attacks, OversizedFramesAreRefusedOnBothTransports) {
  Server master("master", kMasterSettings);
  ASSERT_TRUE(master.started) << master.process->Errors();
  EXPECT_EQ(Peer(Hostile("big-frame", master.port, "master", {"huge"})).Finish(), "");
  EXPECT_EQ(Peer(WirePeer("enet", master.port, {"send 102 s:ok@x s:fine s:pw", "expect 103 b:1 i:0"})).Finish(), "");
  std::string names;
  ASSERT_EQ(Python({"db-names", master.Database().string()}, &names), "");
  EXPECT_EQ(names, "fine\n");
}

// A hand-written ENet peer begins thousands of packets and finishes none: the server
// parks a few frames' worth per peer, not tens of megabytes.
TEST_F(Attacks, UnfinishedPacketsHoldLittleMemory) {
  Server master("master", kMasterSettings);
  ASSERT_TRUE(master.started) << master.process->Errors();
  Peer peer(Hostile("park-fragments", master.port, "master", {"20000"}), {{"PID", master.Pid()}});
  ASSERT_EQ(peer.Finish(), "");
  std::istringstream said(peer.process.Output());
  std::string word;
  long before = 0;
  long after = 0;
  said >> word >> before >> after;
  ASSERT_EQ(word, "resident") << peer.process.Output();
  // Two peers times 20000 begun packets of 1440 bytes would be about 57 MB.
  EXPECT_LT(after - before, 16 * 1024) << "resident KiB before " << before << ", after " << after;
}

// A WebSocket client sends a million pings and reads none of the answers: its send queue
// is bounded, so the server closes it instead of growing by tens of megabytes.
TEST_F(Attacks, ASlowWebSocketReaderIsClosedAndTheMemoryStaysFlat) {
  // Under AddressSanitizer freed blocks are held back (hundreds of MB): none here, so the
  // resident size shows what the server keeps.
  const char* asan = std::getenv("ASAN_OPTIONS");
  Server master(
      "master", kMasterSettings,
      {"/usr/bin/env", std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "quarantine_size_mb=0"});
  ASSERT_TRUE(master.started) << master.process->Errors();
  Peer peer(Hostile("ws-slow-reader", master.port, "master", {"1000000"}), {{"PID", master.Pid()}});
  ASSERT_EQ(peer.Finish(), "");
  std::istringstream said(peer.process.Output());
  std::string word, closedWord;
  long before = 0;
  long after = 0;
  int closed = 0;
  said >> word >> before >> after >> closedWord >> closed;
  ASSERT_EQ(word, "resident") << peer.process.Output();
  EXPECT_EQ(closed, 1) << "the server kept the connection that reads nothing";
  EXPECT_LT(after - before, 8 * 1024) << "resident KiB before " << before << ", after " << after;
  EXPECT_NE(master.Everything().find("reads too slowly"), std::string::npos) << master.Everything();
}

// Connections that never finish their handshake lose their slot long before ENet's own
// timeout; a game server (8 slots) full of them lets the player in once they are dropped.
TEST_F(Attacks, HalfOpenHandshakesAreDroppedAndThePlayerGetsIn) {
  Server game("game", "");
  ASSERT_TRUE(game.started) << game.process->Errors();
  EXPECT_EQ(Peer(Hostile("half-open", game.port, "game", {"8"})).Finish(), "");
  EXPECT_NE(game.Everything().find("did not complete their handshake in time"), std::string::npos)
      << "the player got in without the half-open connections being dropped";
}

// An account whose name is too long for its login answer (stored before names were
// limited) is refused with an answer, and its name is not left locked by an entry.
TEST_F(Attacks, ALoginWhoseAnswerCannotTravelAdmitsNobody) {
  Server master("master", kMasterSettings);
  ASSERT_TRUE(master.started) << master.process->Errors();
  // The request (1440 bytes with a one-byte password) fits a frame; its answer would not.
  const std::string name(1430, 'n');
  ASSERT_EQ(Python({"db-add", master.Database().string(), name, "p"}), "");
  EXPECT_EQ(Peer(WirePeer("enet", master.port,
                          {"send 100 b:0 s:" + name + " s:p", "expect 101 b:0 i:4 s:", //
                           "send 100 b:0 s:" + name + " s:p", "expect 101 b:0 i:4 s:", // not "already logged in"
                           "send 100 b:1 s: s:", "expect 101 b:1 i:0 s:Guest", "send 160 s:Lobby s: s:hi",
                           "expect 160 s:Lobby s:Guest s:hi"}))
                .Finish(),
            "");
}

// Names that cannot travel in an answer or a chat line, that show as someone else, or
// that pass for the guests are refused at registration; bytes that are not UTF-8 are
// refused by the reader (no answer: the next request's answer comes first).
TEST_F(Attacks, RegistrationRefusesNamesThatCannotTravelOrPassForOthers) {
  Server master("master", kMasterSettings);
  ASSERT_TRUE(master.started) << master.process->Errors();
  const std::string missingEmail = "expect 103 b:0 i:1";
  const std::string missingName = "expect 103 b:0 i:2";
  // Hex of a registration frame: e-mail "a@x", the name's bytes, password "pw".
  auto raw = [](const std::string& nameHex, int nameBytes) {
    char head[64];
    const int payload = 2 + 3 + 2 + nameBytes + 2 + 2;
    std::snprintf(head, sizeof head,
                  "raw %02x%02x6600"
                  "0300614078"
                  "%02x00",
                  payload & 0xFF, payload >> 8, nameBytes);
    return std::string(head) + nameHex + "02007077";
  };
  EXPECT_EQ(Peer(WirePeer("enet", master.port,
                          {
                              "send 102 s:ann@x s:ann s:pw",
                              "expect 103 b:1 i:0", //
                              raw("616e6e00", 4),
                              missingName, // "ann" and a NUL
                              raw("616e6e0a", 4),
                              missingName, // a line feed
                              raw("e280ae6e6e61", 6),
                              missingName, // right-to-left override
                              raw("e281a7616e6e", 6),
                              missingName,        // an isolate
                              raw("616e6ec3", 4), // not UTF-8: no answer
                              "send 102 s:c@x x:65 s:pw",
                              missingName, // too long
                              "send 102 s:d@x s:" + std::string(64, 'd') + " s:pw",
                              "expect 103 b:1 i:0",
                              "send 102 s:e@x s:a,0, s:pw",
                              missingName, // would break a room roster
                              "send 102 s:g@x s:Guest s:pw",
                              "expect 103 b:0 i:5",
                              "send 102 s:" + std::string(255, 'm') + " s:mm s:pw",
                              missingEmail,
                              "send 102 s:فاطمة@x s:فاطمة s:pw",
                              "expect 103 b:1 i:0", // Arabic is welcome
                          }))
                .Finish(),
            "");
  std::string names;
  ASSERT_EQ(Python({"db-names", master.Database().string()}, &names), "");
  EXPECT_EQ(names, "ann\n" + std::string(64, 'd') + "\nفاطمة\n");
}

// A packet full of logins costs one derivation: one answer, the rest dropped until it
// is sent; meanwhile another player is served.
TEST_F(Attacks, OneAuthenticationRequestInFlightPerConnection) {
  Server master("master", kMasterSettings);
  ASSERT_TRUE(master.started) << master.process->Errors();
  ASSERT_EQ(Peer(WirePeer("enet", master.port, {"send 102 s:a@x s:ann s:pw", "expect 103 b:1 i:0"})).Finish(), "");
  // 100 logins of "ann" with a wrong password in one packet (13 bytes each).
  std::string packet = "raw ";
  for (int i = 0; i < 100; ++i)
    packet +=
        "0900"
        "6400"
        "00"
        "0300616e6e"
        "0100"
        "78";
  std::string manyRegistrations = "raw ";
  for (int i = 0; i < 60; ++i)
    manyRegistrations +=
        "0e00"
        "6600"
        "0300624078"
        "0300626f62"
        "02007077";
  Peer attacker(WirePeer("enet", master.port,
                         {packet, "expect 101 b:0 i:4 s:", manyRegistrations, "expect 103 b:1 i:0",
                          // The next answer is this refusal's, so every other frame was dropped.
                          "send 102 s: s:a s:b", "expect 103 b:0 i:1"}));
  Peer player(WirePeer("ws", master.port,
                       {"send 100 b:1 s: s:", "expect 101 b:1 i:0 s:Guest", "send 160 s:Lobby s: s:hi",
                        "expect 160 s:Lobby s:Guest s:hi"}));
  EXPECT_EQ(attacker.Finish(), "");
  EXPECT_EQ(player.Finish(), "");
}

// With the limit set for loopback too: after the burst, an address's logins and
// registrations are refused until it refills; guest entry costs nothing and still works.
TEST_F(Attacks, LoginsAndRegistrationsAreLimitedPerAddress) {
  Server master("master", std::string(kMasterSettings) +
                              "authRateLimitLoopback = true\nauthRequestsPerMinute = 1\nauthBurst = 2\n");
  ASSERT_TRUE(master.started) << master.process->Errors();
  EXPECT_EQ(Peer(WirePeer("enet", master.port,
                          {"send 100 b:0 s:nobody s:pw", "expect 101 b:0 i:3 s:", //
                           "send 102 s:r@x s:rita s:pw", "expect 103 b:1 i:0",    //
                           "send 100 b:0 s:rita s:pw", "expect 101 b:0 i:5 s:",   // refused: try later
                           "send 102 s:s@x s:sam s:pw", "expect 103 b:0 i:0",     //
                           "send 100 b:1 s: s:", "expect 101 b:1 i:0 s:Guest"}))
                .Finish(),
            "");
}

// A chat line whose echo cannot be framed is refused once, before the fan-out, however
// many players would have received it.
TEST_F(Attacks, AChatEchoThatCannotTravelIsRefusedWithOneLine) {
  Server master("master", "guestName = \"" + std::string(60, 'G') + "\"\n");
  ASSERT_TRUE(master.started) << master.process->Errors();
  EXPECT_EQ(Peer(Hostile("chat-echo", master.port, "master", {"5"})).Finish(), "");
  const std::string said = master.Everything();
  EXPECT_EQ(Count(said, "not relayed"), 1) << said;
  EXPECT_EQ(Count(said, "not sent"), 0) << said;
}

// Registrations in flight, the master killed with SIGKILL and started again: every
// registration that was answered is there, and the database is sound.
TEST_F(Attacks, KillNineKeepsEveryAnsweredRegistration) {
  Server master("master", kMasterSettings);
  ASSERT_TRUE(master.started) << master.process->Errors();
  std::vector<std::unique_ptr<Peer>> writers;
  for (int w = 0; w < 4; ++w) {
    writers.push_back(std::make_unique<Peer>(
        Hostile("register-stream", master.port, "master", {"w" + std::to_string(w) + "n", "400"})));
  }
  // Some answers first, then the kill in the middle of the stream.
  ASSERT_TRUE(writers[0]->process.WaitForOutput("registered w0n20\n", 120)) << writers[0]->process.Errors();
  master.Kill();
  std::set<std::string> answered;
  for (auto& writer : writers) {
    writer->Finish(60);
    std::istringstream lines(writer->process.Output());
    std::string word, name;
    while (lines >> word >> name) answered.insert(name);
  }
  ASSERT_GT(answered.size(), 20u);
  master.Start();
  ASSERT_TRUE(master.started) << master.process->Errors();
  std::string names;
  ASSERT_EQ(Python({"db-names", master.Database().string()}, &names), "");
  std::set<std::string> stored;
  std::istringstream lines(names);
  for (std::string name; std::getline(lines, name);) stored.insert(name);
  for (const auto& name : answered) EXPECT_EQ(stored.count(name), 1u) << name << " was answered but is lost";
  std::string check;
  ASSERT_EQ(Python({"db-check", master.Database().string()}, &check), "");
  EXPECT_EQ(check, "ok\n");
  // And the restarted master serves it.
  EXPECT_EQ(Peer(WirePeer("enet", master.port, {"send 100 b:0 s:w0n0 s:pw-0", "expect 101 b:1 i:0 s:w0n0"})).Finish(),
            "");
}

TEST(StartUpChecks, GameServerRefusesPortZeroAndMasterWarnsOfNamelessGuests) {
  ChildProcess game({kGame, "-ip", "127.0.0.1", "-port", "0", "-master-ip", "127.0.0.1", "-master-port", "1"});
  EXPECT_EQ(game.WaitForExit(), 2);
  EXPECT_NE(game.Errors().find("-port 0 is not allowed for a game server"), std::string::npos) << game.Errors();

  TemporaryFolder folder;
  const int port = FreePort();
  const fs::path config = folder.Path() / "master.toml";
  std::ofstream(config) << "allowGuests = true\n";
  ChildProcess master({kMaster, "--config", config.string(), "-port", std::to_string(port)},
                      {{"XDG_CONFIG_HOME", (folder.Path() / "xdg").string()}});
  EXPECT_TRUE(master.WaitForOutput("Master server started"));
  master.Signal(SIGTERM);
  master.WaitForExit();
  EXPECT_NE(master.Errors().find("guests are allowed but guestName is empty"), std::string::npos) << master.Errors();
}

} // namespace
} // namespace trix
