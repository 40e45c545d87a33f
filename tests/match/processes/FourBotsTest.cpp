// Four trix-bot processes play a whole match of 20 contracts through a real game server
// on loopback, and agree on every contract's chooser, contract, deal seed and scores.
// Every process is bounded and killed when the test ends, also on failure.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/match/processes/BotFleet.h"

namespace trix {
namespace {

using namespace trix::test;

// Runs the real executables as child processes and judges them from outside, by exit code, printed
// output and log files. StartBots launches consecutively numbered bots, and ExpectOneAgreedMatch
// waits for them and compares the contract lines they print. Where servers take part, a test first
// waits for their start or registration line, because a bot started earlier could find nobody
// listening. Ports come from FreePort and travel on the command line or in settings files written
// into a FleetFolder.
std::vector<std::unique_ptr<ChildProcess>> StartBots(const std::vector<std::string>& where, int count = 4,
                                                     int first = 0) {
  std::vector<std::unique_ptr<ChildProcess>> bots;
  for (int i = first; i < first + count; ++i) bots.push_back(StartBot(i, where));
  return bots;
}

// Collects every bot's contracts first, then compares them all with bot 0's. An ASSERT that fails
// in here leaves only this function, so the calling test carries on with its next statement.
void ExpectOneAgreedMatch(std::vector<std::unique_ptr<ChildProcess>>& bots) {
  std::vector<std::vector<Contract>> seen;
  for (auto& bot : bots) {
    // The bots play at the same time, so waiting for them in turn takes about as long as one
    // match; the limit of 240 s applies to each wait separately.
    ASSERT_EQ(bot->WaitForExit(240.0), 0) << bot->Errors();
    seen.push_back(Contracts(bot->Output()));
    // The loops below index contracts 0 to 19 without further checks, so a bot that printed fewer
    // must stop the comparison here.
    ASSERT_EQ(seen.back().size(), 20u) << bot->Output();
  }
  std::set<int> seats;
  for (std::size_t b = 0; b < seen.size(); ++b) {
    seats.insert(seen[b][0].seat);
    for (std::size_t c = 0; c < 20; ++c) {
      EXPECT_EQ(seen[b][c].sharedPart, seen[0][c].sharedPart) << "bot " << b << ", contract " << c + 1;
      // The seat is compared within one bot's own lines, since it differs between bots and is
      // therefore kept out of sharedPart.
      EXPECT_EQ(seen[b][c].seat, seen[b][0].seat);
    }
  }
  // Four bots giving exactly this set means no seat was shared: seats 0, 1, 1 and 3 would collapse
  // to a set of three.
  EXPECT_EQ(seats, (std::set<int>{0, 1, 2, 3}));
  // Every round's five contracts once, chosen by one seat.
  for (int round = 0; round < 4; ++round) {
    std::set<std::string> kingdoms, choosers;
    for (int c = 0; c < 5; ++c) {
      // Contracts() joins the contract number and the remaining fields with a comma, so a shared
      // part starts like 7,"chooser":2, and the two groups pick out the chooser and the kingdom.
      static const std::regex parts(R"re(\d+,"chooser":(\d),"kingdom":"(\w+)".*)re");
      std::smatch m;
      // Contracts lie in playing order, five to a round: round 2 with c = 3 reads index 13, the
      // fourteenth contract. Bot 0 stands for all, as the others were compared with it above.
      const std::string& shared = seen[0][static_cast<std::size_t>(round * 5 + c)].sharedPart;
      ASSERT_TRUE(std::regex_match(shared, m, parts)) << shared;
      choosers.insert(m[1].str());
      kingdoms.insert(m[2].str());
    }
    // Five contracts giving five different names means no kingdom came twice in the round; a
    // repeated one would leave four.
    EXPECT_EQ(kingdoms.size(), 5u) << "round " << round;
    EXPECT_EQ(choosers.size(), 1u) << "round " << round;
  }
}

TEST(FourBots, PlayAWholeMatchThroughAGameServerAndAgreeOnEveryContract) {
  const int port = Corvane::testing::FreePort();
  // This test starts no master on the given master port; the bots go straight to the game server
  // through --game.
  ChildProcess game({kGame, "-ip", "127.0.0.1", "-port", std::to_string(port), "-master-ip", "127.0.0.1",
                     "-master-port", std::to_string(Corvane::testing::FreePort())});
  ASSERT_TRUE(game.WaitForOutput("Game server started")) << game.Errors();
  auto bots = StartBots({"--game", "127.0.0.1:" + std::to_string(port)});
  ExpectOneAgreedMatch(bots);
  // The operator's log closes the match with the totals the tables agreed on, in seat order.
  std::smatch totals;
  // The match results point into this string, so it needs a name and must live as long as totals
  // is used.
  const std::string out = bots[0]->Output();
  ASSERT_TRUE(std::regex_search(out, totals, std::regex(R"re("totals":\[(-?\d+),(-?\d+),(-?\d+),(-?\d+)\])re"))) << out;
  // Each [^,]+ stands for one player's name, since which bot sits in which seat is not fixed.
  // Totals of 10 and -20 give "[^,]+ 10, [^,]+ -20"; the minus sign needs no escaping outside
  // brackets.
  const std::string ended = "Match ended after 20 contracts, totals: [^,]+ " + totals[1].str() + ", [^,]+ " +
                            totals[2].str() + ", [^,]+ " + totals[3].str() + ", [^,]+ " + totals[4].str();
  // The bots' exit does not prove that the server has printed its closing line yet, so wait for it
  // before searching the output.
  EXPECT_TRUE(game.WaitForOutput("Match ended after 20 contracts", 10.0)) << game.Output();
  EXPECT_TRUE(std::regex_search(game.Output(), std::regex(ended))) << ended << "\n" << game.Output();
  // The server's copy of the game keeps the tables' debug lines to itself.
  for (const std::string& printed : {game.Output(), game.Errors()}) {
    EXPECT_EQ(printed.find("PlayerIndex:"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("nearestCardToFirstDealer"), std::string::npos) << printed;
  }
}

// Four quick matches asked for at the same instant share the one room being created.
TEST(FourBots, PlayAQuickMatchThroughMasterZoneAndASpawnedGameServer) {
  // Declared before the processes and so destroyed after them: the folder must outlast the servers
  // that write their logs into it.
  FleetFolder folder;
  const int masterPort = Corvane::testing::FreePort();
  const int zonePort = Corvane::testing::FreePort();
  const std::string id = "gameServerRegistrationId = \"four-bots-test\"\n";
  // The start lines are verbose entries; every role logs into the folder.
  auto log = [&](const std::string& role) { return folder.Log(role); };
  const std::string master = folder.Write(
      "master.toml", "ip = \"127.0.0.1\"\nport = " + std::to_string(masterPort) + "\nallowGuests = true\n" + id +
                         "databasePath = \"" + (folder.path / "database.s3db").string() + "\"\n" + log("master"));
  // Has to be written before zone.toml, which carries the path returned here. The same
  // registration id line goes into this file and the master's.
  const std::string game = folder.Write("game.toml", id + "closeWhenEmpty = true\n" + log("game"));
  const std::string zone = folder.Write(
      "zone.toml", "zoneServerIp = \"127.0.0.1\"\nzoneServerPort = " + std::to_string(zonePort) +
                       "\nmasterServerIp = \"127.0.0.1\"\nmasterServerPort = " + std::to_string(masterPort) +
                       "\ngameServerBinaryPath = \"" + kGame + "\"\ngameServerConfig = \"" + game + "\"\n" +
                       log("zone"));
  ChildProcess masterProcess({kMaster, "--config", master});
  ASSERT_TRUE(masterProcess.WaitForOutput("Master server started")) << masterProcess.Errors();
  ChildProcess zoneProcess({kZone, "--config", zone});
  // The zone's arrival is read from the master's output, because it is the master that the bots
  // will ask for a match.
  ASSERT_TRUE(masterProcess.WaitForOutput("Registered zone server")) << masterProcess.Output();
  auto bots = StartBots({"--master", "127.0.0.1:" + std::to_string(masterPort)});
  ExpectOneAgreedMatch(bots);
  const std::string masterLog = folder.Read("master.log");
  std::size_t rooms = 0;
  // Counts the registrations by resuming one character past each hit. A second room created for
  // the same four bots would show up as a second line.
  for (auto at = masterLog.find("Registered game server"); at != std::string::npos;
       at = masterLog.find("Registered game server", at + 1)) {
    ++rooms;
  }
  EXPECT_EQ(rooms, 1u) << masterLog;
}

// A player the game server cannot seat hears why at once, before play (its seats are
// taken) and once play has begun, instead of waiting for ever.
TEST(FourBots, APlayerWithoutASeatIsToldWhyAtOnce) {
  FleetFolder folder;
  // Two servers are needed for the two refusals: one with two seats that fills up before play, and
  // one with the default settings where a match really begins.
  const int twoSeats = Corvane::testing::FreePort();
  const std::string master = std::to_string(Corvane::testing::FreePort());
  ChildProcess small({kGame, "--config", folder.Write("game.toml", "maxPlayers = 2\n"), "-ip", "127.0.0.1", "-port",
                      std::to_string(twoSeats), "-master-ip", "127.0.0.1", "-master-port", master});
  const int port = Corvane::testing::FreePort();
  ChildProcess game(
      {kGame, "-ip", "127.0.0.1", "-port", std::to_string(port), "-master-ip", "127.0.0.1", "-master-port", master});
  ASSERT_TRUE(small.WaitForOutput("Game server started")) << small.Errors();
  ASSERT_TRUE(game.WaitForOutput("Game server started")) << game.Errors();

  // Bots 0 and 1. The vector keeps them running, and so seated, while the third one tries to join.
  auto waiting = StartBots({"--game", "127.0.0.1:" + std::to_string(twoSeats)}, 2);
  ASSERT_TRUE(small.WaitForOutput("2 of 2 players")) << small.Output();
  // One bot counted from 2, so it is Bot2 and does not repeat a name already at this table.
  auto third = StartBots({"--game", "127.0.0.1:" + std::to_string(twoSeats)}, 1, 2);
  EXPECT_EQ(third[0]->WaitForExit(20.0), 1);
  EXPECT_NE(third[0]->Errors().find("the game server refused this player: This game is full"), std::string::npos)
      << third[0]->Errors();

  auto playing = StartBots({"--game", "127.0.0.1:" + std::to_string(port)});
  // The late bot may start only after this line; any earlier it could be competing for a seat
  // instead of meeting a match in progress.
  ASSERT_TRUE(game.WaitForOutput("Match started with 4 players", 60.0)) << game.Output();
  auto late = StartBots({"--game", "127.0.0.1:" + std::to_string(port)}, 1, 4);
  EXPECT_EQ(late[0]->WaitForExit(20.0), 1);
  EXPECT_NE(late[0]->Errors().find("the game server refused this player: This game has already started"),
            std::string::npos)
      << late[0]->Errors();
}

TEST(FourBots, NamesLongerThanTheClientAllowsAreRefusedAtTheCommandLine) {
  // 17 characters is one more than the limit. No server is started for the address, because the
  // name has to be refused before any connection matters.
  ChildProcess bot({kBot, "--game", "127.0.0.1:1", "--name", std::string(17, 'n')});
  // Exit code 2 marks a bad command line, apart from the 1 that the other tests expect when a
  // server refuses the bot or cannot be reached.
  EXPECT_EQ(bot.WaitForExit(20.0), 2);
  EXPECT_NE(bot.Errors().find("--name needs at most 16 characters"), std::string::npos) << bot.Errors();
}

TEST(FourBots, ABotThatCannotReachItsServerSaysSoAndFails) {
  // The port comes from FreePort and this test starts nothing on it, so the connection attempt
  // finds no server.
  ChildProcess bot({kBot, "--game", "127.0.0.1:" + std::to_string(Corvane::testing::FreePort()), "--speed", kSpeed});
  EXPECT_EQ(bot.WaitForExit(60.0), 1);
  EXPECT_NE(bot.Errors().find("trix-bot: cannot reach the game server at 127.0.0.1:"), std::string::npos)
      << bot.Errors();
}

} // namespace
} // namespace trix
