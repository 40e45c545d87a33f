// Rooms end to end: trix-master, trix-zone and the trix-game processes the zone starts,
// spoken to by our client facade, by trix rooms, and by a Python peer written apart from
// this code base.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../RoomsTestSupport.h"
#include "RoomsFleet.h"
#include "net/client/ClientAPI.h"
#include "net/rooms/GameRoomsClientAddon.h"

namespace Corvane::testing {
namespace {

// Our client facade with the rooms addon, on its own loop.
class RoomsClient {
 public:
  explicit RoomsClient(int masterPort) {
    api.masterServerIp = "127.0.0.1";
    api.masterServerPort = masterPort;
    api.Start();
    api.AddAddon(std::make_unique<GameRoomsClientAddon>(), ClientAddonType::MasterServer);
    bool up = false;
    api.ConnectToMasterServer([&up] { up = true; }, [] {});
    connected = f.RunUntil([&] { return up; });
    api.GetMasterServerClient()->onConnected = nullptr;
  }

  struct Answer {
    bool success = false;
    bool joined = false; // a join answer rather than a creation's
    std::string ip;
    int port = 0;
    int error = -1;
  };

  std::optional<Answer> Create(const std::string& name, int maxPlayers = 4, const std::string& password = "",
                               std::vector<Property> properties = {}) {
    std::optional<Answer> answer;
    api.CreateGameRoom(
        name, maxPlayers, password, properties,
        [&](const std::string& ip, int port) {
          answer = Answer{true, false, ip, port, 0};
        },
        [&](CreateGameRoomError e) {
          answer = Answer{false, false, "", 0, static_cast<int>(e)};
        });
    f.RunUntil([&] { return answer.has_value(); }, 30);
    return answer;
  }
  std::optional<Answer> Join(int id, const std::string& password) {
    std::optional<Answer> answer;
    api.JoinGameRoom(
        id, password,
        [&](const std::string& ip, int port) {
          answer = Answer{true, true, ip, port, 0};
        },
        [&](JoinGameRoomError e) {
          answer = Answer{false, true, "", 0, static_cast<int>(e)};
        });
    f.RunUntil([&] { return answer.has_value(); });
    return answer;
  }
  std::optional<Answer> PlayNow(const std::string& name, std::vector<Property> properties = {}) {
    std::optional<Answer> answer;
    api.PlayNow(
        name, 4, properties,
        [&](const std::string& ip, int port) {
          answer = Answer{true, true, ip, port, 0};
        },
        [&](const std::string& ip, int port) {
          answer = Answer{true, false, ip, port, 0};
        },
        [&](CreateGameRoomError e) {
          answer = Answer{false, false, "", 0, static_cast<int>(e)};
        });
    f.RunUntil([&] { return answer.has_value(); }, 30);
    return answer;
  }
  std::vector<SpawnedGameNetwork> Find(std::vector<Property> include = {}, std::vector<Property> exclude = {}) {
    std::optional<std::vector<SpawnedGameNetwork>> games;
    api.FindGameRooms(include, exclude, [&](const std::vector<SpawnedGameNetwork>& g) { games = g; });
    f.RunUntil([&] { return games.has_value(); });
    return games.value_or(std::vector<SpawnedGameNetwork>{});
  }
  // Lists until done(rooms) holds.
  bool ListUntil(const std::function<bool(const std::vector<SpawnedGameNetwork>&)>& done, double seconds = 20) {
    const double end = f.clock.Now() + seconds;
    while (f.clock.Now() < end) {
      if (done(Find())) return true;
      f.RunFor(0.05);
    }
    return false;
  }
  // Connects to a game server as a player, as the game does after an answer.
  bool Enter(const std::string& ip, int port) {
    bool up = false;
    api.JoinGameServer(ip, port, [&up] { up = true; });
    return f.RunUntil([&] { return up; });
  }
  void Leave() {
    if (api.GetGameClient()) api.GetGameClient()->client->Disconnect();
    f.RunFor(0.1);
  }

