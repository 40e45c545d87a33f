// The server roles in process: the master's limits and start line, the zone's port pool and
// registration, the game server's start and stop, and the order of their addons.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RolesTestSupport.h"
#include "engine/core/Clock.h"
#include "engine/core/MainLoop.h"
#include "match/TrixGameServer.h"
#include "net/core/NetworkProtocols.h"
#include "net/core/SendPlayerDataMessage.h"
#include "net/roles/GameServer.h"
#include "net/roles/MasterServer.h"
#include "net/roles/ZoneServer.h"
#include "net/rooms/RegisterZoneServerMessage.h"
#include "net/transport/NetworkClient.h"
#include "net/transport/NetworkMessageType.h"

namespace Corvane {
namespace {

using testing::FreePort;
using testing::PollUntil;

// Runs real role servers and clients in one process, all on the fixture's network loop. Network
// results show up only while that loop is polled, so the tests wait for a condition before they
// check anything that crosses a connection. Start-up steps need no waiting and are compared right
// after Start. Addons and server subclasses write what happens to them into a journal owned by the
// test, and comparing the whole journal checks both content and order.
constexpr std::uint16_t kProbe = 999;

// Records what reaches it, tagged with its name, into a shared journal.
class RecordingAddon : public ServerAddon {
 public:
  // The journal is kept by reference, so it must outlive the addon. Tests therefore declare it
  // before the server that owns the addons.
  RecordingAddon(std::string name, std::vector<std::string>& journal) : _name(std::move(name)), _journal(journal) {}
  void OnDisconnectedFromBaseServer(const ConnectionPtr& connection) override {
    _journal.push_back(_name + " lost " + std::to_string(connection->ConnectionId()));
  }
  // Only notes the moment of the call and registers no handler, so the journal shows when and in
  // which order the server enabled its addons.
  void RegisterNetworkHandlers() override { _journal.push_back(_name + " enabled"); }

 private:
  std::string _name;
  std::vector<std::string>& _journal;
};

ServerAddonFactories Recorders(std::vector<std::string>& journal, std::vector<std::string> names) {
  ServerAddonFactories factories;
  for (auto& name : names) {
    // The name is captured by value because the parameter it comes from is gone when the server
    // calls the factory. The journal is captured by reference so that all addons write to the same
    // one.
    factories.push_back([&journal, name] { return std::make_unique<RecordingAddon>(name, journal); });
  }
  return factories;
}

class Roles : public ::testing::Test {
 protected:
  // Connects a client of ours to (127.0.0.1, port).
  std::unique_ptr<NetworkClient> Connect(int port) {
    auto client = std::make_unique<NetworkClient>(loop);
    bool up = false;
    // The handler refers to a local variable, so it has to be removed before this method returns.
    client->RegisterHandler(NetworkMessageType::Connected, [&up](NetworkMessage&) { up = true; });
    client->Connect("127.0.0.1", port);
    // On a timeout the test is marked as failed but still gets the client back, so callers need no
    // null check.
    EXPECT_TRUE(PollUntil(loop, [&] { return up; }));
    client->UnregisterHandler(NetworkMessageType::Connected);
    return client;
  }

  // Sends a probe and waits until the server has handled it: everything sent before on
  // the same connection has been handled too (one reliable, ordered channel).
  void Settle(RoleServer& server, NetworkClient& client) {
    bool seen = false;
    // Must be registered before the probe is sent, or the server could receive it with no handler
    // in place.
    server.Server().RegisterHandler(kProbe, [&seen](NetworkMessage&) { seen = true; });
    client.Send(kProbe);
    EXPECT_TRUE(PollUntil(loop, [&] { return seen; }));
    // The handler captures a local by reference and would dangle if it stayed registered after the
    // return.
    server.Server().UnregisterHandler(kProbe);
  }

