// Players who drop and come back, against the real executables: a bot that closes its game
// server connection after 30 of its moves takes its seat back at once; a bot killed mid-game
// and started again 10 s later with its rejoin file takes it back from the computer; a bot
// that never comes back leaves its seat to the computer and the other three finish the 20
// contracts, after which the room closes; a rejoin with a forged token is refused. In every
// case the tables agree on every contract. Every process is bounded and killed when the test
// ends, also on failure.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/match/processes/BotFleet.h"

namespace trix {
namespace {

using namespace trix::test;

// Moves checked, seats held; the computer holding a seat plays at the bots' pace.
std::string HoldingGame(double reconnectSeconds) {
  return "validateMoves = true\nreconnectSeconds = " + std::to_string(reconnectSeconds) +
         "\nseatMoveSeconds = 0.05\ncloseWhenEmpty = true\nshutdownDelaySeconds = 0.5\n";
}

// The contract lines of each output agree, one output per table, 20 each.
void ExpectAgreed(const std::vector<std::string>& outputs) {
  std::vector<std::vector<Contract>> seen;
  for (const std::string& output : outputs) {
    seen.push_back(Contracts(output));
    ASSERT_EQ(seen.back().size(), 20u) << output;
  }
  for (std::size_t b = 1; b < seen.size(); ++b) {
    for (std::size_t c = 0; c < 20; ++c)
      EXPECT_EQ(seen[b][c].sharedPart, seen[0][c].sharedPart) << "table " << b << ", contract " << c + 1;
  }
}

// A standalone game server with the holding settings, on a free port.
struct HoldingServer {
  HoldingServer(FleetFolder& folder, double reconnectSeconds)
      : port(Corvane::testing::FreePort()),
        process({kGame, "--config", folder.Write("game.toml", HoldingGame(reconnectSeconds) + folder.Log("game")),
                 "-ip", "127.0.0.1", "-port", std::to_string(port), "-master-ip", "127.0.0.1", "-master-port",
                 std::to_string(Corvane::testing::FreePort())}) {}
  std::vector<std::string> Where() const { return {"--game", "127.0.0.1:" + std::to_string(port)}; }
  int port;
  ChildProcess process;
};

TEST(RejoinBots, ABotThatDropsAfterThirtyMovesTakesItsSeatBackThroughMasterZoneAndASpawnedServer) {
  FleetFolder folder;
  const int masterPort = Corvane::testing::FreePort();
  const int zonePort = Corvane::testing::FreePort();
  const std::string id = "gameServerRegistrationId = \"rejoin-test\"\n";
  const std::string master =
      folder.Write("master.toml", "ip = \"127.0.0.1\"\nport = " + std::to_string(masterPort) +
                                      "\nallowGuests = true\n" + id + "databasePath = \"" +
                                      (folder.path / "database.s3db").string() + "\"\n" + folder.Log("master"));
  const std::string game = folder.Write("game.toml", id + HoldingGame(30) + folder.Log("game"));
  const std::string zone = folder.Write(
      "zone.toml", "zoneServerIp = \"127.0.0.1\"\nzoneServerPort = " + std::to_string(zonePort) +
                       "\nmasterServerIp = \"127.0.0.1\"\nmasterServerPort = " + std::to_string(masterPort) +
                       "\ngameServerBinaryPath = \"" + kGame + "\"\ngameServerConfig = \"" + game + "\"\n" +
                       folder.Log("zone"));
  ChildProcess masterProcess({kMaster, "--config", master});
  ASSERT_TRUE(masterProcess.WaitForOutput("Master server started")) << masterProcess.Errors();
  ChildProcess zoneProcess({kZone, "--config", zone});
  ASSERT_TRUE(masterProcess.WaitForOutput("Registered zone server")) << masterProcess.Output();
  const std::vector<std::string> where = {"--master", "127.0.0.1:" + std::to_string(masterPort)};
  std::vector<std::unique_ptr<ChildProcess>> bots;
  for (int i = 0; i < 4; ++i) {
    if (i == 1) {
      // The first bot's room must exist before the others ask for a quick match.
      ASSERT_TRUE(masterProcess.WaitForOutput("Registered game server", 60.0)) << masterProcess.Output();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    bots.push_back(
        StartBot(i, where, i == 2 ? std::vector<std::string>{"--drop-after", "30"} : std::vector<std::string>{}));
  }
  std::vector<std::string> outputs;
  for (auto& bot : bots) {
    ASSERT_EQ(bot->WaitForExit(150.0), 0) << bot->Errors();
    outputs.push_back(bot->Output());
  }
  EXPECT_NE(bots[2]->Errors().find("closing the game server connection after 30 moves"), std::string::npos)
      << bots[2]->Errors();
  EXPECT_NE(bots[2]->Errors().find("took seat"), std::string::npos) << bots[2]->Errors();
  ExpectAgreed(outputs);
  const std::string log = folder.Read("game.log");
  EXPECT_NE(log.find("rejoined by connection"), std::string::npos) << log;
  EXPECT_EQ(log.find("Dropped"), std::string::npos) << log;
}

TEST(RejoinBots, AKilledBotStartedAgainWithItsRejoinFileTakesItsSeatBack) {
  FleetFolder folder;
  HoldingServer server(folder, 60);
  ASSERT_TRUE(server.process.WaitForOutput("Game server started")) << server.process.Errors();
  const std::string ticket = (folder.path / "ticket").string();
  const std::vector<std::string> keep = {"--rejoin-file", ticket};
  std::vector<std::unique_ptr<ChildProcess>> bots;
  for (int i = 0; i < 4; ++i) bots.push_back(StartBot(i, server.Where(), i == 1 ? keep : std::vector<std::string>{}));
  // Mid-contract: a little after the third contract's line.
  ASSERT_TRUE(bots[1]->WaitForOutput("\"contract\":3,", 120.0)) << bots[1]->Errors();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  bots[1]->Signal(SIGKILL);
  bots[1]->WaitForExit(5.0);
  EXPECT_TRUE(std::filesystem::exists(ticket));
  {
    // Somebody with the seat's address and number but not its token is refused while the
    // seat is held, and the seat stays for its player.
    std::string forged = folder.Read("ticket");
    const std::size_t at = forged.find("token=");
    ASSERT_NE(at, std::string::npos) << forged;
    const std::size_t last = forged.find('\n', at) - 1;
    forged[last] = forged[last] == '0' ? '1' : '0';
    auto stranger = StartBot(1, server.Where(), {"--rejoin-file", folder.Write("forged", forged)});
    bool refused = false;
    for (int i = 0; i < 200 && !refused; ++i) {
      refused = folder.Read("game.log").find("refused: wrong seat token") != std::string::npos;
      if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(refused) << folder.Read("game.log");
    stranger->Signal(SIGTERM);
    stranger->WaitForExit(5.0);
  }
  std::this_thread::sleep_for(std::chrono::seconds(10));
  auto again = StartBot(1, server.Where(), keep);
  std::vector<std::string> outputs;
  for (int i : {0, 2, 3}) {
    ASSERT_EQ(bots[static_cast<std::size_t>(i)]->WaitForExit(150.0), 0) << bots[static_cast<std::size_t>(i)]->Errors();
    outputs.push_back(bots[static_cast<std::size_t>(i)]->Output());
  }
  ASSERT_EQ(again->WaitForExit(60.0), 0) << again->Errors();
  EXPECT_NE(again->Errors().find("took seat"), std::string::npos) << again->Errors();
  // The restarted bot tells every contract, those before its restart from the history.
  outputs.push_back(again->Output());
  ExpectAgreed(outputs);
  EXPECT_FALSE(std::filesystem::exists(ticket));
}

TEST(RejoinBots, WithoutTheKilledBotTheOtherThreeFinishAgainstTheComputerAndTheRoomCloses) {
  FleetFolder folder;
  HoldingServer server(folder, 3);
  ASSERT_TRUE(server.process.WaitForOutput("Game server started")) << server.process.Errors();
  std::vector<std::unique_ptr<ChildProcess>> bots;
  for (int i = 0; i < 4; ++i) bots.push_back(StartBot(i, server.Where()));
  ASSERT_TRUE(bots[3]->WaitForOutput("\"contract\":2,", 120.0)) << bots[3]->Errors();
  bots[3]->Signal(SIGKILL);
  std::vector<std::string> outputs;
  for (int i : {0, 1, 2}) {
    ASSERT_EQ(bots[static_cast<std::size_t>(i)]->WaitForExit(150.0), 0) << bots[static_cast<std::size_t>(i)]->Errors();
    outputs.push_back(bots[static_cast<std::size_t>(i)]->Output());
  }
  ExpectAgreed(outputs);
  // Nobody is left: the room closes and its process ends.
  EXPECT_EQ(server.process.WaitForExit(60.0), 0) << server.process.Errors();
  const std::string log = folder.Read("game.log");
  EXPECT_NE(log.find("was not taken back in time: the computer plays it to the end"), std::string::npos) << log;
}

} // namespace
} // namespace trix

namespace trix {
namespace {

using namespace trix::test;

TEST(RejoinBots, AForeignPeersMoveOutOfTurnAndIllegalMoveReachNobodyAndTheMatchGoesOn) {
  FleetFolder folder;
  HoldingServer server(folder, 2);
  ASSERT_TRUE(server.process.WaitForOutput("Game server started")) << server.process.Errors();
  ChildProcess foreign({"/usr/bin/python3", FOREIGN_SEAT_SCRIPT, "127.0.0.1", std::to_string(server.port)});
  ASSERT_TRUE(foreign.WaitForOutput("seat ")) << foreign.Errors();
  std::vector<std::unique_ptr<ChildProcess>> bots;
  for (int i = 0; i < 3; ++i) bots.push_back(StartBot(i, server.Where()));
  ASSERT_EQ(foreign.WaitForExit(60.0), 0) << foreign.Errors();
  std::vector<std::string> outputs;
  for (auto& bot : bots) {
    // A bad move that reached a table would stop it or make it disagree.
    ASSERT_EQ(bot->WaitForExit(150.0), 0) << bot->Errors();
    outputs.push_back(bot->Output());
  }
  ExpectAgreed(outputs);
  const std::string seat = foreign.Output().substr(foreign.Output().find("seat ") + 5, 1);
  const std::string log = folder.Read("game.log");
  std::size_t dropped = 0;
  for (std::size_t at = log.find("Dropped"); at != std::string::npos; at = log.find("Dropped", at + 1)) {
    EXPECT_NE(log.find("of seat " + seat + ": ", at), std::string::npos) << log;
    ++dropped;
  }
  EXPECT_EQ(dropped, 2u) << log;
  EXPECT_EQ(log.find("no longer follows"), std::string::npos) << log;
}

} // namespace
} // namespace trix