  LoopFixture f;
  ClientAPI api{f.net};
  bool connected = false;
};

const SpawnedGameNetwork* Named(const std::vector<SpawnedGameNetwork>& rooms, const std::string& name) {
  for (const auto& room : rooms) {
    if (room.name == name) return &room;
  }
  return nullptr;
}

// The port of an address answer.
int PortOf(const std::optional<RoomsClient::Answer>& answer) { return answer && answer->success ? answer->port : -1; }

class PythonPeer : public ::testing::TestWithParam<const char*> {};

// A peer that is not this code base creates, lists, joins, enters and leaves, and plays
// now both ways; each room then closes itself, unregisters and its process ends within
// the shutdown delay.
TEST_P(PythonPeer, CreatesListsJoinsAndEmptiesARoom) {
  RoomsFleet fleet({.shutdownDelaySeconds = 1});
  ASSERT_TRUE(fleet.StartMaster());
  ASSERT_NE(fleet.StartZone(), 0);
  EXPECT_EQ(fleet.RunPeer(GetParam(), {"ping 0", "list -", "join 99 - GameNotFound", "create Ann,1, 4 pw",
                                       "list Ann,1,", "join 0 no InvalidPassword", "join 0 pw ok", "enter Py",
                                       // The room is named by the players its game server has.
                                       "count Py,1, 1", "refused long:700 NameTooLong", "leave", "gone Py,1,",
                                       // No open room: play now gets one; then it joins it.
                                       "playnow Zed,0, 4 created", "enter Zed", "count Zed,1, 1",
                                       "playnow Zed,0, 4 joined", "leave", "gone Zed,1,",
                                       // A room of one seat tells a second player at once.
                                       "create One,0, 1 -", "enter One", "count One,1, 1", "refused Two GameFull",
                                       "leave", "gone One,1,",
                                       // A room that has closed is told apart from an id never given.
                                       "join 0 - GameExpired"}),
            "");
  EXPECT_TRUE(fleet.MasterLogged("Unregistered game server (id = 2)")) << fleet.Master().Output();
  EXPECT_TRUE(fleet.NoGameServerLeft(10));
}

INSTANTIATE_TEST_SUITE_P(Transports, PythonPeer, ::testing::Values("enet", "ws"));

// The whole client side through our facade: creation with the zone's and the request's
// properties, filters, join refusals, play now both ways, the counts reaching the master,
// and the last player's leaving closing the room and freeing its port.
TEST(RoomsProcesses, ClientFacadeCreatesFindsJoinsAndPlaysNow) {
  RoomsFleet fleet({.shutdownDelaySeconds = 3});
  ASSERT_TRUE(fleet.StartMaster());
  const int zone =
      fleet.StartZone({.maxGameServers = 3, .properties = "[[properties]]\nname = \"mode\"\nvalue = \"fast\"\n"});
  ASSERT_NE(zone, 0);
  RoomsClient client(fleet.masterPort);
  ASSERT_TRUE(client.connected);

  const Property fast{"mode", "fast"}, two{"level", "2"};
  EXPECT_EQ(PortOf(client.Create("Ann,1,", 2, "", {two})), zone + 1);
  EXPECT_EQ(PortOf(client.Create("Bob,2,", 4, "pw")), zone + 2);
  auto rooms = client.Find();
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_EQ(rooms[0], (SpawnedGameNetwork{0, "127.0.0.1", zone + 1, "Ann,1,", 0, 2, false, {fast, two}}));
  EXPECT_TRUE(rooms[1].isPrivate);
  EXPECT_EQ(client.Find({two}).size(), 1u);
  EXPECT_EQ(client.Find({}, {two}).size(), 1u);
  EXPECT_EQ(client.Find({fast}).size(), 2u);
  EXPECT_TRUE(client.Find({}, {fast}).empty());

  struct Case {
    const char* what;
    int id;
    const char* password;
    int port; // -1: refused
    int error;
  };
  const Case cases[] = {
      {"never given", 7, "", -1, static_cast<int>(JoinGameRoomError::GameNotFound)},
      {"wrong password", 1, "no", -1, static_cast<int>(JoinGameRoomError::InvalidPassword)},
      {"private", 1, "pw", zone + 2, 0},
      {"open, any password", 0, "x", zone + 1, 0},
      // Its creator and the join above hold its two seats.
      {"full", 0, "", -1, static_cast<int>(JoinGameRoomError::GameFull)},
  };
  for (const auto& c : cases) {
    auto answer = client.Join(c.id, c.password);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(PortOf(answer), c.port) << c.what;
    if (c.port < 0) {
      EXPECT_EQ(answer->error, c.error) << c.what;
    }
  }

  // Play now passes by the full room and the private one: a new room named after the player.
  auto created = client.PlayNow("Cy,3,");
  ASSERT_TRUE(created && !created->joined);
  EXPECT_EQ(created->port, zone + 3);
  ASSERT_TRUE(client.ListUntil([&](const auto& list) { return Named(list, "Cy,3,") != nullptr; }));
  // The pool is empty now.
  auto refused = client.Create("Dee,4,");
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->success);
  EXPECT_EQ(refused->error, static_cast<int>(CreateGameRoomError::ZoneServerUnavailable));