  NetworkLoop loop;
  // Declared before the main loop, which is built from it; members are initialized in the order of
  // their declaration.
  engine::ManualClock clock;
  engine::MainLoop mainLoop{clock};
  std::vector<std::string> lines;
  // Appends to the fixture's list. Servers that receive this function are locals of a test and are
  // gone before the fixture and its list are.
  std::function<void(const std::string&)> echo = [this](const std::string& line) { lines.push_back(line); };
};

TEST_F(Roles, MasterListensWithItsConnectionLimitLogsAndTakesNoPlayerInformation) {
  MasterServerSettings settings;
  settings.port = FreePort();
  MasterServer master(mainLoop, settings, {}, loop);
  // Set before Start, because the start line is logged during that call and would otherwise be
  // missed.
  master.SetConsoleEcho(echo, LogLevel::Verbose);
  master.Start();
  EXPECT_EQ(lines, std::vector<std::string>{"Master server started at IP address 127.0.0.1 and port " +
                                            std::to_string(settings.port)});
  EXPECT_TRUE(master.Server().IsListening());
  EXPECT_TRUE(master.webGLServer.IsListening());
  // The second listener shares the port number of the first, so clients of both kinds use one
  // configured port.
  EXPECT_EQ(master.webGLServer.Port(), settings.port);
  EXPECT_EQ(master.webGLHostId, master.webGLServer.HostId());
  // Comes from the default maxPlayers of 0; the next test sets 3 and expects 3.
  EXPECT_EQ(master.Server().Config().maxConnections, 1024);
  EXPECT_EQ(master.Server().Config().channels, (std::vector<QosType>{QosType::ReliableSequenced, QosType::Unreliable}));

  auto client = Connect(settings.port);
  client->Send(BaseServerNetworkProtocol::SendPlayerData, SendPlayerDataMessage{"alice", "Guest,1,"});
  // An empty player list proves nothing until the message has been handled. The probe travels
  // behind it on the same connection, so once the probe is seen the player data has been dealt
  // with.
  Settle(master, *client);
  EXPECT_TRUE(master.players.empty());
}

TEST_F(Roles, MasterConnectionLimitFollowsMaxPlayers) {
  MasterServerSettings settings;
  settings.port = FreePort();
  settings.maxPlayers = 3;
  MasterServer master(mainLoop, settings, {}, loop);
  master.Start();
  EXPECT_EQ(master.Server().Config().maxConnections, 3);
}

// The log file gets the start line only when the level lets Verbose through.
TEST_F(Roles, StartLineIsWrittenOnlyAtVerbose) {
  testing::TemporaryFolder folder;
  for (LogLevel level : {LogLevel::Error, LogLevel::Verbose}) {
    // Each level gets its own folder, so the runs cannot mix their output. The folder is not
    // created here, which leaves that to the logger.
    const auto path = folder.Path() / ("logs-" + std::to_string(static_cast<int>(level))) / "zone.log";
    ZoneServerSettings settings;
    settings.zoneServerPort = FreePort();
    // This test starts no master on that port, so the start line must not depend on a successful
    // registration.
    settings.masterServerPort = FreePort();
    ZoneServer zone(mainLoop, settings, {}, loop);
    // The logger has to be in place before Start, which writes the line under test.
    zone.SetLogger(std::make_unique<Logger>(level, path.string()));
    zone.Start();
    // The zone is still running while the file is read, so the line must reach the file at once
    // and not only when the logger is destroyed.
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Begins with the bracket that closes the line's prefix. What stands inside the brackets is
    // not compared, only that the file opens with one.
    const std::string start =
        "] Zone server started at IP address 127.0.0.1 and port " + std::to_string(settings.zoneServerPort) +
        ", with master server IP address = 127.0.0.1 and port = " + std::to_string(settings.masterServerPort) + "\n";
    if (level == LogLevel::Error) {
      // A file that was never created reads as empty too, so this holds whether or not the logger
      // opens it at this level.
      EXPECT_EQ(content, "");
    } else {
      EXPECT_EQ(content.rfind("[", 0), 0u);
      EXPECT_NE(content.find(start), std::string::npos) << content;
    }
  }
}

TEST_F(Roles, ZoneFillsItsPortPoolAndRegistersWithTheMaster) {
  // A bare server plays the master and records what the zone sends, which keeps the master role's
  // own logic out of this test.
  NetworkServer master(loop);
  std::vector<RegisterZoneServerMessage> registrations;
  master.RegisterHandler(GameRoomsNetworkProtocol::RegisterZoneServer, [&](NetworkMessage& m) {
    RegisterZoneServerMessage message;
    // Only messages that decode completely are recorded, so the count below stands for well-formed
    // registrations.
    if (m.Read(message)) registrations.push_back(message);
  });
  // Port 0 lets the system pick a free port; Port() then tells the zone's settings which one it
  // was.
  ASSERT_TRUE(master.Listen("127.0.0.1", 0));

  ZoneServerSettings settings;
  settings.zoneServerPort = 9000;
  settings.maxGameServers = 100;
  settings.masterServerPort = master.Port();
  {
    // The pool is filled in the constructor, so this zone is never started and port 9000 need not
    // be free. It begins one above the zone's own port: 9000 + 1 up to 9000 + 100.
    ZoneServer zone(mainLoop, settings, {}, loop);
    ASSERT_EQ(zone.availablePorts.size(), 100u);
    EXPECT_EQ(zone.availablePorts.front(), 9001);
    EXPECT_EQ(zone.availablePorts.back(), 9100);
    EXPECT_TRUE(std::is_sorted(zone.availablePorts.begin(), zone.availablePorts.end()));
  }

  settings.zoneServerIp = "127.0.0.1";
  // This zone does listen, so it needs a port that is free on the machine.
  settings.zoneServerPort = FreePort();
  ZoneServer zone(mainLoop, settings, {}, loop);
  zone.Start();
  EXPECT_EQ(zone.Server().Config().maxConnections, 8);
  // Stops the test if nothing arrives, since the checks below index the first registration.
  ASSERT_TRUE(PollUntil(loop, [&] { return !registrations.empty(); }));
  EXPECT_EQ(registrations.size(), 1u);
  EXPECT_EQ(registrations[0].ip, "127.0.0.1");
  EXPECT_EQ(registrations[0].port, settings.zoneServerPort);
}

// Addons come from the list in its order; a connection that never identified itself
// still reaches every addon, in that order, when it goes.
TEST_F(Roles, DisconnectionReachesEveryAddonInAttachmentOrder) {
  std::vector<std::string> journal;
  GameServerSettings settings;
  settings.gameServerIp = "127.0.0.1";
  settings.gameServerPort = FreePort();
  GameServer game(mainLoop, settings, Recorders(journal, {"chat", "match"}), loop);
  game.Start();
  EXPECT_EQ(journal, (std::vector<std::string>{"chat enabled", "match enabled"}));
  EXPECT_EQ(game.Server().Config().maxConnections, 8);
  EXPECT_TRUE(game.Server().HasHandler(GameServerNetworkProtocol::RequestGameServerRegistration));

  // Connect waits for each client in turn, so the quiet one is first in the server's list and the
  // named one second.
  auto quiet = Connect(settings.gameServerPort);
  auto named = Connect(settings.gameServerPort);
  named->Send(BaseServerNetworkProtocol::SendPlayerData, SendPlayerDataMessage{"bob", "Guest,2,"});
  // Without this wait the player list could still be empty when it is checked.
  Settle(game, *named);
  ASSERT_EQ(game.players.size(), 1u);
  EXPECT_EQ(game.players[0].name, "bob");
  const auto connections = game.Server().Connections();
  ASSERT_EQ(connections.size(), 2u);
  // The journal holds the server's connection ids. They are saved now, while both connections are
  // still open.
  const std::string quietId = std::to_string(connections[0]->ConnectionId());
  const std::string namedId = std::to_string(connections[1]->ConnectionId());

  // Drops the two "enabled" entries, so the sizes below count disconnections only.
  journal.clear();
  quiet->Disconnect();
  // Two addons write one entry each per lost connection. Waiting for both before the second client
  // leaves keeps the order fixed; closing the two together could let either loss arrive first.
  ASSERT_TRUE(PollUntil(loop, [&] { return journal.size() == 2; }));
  named->Disconnect();
  ASSERT_TRUE(PollUntil(loop, [&] { return journal.size() == 4; }));
  EXPECT_EQ(journal, (std::vector<std::string>{"chat lost " + quietId, "match lost " + quietId, "chat lost " + namedId,
                                               "match lost " + namedId}));
  EXPECT_TRUE(game.players.empty());
}

TEST_F(Roles, GameServerLogsItsStartLineAndStopsThroughShutdown) {
  GameServerSettings settings;
  settings.gameServerIp = "127.0.0.1";
  settings.gameServerPort = FreePort();
  settings.masterServerIp = "127.0.0.1";
  settings.masterServerPort = 8000;
  GameServer game(mainLoop, settings, {}, loop);
  game.SetConsoleEcho(echo, LogLevel::Verbose);
  game.Start();
  EXPECT_EQ(lines, std::vector<std::string>{"Game server started at IP address 127.0.0.1 and port " +
                                            std::to_string(settings.gameServerPort) +
                                            ", with master server IP address = 127.0.0.1 and port = 8000"});
  EXPECT_EQ(game.webGLServer.Port(), settings.gameServerPort);
  // Asks the main loop to quit instead of ending the process, so the test can go on to read the
  // request and its exit code.
  game.Shutdown();
  EXPECT_TRUE(mainLoop.IsQuitRequested());
  EXPECT_EQ(mainLoop.GetExitCode(), 0);
}

// Journals the steps of the game server's start and counts its per-frame steps.
class StepsGameServer : public GameServer {
 public:
  // Recorders gets the parameter and not _journal, because the base class is built before this
  // class's members. For the same reason a virtual call made in the base constructor would not
  // reach the overrides below.
  StepsGameServer(engine::MainLoop& mainLoop, GameServerSettings settings, std::vector<std::string>& journal,
                  NetworkLoop& loop)
      : GameServer(mainLoop, std::move(settings), Recorders(journal, {"chat"}), loop), _journal(journal) {}
  // Journals first and then opens the real listeners, so the entry comes before the start line
  // that the server logs.
  void StartListening() override {
    _journal.push_back("listen");
    GameServer::StartListening();
  }
  // Does not forward to the base class, so a standalone server can be started here without a
  // master.
  void RegisterInMasterServer() override { _journal.push_back("register in master"); }
  // Also not forwarded; only the fact and the position of the call matter.
  void CloseWhenEmptyService() override { _journal.push_back("close when empty"); }
  void Log(LogLevel level, const std::string& text) override {
    // Cuts the text at the address, which differs per run: "Game server started at IP address ..."
    // becomes "Game server started". A text without " at " is journaled whole, because find
    // returns npos and substr then takes everything.
    _journal.push_back(text.substr(0, text.find(" at ")));
    GameServer::Log(level, text);
  }
  void Update() override {
    ++frames;
    GameServer::Update();
  }
  int frames = 0;

 private:
  std::vector<std::string>& _journal;
};

// Addons first, then the listeners and the start line, the empty-room watch after the
// line, and a standalone server registers itself last.
TEST_F(Roles, GameServerStartStepsRunInOrder) {
  struct Case {
    bool isStandalone;
    bool closeWhenEmpty;
    std::vector<std::string> steps;
  };
  const std::vector<std::string> common{"chat enabled", "listen", "Game server started"};
  // Works on a copy of the common steps, so each row adds its own tail and leaves the shared list
  // as it was.
  auto with = [&](std::vector<std::string> tail) {
    auto steps = common;
    steps.insert(steps.end(), tail.begin(), tail.end());
    return steps;
  };
  const Case cases[] = {
      {false, false, with({})},
      {false, true, with({"close when empty"})},
      {true, false, with({"register in master"})},
      {true, true, with({"close when empty", "register in master"})},
  };
  for (const auto& c : cases) {
    // A new journal per case, declared before the server that writes to it.
    std::vector<std::string> journal;
    GameServerSettings settings;
    settings.gameServerIp = "127.0.0.1";
    settings.gameServerPort = FreePort();
    settings.isStandalone = c.isStandalone;
    settings.closeWhenEmpty = c.closeWhenEmpty;
    StepsGameServer game(mainLoop, settings, journal, loop);
    game.Start();
    EXPECT_EQ(journal, c.steps) << "standalone " << c.isStandalone << ", closeWhenEmpty " << c.closeWhenEmpty;
  }
}

// Counts the frames that reach the master and then forwards them, so its normal per-frame work
// still runs. It takes over the base constructors, as it needs no arguments of its own.
class FramesMasterServer : public MasterServer {
 public:
  using MasterServer::MasterServer;
  void Update() override {
    ++frames;
    MasterServer::Update();
  }
  int frames = 0;
};

// The per-frame steps run on every frame of the main loop once the role has started.
TEST_F(Roles, PerFrameStepsRunEveryFrameAfterStart) {
  MasterServerSettings masterSettings;
  masterSettings.port = FreePort();
  FramesMasterServer master(mainLoop, masterSettings, {}, loop);
  std::vector<std::string> journal;
  GameServerSettings gameSettings;
  gameSettings.gameServerIp = "127.0.0.1";
  gameSettings.gameServerPort = FreePort();
  StepsGameServer game(mainLoop, gameSettings, journal, loop);
  // Both servers exist but have not started, so this frame must not reach them. It shows that the
  // per-frame step is hooked up by Start and not by the constructor.
  mainLoop.RunFrame();
  EXPECT_EQ(master.frames, 0);
  EXPECT_EQ(game.frames, 0);
  master.Start();
  game.Start();
  for (int i = 0; i < 3; ++i) mainLoop.RunFrame();
  // Four frames have run in all; the one before Start is not counted.
  EXPECT_EQ(master.frames, 3);
  EXPECT_EQ(game.frames, 3);
}

TEST_F(Roles, TrixGameServerAttachesTheMatchAddonAfterTheDefaultOnes) {
  std::vector<std::string> journal;
  GameServerSettings settings;
  settings.gameServerIp = "127.0.0.1";
  settings.gameServerPort = FreePort();
  // The match addon has a factory of its own beside the list, and the server puts it behind the
  // listed ones whatever their number.
  trix::TrixGameServer game(
      mainLoop, settings, Recorders(journal, {"chat"}),
      [&journal] { return std::make_unique<RecordingAddon>("match", journal); }, loop);
  game.Start();
  EXPECT_EQ(journal, (std::vector<std::string>{"chat enabled", "match enabled"}));
  ASSERT_EQ(game.Addons().size(), 2u);
  // TrixAddon gives a plain pointer to the same object that the addon list holds, not to a second
  // instance. The size check above keeps the index in range.
  EXPECT_EQ(game.TrixAddon(), game.Addons()[1].get());
}

} // namespace
} // namespace Corvane