  // A player in the room is counted at the master and named in its roster; leaving closes the room.
  ASSERT_TRUE(client.Enter("127.0.0.1", zone + 1));
  ASSERT_TRUE(client.ListUntil([&](const auto& list) {
    return !list.empty() && list[0].port == zone + 1 && list[0].numPlayers == 1 && list[0].name.rfind("Guest,", 0) == 0;
  }));
  client.Leave();
  EXPECT_TRUE(fleet.MasterLogged("Unregistered game server (id = 0) with IP address = 127.0.0.1 and port = " +
                                 std::to_string(zone + 1)));
  // Its process still holds the port for the shutdown delay: no room may start there yet.
  auto early = client.Create("Eve,0,");
  ASSERT_TRUE(early);
  EXPECT_FALSE(early->success);
  // Its port is free again once its process has ended: the next room gets it.
  ASSERT_TRUE(
      client.ListUntil([&](const auto&) { return fleet.GameServers().size() == 2 && fleet.Zombies(zone) == 0; }));
  EXPECT_EQ(PortOf(client.Create("Eve,0,")), zone + 1);
}

// Rooms nobody joins close at the first check; pre-spawned ones too, and their ports come
// back; the pool hands out the ports first in, first out; nothing is left as a zombie.
TEST(RoomsProcesses, PoolOrderEmptyRoomsAndPreSpawnedServers) {
  RoomsFleet fleet({.emptyCheckSeconds = 4, .shutdownDelaySeconds = 0.5});
  ASSERT_TRUE(fleet.StartMaster());
  const int zone = fleet.StartZone({.maxGameServers = 3, .numPreSpawnedGameServers = 2});
  ASSERT_NE(zone, 0);
  RoomsClient client(fleet.masterPort);
  ASSERT_TRUE(client.ListUntil([](const auto& list) { return list.size() == 2; }));
  const auto pre = client.Find();
  // They register in the order they come up.
  EXPECT_EQ(std::min(pre[0].port, pre[1].port), zone + 1);
  EXPECT_EQ(std::max(pre[0].port, pre[1].port), zone + 2);
  EXPECT_EQ(pre[0].name, "Pre,0,");

  // Exactly the zone's command line, and the game servers' own file through TRIX_CONFIG.
  for (const auto& game : fleet.GameServers()) {
    const std::vector<std::string> expected{TRIX_GAME_EXE,
                                            "-ip",
                                            "127.0.0.1",
                                            "-port",
                                            game.arguments[4],
                                            "-master-ip",
                                            "127.0.0.1",
                                            "-master-port",
                                            std::to_string(fleet.masterPort),
                                            "-batchmode",
                                            "-nographics"};
    EXPECT_EQ(game.arguments, expected);
    std::ifstream in("/proc/" + std::to_string(game.pid) + "/environ", std::ios::binary);
    const std::string environment{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(environment.find(std::string("TRIX_CONFIG=") + fleet.gameConfig + '\0'), std::string::npos);
  }

  // Both close unused and their ports go to the end of the pool, after the one never used.
  ASSERT_TRUE(client.ListUntil([](const auto& list) { return list.empty(); }));
  ASSERT_TRUE(fleet.NoGameServerLeft(10)) << "a game server is left";
  // The zone reaps on its next frames.
  ASSERT_TRUE(client.ListUntil([&](const auto&) { return fleet.Zombies(zone) == 0; }, 5)) << "zombies";
  EXPECT_EQ(PortOf(client.Create("A,0,")), zone + 3);
  std::vector<int> next{PortOf(client.Create("B,0,")), PortOf(client.Create("C,0,"))};
  std::sort(next.begin(), next.end());
  EXPECT_EQ(next, (std::vector<int>{zone + 1, zone + 2}));
}

// One zone full: the other takes the room; both full: ZoneServerUnavailable.
TEST(RoomsProcesses, SecondZoneTakesOverWhenTheFirstIsFull) {
  RoomsFleet fleet;
  ASSERT_TRUE(fleet.StartMaster());
  const int a = fleet.StartZone({.maxGameServers = 1});
  const int b = fleet.StartZone({.maxGameServers = 1});
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  RoomsClient client(fleet.masterPort);
  std::vector<int> ports{PortOf(client.Create("A,0,")), PortOf(client.Create("B,0,"))};
  std::sort(ports.begin(), ports.end());
  std::vector<int> expected{a + 1, b + 1};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ports, expected);
  auto third = client.Create("C,0,");
  ASSERT_TRUE(third);
  EXPECT_FALSE(third->success);
}

// A game server with the wrong id is never listed; its creator hears ZoneServerUnavailable
// at the time limit; the orphan closes itself.
TEST(RoomsProcesses, WrongRegistrationIdIsNeverListed) {
  RoomsFleet fleet({.gameId = "wrong", .readyTimeoutSeconds = 2, .emptyCheckSeconds = 1, .shutdownDelaySeconds = 0.5});
  ASSERT_TRUE(fleet.StartMaster());
  ASSERT_NE(fleet.StartZone(), 0);
  RoomsClient client(fleet.masterPort);
  auto answer = client.Create("A,0,");
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->success);
  EXPECT_TRUE(fleet.MasterLogged("A game server tried to register without a valid registration ID"));
  EXPECT_TRUE(client.Find().empty());
  EXPECT_TRUE(fleet.NoGameServerLeft(10));
}

// A zone that is gone (killed, its registration not yet dropped) cannot start the room.
TEST(RoomsProcesses, CreationWhoseZoneIsGone) {
  RoomsFleet fleet({.readyTimeoutSeconds = 2});
  ASSERT_TRUE(fleet.StartMaster());
  const int zone = fleet.StartZone();
  ASSERT_NE(zone, 0);
  fleet.Zone(zone).Signal(SIGKILL);
  fleet.Zone(zone).WaitForExit();
  RoomsClient client(fleet.masterPort);
  auto answer = client.Create("A,0,");
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->success);
  EXPECT_EQ(answer->error, static_cast<int>(CreateGameRoomError::ZoneServerUnavailable));
}

// A restarted master lists the running rooms again, with their players, and its zones
// register again, so new rooms can be had.
TEST(RoomsProcesses, RestartedMasterListsRunningRoomsAgain) {
  RoomsFleet fleet;
  ASSERT_TRUE(fleet.StartMaster());
  const int zone = fleet.StartZone();
  ASSERT_NE(zone, 0);
  {
    RoomsClient creator(fleet.masterPort);
    ASSERT_EQ(PortOf(creator.Create("A,0,")), zone + 1);
    ASSERT_TRUE(creator.Enter("127.0.0.1", zone + 1));
    fleet.StopMaster();
    ASSERT_TRUE(fleet.StartMaster());
    RoomsClient lobby(fleet.masterPort);
    EXPECT_TRUE(lobby.ListUntil([&](const auto& list) {
      // Named by the player the game server has.
      return list.size() == 1 && list[0].name.rfind("Guest,", 0) == 0 && list[0].numPlayers == 1 &&
             list[0].port == zone + 1;
    }));
    ASSERT_TRUE(
        fleet.MasterLogged("Registered zone server with IP address = 127.0.0.1 and port = " + std::to_string(zone)));
    EXPECT_EQ(PortOf(lobby.Create("B,0,")), zone + 2);
    creator.f.RunFor(0.1);
  }
}

// A zone killed and started again does not hand out the port its earlier game server
// still holds: the running room keeps its players and name, the new room gets the next port.
TEST(RoomsProcesses, RestartedZoneNeverHandsOutAPortItsOrphanHolds) {
  RoomsFleet fleet;
  ASSERT_TRUE(fleet.StartMaster());
  const int zone = fleet.StartZone({.maxGameServers = 3});
  ASSERT_NE(zone, 0);
  RoomsClient creator(fleet.masterPort);
  ASSERT_EQ(PortOf(creator.Create("A,0,")), zone + 1);
  ASSERT_TRUE(creator.Enter("127.0.0.1", zone + 1));
  fleet.Zone(zone).Signal(SIGKILL);
  ASSERT_EQ(fleet.StartZone({.maxGameServers = 3, .port = zone}), zone);

  RoomsClient second(fleet.masterPort);
  EXPECT_EQ(PortOf(second.Create("B,0,")), zone + 2);
  EXPECT_TRUE(fleet.Zone(zone).WaitForOutput("Port " + std::to_string(zone + 1) + " of the pool is in use"));
  EXPECT_TRUE(second.ListUntil([&](const auto& list) {
    const auto* running = Named(list, creator.Find().empty() ? "" : creator.Find()[0].name);
    return list.size() == 2 && running && running->port == zone + 1 && running->numPlayers == 1 &&
           Named(list, "B,0,") && Named(list, "B,0,")->port == zone + 2;
  }));
  creator.f.RunFor(0.1);
}

// A zone whose game server program cannot be started says so, and the creator hears
// ZoneServerUnavailable at once rather than at the time limit.
TEST(RoomsProcesses, AZoneThatCannotStartAGameServerSaysWhy) {
  RoomsFleet fleet;
  ASSERT_TRUE(fleet.StartMaster());
  const int zone = fleet.StartZone({.gameServerBinaryPath = "/nonexistent/trix-game"});
  ASSERT_NE(zone, 0);
  RoomsClient client(fleet.masterPort);
  auto answer = client.Create("A,0,");
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->success);
  EXPECT_TRUE(fleet.Zone(zone).WaitForOutput(
      "Cannot start the game server /nonexistent/trix-game: No such file or directory; check gameServerBinaryPath"))
      << fleet.Zone(zone).Output();
}

// trix rooms prints what the master answers.
TEST(RoomsProcesses, RoomsCommandPrintsTheAnswers) {
  RoomsFleet fleet;
  ASSERT_TRUE(fleet.StartMaster());
  const int zone = fleet.StartZone({.maxGameServers = 1});
  ASSERT_NE(zone, 0);
  const std::string address = "127.0.0.1:" + std::to_string(zone + 1);
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {{"list"}, 0, "no rooms\n"},
      {{"create", "Ann", "--password", "pw"}, 0, "room 0 created at " + address + "\n"},
      {{"list"}, 0, "room 0  0/4  private  " + address + "  players: Ann\n"},
      {{"join", "0", "--password", "no"}, 1, "trix rooms: could not join the room: wrong password (InvalidPassword)\n"},
      {{"join", "0", "--password", "pw"}, 0, "joined the room at " + address + "\n"},
      // A join that never entered the room leaves no name in its roster.
      {{"list"}, 0, "room 0  0/4  private  " + address + "  players: Ann\n"},
      {{"join", "7"}, 1, "could not join the room: no room ever had this id (GameNotFound)"},
      {{"play-now"}, 1, "trix rooms: could not create the room: no zone server could start a room"},
      {{"ping"}, 0, "0 players at the master\n"},
      {{"join", "x"}, 2, "join needs a room id"},
      {{"--master", "no-such-host.invalid:8000", "ping"},
       1,
       "trix rooms: cannot resolve the host name 'no-such-host.invalid'"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(fleet.RunRoomsCommand(c.words, out), c.status) << c.words[0] << ": " << out;
    EXPECT_NE(out.find(c.output), std::string::npos) << c.words[0] << ": " << out;
  }
}

} // namespace
} // namespace Corvane::testing
