// The master's room registry in process: real ENet on loopback, peers standing in for
// clients, zones and game servers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RoomsTestSupport.h"
#include "net/core/BaseServer.h"
#include "net/core/NetworkProtocols.h"
#include "net/core/PlayerAdmission.h"
#include "net/core/SendPlayerDataMessage.h"
#include "net/rooms/GameRoomsMasterServerAddon.h"
#include "net/rooms/RegisterZoneServerMessage.h"
#include "net/rooms/ZoneMessages.h"

namespace Corvane::testing {
namespace {

using P = GameRoomsNetworkProtocol;

// A master that keeps its log instead of writing it out, so that tests can check what was refused
// or failed. The inherited constructors are enough, as lines starts empty and Log appends to it.
class LoggingServer : public BaseServer {
 public:
  using BaseServer::BaseServer;
  void Log(LogLevel level, const std::string& text) override { lines.push_back({level, text}); }
  // Counts the lines that start with prefix. rfind with position 0 can match at the very start
  // only, so a message that merely contains the text is not counted, and the caller may leave out
  // a varying tail such as an address or a connection number.
  int Count(const std::string& prefix) const {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.second.rfind(prefix, 0) == 0; }));
  }
  std::vector<std::pair<LogLevel, std::string>> lines;
};

// readyTimeoutSeconds is short so that tests can wait it out: the waits of 2.3 and the limits of 5
// further down are chosen to outlast these 2.0. The id must equal the one RegisterRoom fills in.
GameRoomsMasterServerAddon::Settings DefaultSettings() {
  GameRoomsMasterServerAddon::Settings settings;
  settings.gameServerRegistrationId = "secret";
  settings.readyTimeoutSeconds = 2.0;
  return settings;
}

// A zone stand-in: records the creation requests and answers each as told.
class FakeZone {
 public:
  // server is declared before requests because requests is built on it. The handler set in the
  // body stores the request itself, since it must also answer it, and the tests count on one entry
  // per request.
  FakeZone(NetworkLoop& net, bool succeed) : server(net), requests(server, P::RequestCreateGameRoom) {
    port = FreePort();
    NetworkSettings::ConfigureServer(server, 8);
    server.Listen("127.0.0.1", port);
    server.RegisterHandler(P::RequestCreateGameRoom, [this, succeed](NetworkMessage& m) {
      RequestCreateGameRoomMessage request;
      if (!m.Read(request)) return;
      requests.items.push_back(request);
      // The request is already stored here, so a silent zone shows that it was asked while the
      // master goes on waiting. The flag is read through this for each message and can be set
      // after construction, unlike succeed, which is captured by value.
      if (silent) return;
      // No game server is started. The reply names port 7001 on success or 0 on refusal, and a
      // test that wants the room to come up plays the game server itself with RegisterRoom,
      // passing the same playerConnectionId.
      m.connection->Send(
          ZoneServerNetworkProtocol::ResponseSpawnGameServer,
          ResponseSpawnGameServerMessage{request.playerConnectionId, succeed, "127.0.0.1", succeed ? 7001 : 0});
    });
  }
  NetworkServer server;
  Inbox<RequestCreateGameRoomMessage> requests;
  int port = 0;
  bool silent = false;
};

class MasterRooms : public ::testing::Test {
 protected:
  void SetUp() override { Start(DefaultSettings()); }

  // A test may call this again for other settings after it has reset master. The master owns the
  // addon and rooms only points into it, so rooms dangles from that reset until it is assigned
  // here. ASSERT_TRUE leaves this method alone, not the test that called it.
  void Start(GameRoomsMasterServerAddon::Settings settings) {
    master = std::make_unique<LoggingServer>(f.net);
    master->Start();
    rooms = &master->AddAddon(std::make_unique<GameRoomsMasterServerAddon>(f.loop, std::move(settings)));
    port = FreePort();
    NetworkSettings::ConfigureServer(master->Server(), 64);
    ASSERT_TRUE(master->Server().Listen("127.0.0.1", port));
  }

  // Returns once the connection is up, so callers can send at once. It uses EXPECT_TRUE because
  // the ASSERT macros return without a value and do not compile in a function that returns
  // something; RegisterRoom has the same limit.
  std::unique_ptr<Peer> Connected() {
    auto peer = std::make_unique<Peer>(f.net);
    Peer* raw = peer.get();
    peer->Connect(port);
    EXPECT_TRUE(f.RunUntil([raw] { return raw->connected; }));
    return peer;
  }

  // A game server that registers a room, which must then be in the registry; returns its
  // connection to the master.
  std::unique_ptr<Peer> RegisterRoom(RegisterGameServerMessage room, int readyFor = -1) {
    auto peer = Connected();
    // An empty id stands for the valid one. A test of a wrong id has to send its message itself,
    // because this method expects the room to appear in the registry.
    if (room.registrationId.empty()) room.registrationId = "secret";
    peer->client->Send(P::RegisterGameServer, room);
    // The ready notice follows the registration on the same connection, since the master ignores
    // one from a connection that has no room. With the default of -1 no creator is meant; a
    // creator's connection id makes this the notice that answers that creator.
    peer->client->Send(P::NotifyGameServerReady, NotifyGameServerReadyMessage{readyFor, room.ip, room.port});
    // The size is read after sending, which relies on the master handling messages while RunUntil
    // runs and not inside Send. Were the room already counted here, the wait for a larger size
    // would fail. The same pattern is used for the answers throughout these tests.
    const std::size_t before = rooms->registeredGameServers.size();
    EXPECT_TRUE(f.RunUntil([&] { return rooms->registeredGameServers.size() > before; }, 3))
        << "room " << room.name << " was not registered";
    return peer;
  }

  static RegisterGameServerMessage Room(std::string name, int maxPlayers = 4, std::string password = "",
                                        std::vector<Property> properties = {}) {
    RegisterGameServerMessage room;
    room.ip = "127.0.0.1";
    room.port = 7000;
    room.name = std::move(name);
    room.maxPlayers = maxPlayers;
    room.password = std::move(password);
    room.properties = std::move(properties);
    return room;
  }

  // Two connections are involved: this link, over which the zone registers, and the one the master
  // opens to zone.port to send creation requests. The link is kept in zoneLinks, in order of
  // registration, because the master forgets the zone when it is lost.
  void RegisterZone(const FakeZone& zone) {
    auto peer = Connected();
    peer->client->Send(P::RegisterZoneServer, RegisterZoneServerMessage{"127.0.0.1", zone.port});
    const std::size_t before = rooms->registeredZoneServers.size();
    ASSERT_TRUE(f.RunUntil([&] { return rooms->registeredZoneServers.size() > before; }));
    zoneLinks.push_back(std::move(peer));
  }

  // Declared first so that it is destroyed last: the links and the master go before the loop and
  // network they run on.
  LoopFixture f;
  std::unique_ptr<LoggingServer> master;
  GameRoomsMasterServerAddon* rooms = nullptr;
  int port = 0;
  std::vector<std::unique_ptr<Peer>> zoneLinks;
};

TEST_F(MasterRooms, PingCountsTheLoggedInPlayers) {
  auto client = Connected();
  Inbox<ResponsePingMessage> pings(*client->client, P::ResponsePing);
  // The entries are put straight into the player list, without connections. The client below is
  // connected but never sends its player data, so the expected count is 2 and not 3.
  master->players.push_back(Player{nullptr, "a"});
  master->players.push_back(Player{nullptr, "b"});
  client->client->Send(P::RequestPing);
  client->client->Send(P::RequestPing);
  ASSERT_TRUE(f.RunUntil([&] { return pings.items.size() == 2; }));
  EXPECT_EQ(pings.items[1].numConnectedPlayers, 2);
}

TEST_F(MasterRooms, RoomIdsGrowAndAreNeverReused) {
  auto first = RegisterRoom(Room("a"));
  auto second = RegisterRoom(Room("b"));
  ASSERT_EQ(rooms->registeredGameServers.size(), 2u);
  EXPECT_EQ(rooms->registeredGameServers[0].id, 0);
  EXPECT_EQ(rooms->registeredGameServers[1].id, 1);
  Counter unregistered(*first->client, P::UnregisterGameServerResponse);
  first->client->Send(P::UnregisterGameServer);
  first->client->Send(P::UnregisterGameServer); // no record any more: still answered
  ASSERT_TRUE(f.RunUntil([&] { return unregistered.count == 2; }));
  second.reset(); // a lost connection drops its room without an answer
  ASSERT_TRUE(f.RunUntil([&] { return rooms->registeredGameServers.empty(); }));
  // The registry is empty at this point, yet the new room gets id 2 and not 0: ids do not come
  // from the number of rooms or from the free slots. This is what lets a join by an old id be told
  // that the room has closed instead of landing in another one.
  auto third = RegisterRoom(Room("c"));
  ASSERT_EQ(rooms->registeredGameServers.size(), 1u);
  EXPECT_EQ(rooms->registeredGameServers[0].id, 2);
  // Both rooms had the same address, so the id in the text is what identifies the first. It was
  // unregistered twice but logged once, as the second request found no record.
  EXPECT_EQ(master->Count("Unregistered game server (id = 0) with IP address = 127.0.0.1 and port = 7000"), 1);
}

TEST_F(MasterRooms, WrongRegistrationIdIsLoggedAndItsReportsIgnored) {
  RegisterGameServerMessage room = Room("intruder");
  room.registrationId = "guess";
  auto intruder = Connected();
  intruder->client->Send(P::RegisterGameServer, room);
  ASSERT_TRUE(f.RunUntil(
      [&] { return master->Count("A game server tried to register without a valid registration ID") == 1; }, 3));
  // The sender has no room, so its count of 3 must not end up on another one: the room registered
  // next still shows 0 players.
  intruder->client->Send(P::UpdateGameServerState, UpdateGameServerStateMessage{3});
  auto honest = RegisterRoom(Room("honest"));
  ASSERT_EQ(rooms->registeredGameServers.size(), 1u);
  EXPECT_EQ(rooms->registeredGameServers[0].name, "honest");
  EXPECT_EQ(rooms->registeredGameServers[0].numPlayers, 0);
  EXPECT_EQ(master->Count("A game server tried to register without a valid registration ID"), 1);
}

TEST_F(MasterRooms, RoomListFiltersByPropertiesAndHidesFullRooms) {
  const Property fast{"mode", "fast"}, slow{"mode", "slow"}, west{"region", "west"};
  auto a = RegisterRoom(Room("a", 4, "", {fast, west}));
  auto b = RegisterRoom(Room("b", 4, "pw", {slow}));
  RegisterGameServerMessage full = Room("c", 1);
  full.hideWhenFull = true;
  auto c = RegisterRoom(full);
  // One player in a room of size 1 makes it full, and with hideWhenFull set it must be missing
  // from the lists below. The wait for the count ensures that the first list is not built before
  // the report is in.
  c->client->Send(P::UpdateGameServerState, UpdateGameServerStateMessage{1});
  ASSERT_TRUE(f.RunUntil([&] { return rooms->registeredGameServers[2].numPlayers == 1; }));

  auto client = Connected();
  Inbox<ResponseFindGameRoomsMessage> lists(*client->client, P::ResponseFindGameRooms);
  struct Case {
    std::vector<Property> include, exclude;
    std::vector<std::string> names;
  };
  // A room must have all the included properties: fast with west finds a, while fast with slow
  // finds nothing, since no room has both. One excluded property is enough to drop a room, so
  // excluding fast leaves b. The names are compared in order, which is the order of registration.
  const Case cases[] = {
      {{}, {}, {"a", "b"}},
      {{fast}, {}, {"a"}},
      {{fast, west}, {}, {"a"}},
      {{fast, slow}, {}, {}},
      {{}, {fast}, {"b"}},
      {{}, {Property{"MODE", "fast"}}, {"a", "b"}}, // names and values compare case-sensitively
      {{west}, {slow}, {"a"}},
  };
  // Inside the loop c is the case and hides the third room's peer of the same name. That peer
  // lives on to the end of the test, so its room stays registered and is left out for being full.
  for (const auto& c : cases) {
    client->client->Send(P::RequestFindGameRooms, RequestFindGameRoomsMessage{c.include, c.exclude});
    const std::size_t before = lists.items.size();
    ASSERT_TRUE(f.RunUntil([&] { return lists.items.size() > before; }));
    std::vector<std::string> names;
    for (const auto& game : lists.items.back().games) names.push_back(game.name);
    EXPECT_EQ(names, c.names);
  }
  client->client->Send(P::RequestFindGameRooms, RequestFindGameRoomsMessage{});
  const std::size_t before = lists.items.size();
  ASSERT_TRUE(f.RunUntil([&] { return lists.items.size() > before; }));
  const auto& games = lists.items.back().games;
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0], (SpawnedGameNetwork{0, "127.0.0.1", 7000, "a", 0, 4, false, {fast, west}}));
  // Room b has a password and is listed all the same, marked private, so that a client knows to
  // ask for the password before joining.
  EXPECT_TRUE(games[1].isPrivate);
}

TEST_F(MasterRooms, LongRoomListCarriesAsManyRoomsAsFitOneFrame) {
  std::vector<std::unique_ptr<Peer>> servers;
  // The names are a to l, each 200 letters long, so an entry in the answer can be traced back to
  // its place in the registry by its letter.
  for (int i = 0; i < 12; ++i) servers.push_back(RegisterRoom(Room(std::string(200, 'a' + i))));
  servers.push_back(RegisterRoom(Room("short")));
  auto client = Connected();
  Inbox<ResponseFindGameRoomsMessage> lists(*client->client, P::ResponseFindGameRooms);
  client->client->Send(P::RequestFindGameRooms, RequestFindGameRoomsMessage{});
  ASSERT_TRUE(f.RunUntil([&] { return !lists.items.empty(); }));
  // 2 + n * 228 bytes of payload must stay within 1436; a room that still fits comes after.
  ASSERT_EQ(lists.items[0].games.size(), 7u);
  EXPECT_EQ(lists.items[0].games[5].name, std::string(200, 'f'));
  // Six long rooms take 2 + 6 * 228 = 1370 bytes, and a seventh would make 1598. The rooms g to l
  // are therefore skipped, but the list goes on: the short name saves 195 bytes, and its entry of
  // about 33 still fits in the remaining 66.
  EXPECT_EQ(lists.items[0].games[6].name, "short");
}

// A match under way whose game server holds one player's seat: every seat is taken for
// the others, and the room is that player's to come back to, in the list and by id.
TEST_F(MasterRooms, ARoomWithAHeldSeatIsJoinableForItsOwnerOnly) {
  auto room = RegisterRoom(Room("Ann,1,", 4));
  room->client->Send(P::UpdateGameServerStatus, UpdateGameServerStatusMessage{3, false, "Bob,2,Cy,3,Dee,4,", {"Ann"}});
  ASSERT_TRUE(f.RunUntil([&] { return !rooms->registeredGameServers[0].heldFor.empty(); }));
  struct Case {
    const char* who;
    bool mayRejoin;
  };
  // Ann comes first and her join is granted, so the rows after her also show that this leaves no
  // seat for others. The empty name stands for a client that has sent no player data and must not
  // match the held seat.
  for (const Case& c : {Case{"Ann", true}, Case{"Eve", false}, Case{"", false}}) {
    auto client = Connected();
    // Entered under that name: the master's player list knows the connection by it.
    if (*c.who) client->client->Send(BaseServerNetworkProtocol::SendPlayerData, SendPlayerDataMessage{c.who, ""});
    Inbox<ResponseFindGameRoomsMessage> lists(*client->client, P::ResponseFindGameRooms);
    Inbox<ResponseJoinGameRoomMessage> joins(*client->client, P::ResponseJoinGameRoom);
    // The list is asked for before the join on the same connection, so that it describes the room
    // as it was before this client's own join.
    client->client->Send(P::RequestFindGameRooms, RequestFindGameRoomsMessage{});
    client->client->Send(P::RequestJoinGameRoom, RequestJoinGameRoomMessage{0, "", c.who, 1});
    ASSERT_TRUE(f.RunUntil([&] { return lists.items.size() == 1 && joins.items.size() == 1; })) << c.who;
    ASSERT_EQ(lists.items[0].games.size(), 1u) << c.who;
    const SpawnedGameNetwork& listed = lists.items[0].games[0];
    // The game server reported 3 players. The held seat is counted as taken, which makes 4 of 4,
    // and this holds for Ann too: she learns from HoldsSeatForMe, not from the count, that she may
    // come back.
    EXPECT_EQ(listed.numPlayers, 4) << c.who;
    EXPECT_EQ(HoldsSeatForMe(listed), c.mayRejoin) << c.who;
    EXPECT_EQ(joins.items[0].success, c.mayRejoin) << c.who;
  }
  // The player came back: the room is full for everybody.
  room->client->Send(P::UpdateGameServerStatus, UpdateGameServerStatusMessage{4, false, "Ann,1,Bob,2,Cy,3,Dee,4,", {}});
  ASSERT_TRUE(f.RunUntil([&] { return rooms->registeredGameServers[0].heldFor.empty(); }));
}

TEST_F(MasterRooms, JoinByIdRefusesInOrderAndHoldsASeatPerJoin) {
  auto open = RegisterRoom(Room("Ann,1,", 2));
  auto closed = RegisterRoom(Room("Bob,2,", 2, "pw"));
  auto crowded = RegisterRoom(Room("Cy,3,", 4));
  crowded->client->Send(P::UpdateGameServerState, UpdateGameServerStateMessage{5});
  auto gone = RegisterRoom(Room("Eve,0,", 4));
  gone->client->Send(P::UnregisterGameServer);
  auto client = Connected();
  Inbox<ResponseJoinGameRoomMessage> answers(*client->client, P::ResponseJoinGameRoom);
  // Waits for the closed room to leave the registry and for the count to arrive. After that ids 0
  // to 2 are at the indexes 0 to 2, which the checks below rely on, and id 3 has been given out
  // but has no room.
  ASSERT_TRUE(f.RunUntil(
      [&] { return rooms->registeredGameServers.size() == 3 && rooms->registeredGameServers[2].numPlayers == 5; }));

  struct Case {
    const char* what;
    int id;
    std::string password;
    bool success;
    JoinGameRoomError error;
  };
  // The rows build on each other and must stay in this order. Room 0 has two seats, which two rows
  // take, so the request that worked before is then refused. Room 2 reports 5 players for 4 seats,
  // which a test for equality would let in. In the successful rows the error is still GameFull, so
  // a client must look at success first.
  const Case cases[] = {
      {"id never given", 9, "", false, JoinGameRoomError::GameNotFound},
      {"negative id", -1, "", false, JoinGameRoomError::GameNotFound},
      {"room that has closed", 3, "", false, JoinGameRoomError::GameExpired},
      {"wrong password", 1, "no", false, JoinGameRoomError::InvalidPassword},
      {"right password", 1, "pw", true, JoinGameRoomError::GameFull},
      {"open room takes any password", 0, "whatever", true, JoinGameRoomError::GameFull},
      {"open room", 0, "", true, JoinGameRoomError::GameFull},
      {"seats promised to the two joins", 0, "", false, JoinGameRoomError::GameFull},
      {"more players than its size", 2, "", false, JoinGameRoomError::GameFull},
  };
  for (const auto& c : cases) {
    client->client->Send(P::RequestJoinGameRoom, RequestJoinGameRoomMessage{c.id, c.password, "Dee", 4});
    const std::size_t before = answers.items.size();
    ASSERT_TRUE(f.RunUntil([&] { return answers.items.size() > before; })) << c.what;
    const auto& answer = answers.items.back();
    EXPECT_EQ(answer.success, c.success) << c.what;
    EXPECT_EQ(answer.error, c.error) << c.what;
    if (c.success) {
      EXPECT_EQ(answer.port, 7000) << c.what;
    }
  }
  // Nobody is listed before the game server has them.
  EXPECT_EQ(rooms->registeredGameServers[0].name, "Ann,1,");
  EXPECT_EQ(rooms->registeredGameServers[0].numPlayersJoining, 2);

  // One of the two arrives: the game server's roster names the room, and its seat is no
  // longer promised, so the room is still full.
  open->client->Send(P::UpdateGameServerStatus, UpdateGameServerStatusMessage{1, true, "Dee,4,", {}});
  ASSERT_TRUE(f.RunUntil([&] { return rooms->registeredGameServers[0].name == "Dee,4,"; }));
  // Both joins were made as Dee, and one arrival releases one of the two promises. One player and
  // one promised seat still fill the room of 2, which is why Eve is refused next.
  EXPECT_EQ(rooms->registeredGameServers[0].reservations.size(), 1u);
  client->client->Send(P::RequestJoinGameRoom, RequestJoinGameRoomMessage{0, "", "Eve", 1});
  std::size_t count = answers.items.size();
  ASSERT_TRUE(f.RunUntil([&] { return answers.items.size() > count; }));
  EXPECT_FALSE(answers.items.back().success);
  // A room whose match has begun takes nobody, whatever its count.
  crowded->client->Send(P::UpdateGameServerStatus, UpdateGameServerStatusMessage{1, false, "Cy,3,", {}});
  // The count drops from 5 to 1 in a room of 4, so there are seats again, and the closed flag is
  // the one reason left for the refusal.
  ASSERT_TRUE(f.RunUntil([&] { return !rooms->registeredGameServers[2].acceptsPlayers; }));
  client->client->Send(P::RequestJoinGameRoom, RequestJoinGameRoomMessage{2, "", "Eve", 1});
  count = answers.items.size();
  ASSERT_TRUE(f.RunUntil([&] { return answers.items.size() > count; }));
  EXPECT_FALSE(answers.items.back().success);
  EXPECT_EQ(answers.items.back().error, JoinGameRoomError::GameFull);

  // Full with a wrong password: the last refusal named wins.
  closed->client->Send(P::UpdateGameServerState, UpdateGameServerStateMessage{2});
  ASSERT_TRUE(f.RunUntil([&] { return rooms->registeredGameServers[1].numPlayers == 2; }));
  client->client->Send(P::RequestJoinGameRoom, RequestJoinGameRoomMessage{1, "no", "Dee", 4});
  const std::size_t before = answers.items.size();
  ASSERT_TRUE(f.RunUntil([&] { return answers.items.size() > before; }));
  // The same password was answered with InvalidPassword while the room had a seat free. Now both
  // reasons apply, and the check for a full room overrides the earlier one.
  EXPECT_EQ(answers.items.back().error, JoinGameRoomError::GameFull);
}

TEST_F(MasterRooms, PlayNowJoinsOnlyTheFirstOpenRoomThatHasTheProperties) {
  FakeZone zone(f.net, true);
  RegisterZone(zone);
  const Property fast{"mode", "fast"};
  auto closed = RegisterRoom(Room("private", 4, "pw", {fast}));
  auto first = RegisterRoom(Room("first", 4));
  auto second = RegisterRoom(Room("second", 4, "", {fast}));
  auto client = Connected();
  Inbox<ResponseJoinGameRoomMessage> joins(*client->client, P::ResponseJoinGameRoom);

  client->client->Send(P::RequestPlayNow, RequestPlayNowMessage{"Eve,0,", 4, {}});
  ASSERT_TRUE(f.RunUntil([&] { return joins.items.size() == 1; }));
  EXPECT_TRUE(joins.items[0].success);
  EXPECT_EQ(joins.items[0].name, "Eve,0,");
  // Index 1 is the first room without a password. The private one before it has free seats but is
  // passed over, since a quick match carries no password.
  EXPECT_EQ(rooms->registeredGameServers[1].numPlayersJoining, 1);
  EXPECT_EQ(rooms->registeredGameServers[1].reservations.size(), 1u);
  // The answer carries the name the player sent, but the registry keeps the room's own name until
  // its game server reports a roster.
  EXPECT_EQ(rooms->registeredGameServers[1].name, "first");

  // The first open room lacks the property: a new room, although a later one has it.
  client->client->Send(P::RequestPlayNow, RequestPlayNowMessage{"Eve,0,", 3, {fast}});
  // The room called first still has three seats free, so the missing property alone rules it out.
  // That the zone is asked shows that the search does not go on to second.
  ASSERT_TRUE(f.RunUntil([&] { return zone.requests.items.size() == 1; }));
  const auto& request = zone.requests.items[0];
  EXPECT_EQ(request.name, "Eve,0,");
  EXPECT_EQ(request.maxPlayers, 3);
  EXPECT_EQ(request.password, "");
  EXPECT_EQ(request.properties, std::vector<Property>{fast});
  EXPECT_GT(request.playerConnectionId, 0);
}

// Six quick matches at once: the room being created keeps its seats for the next three,
// and the rest wait for a second room, every request on the one connection to the zone.
TEST_F(MasterRooms, SimultaneousQuickMatchesFillTheRoomsBeingCreated) {
  FakeZone zone(f.net, true);
  RegisterZone(zone);
  std::vector<std::unique_ptr<Peer>> players;
  // The inboxes refer to clients inside heap-allocated peers, so growing the vectors does not move
  // what they refer to. They are declared after players and so are destroyed before the clients.
  std::vector<std::unique_ptr<Inbox<ResponseJoinGameRoomMessage>>> joins;
  std::vector<std::unique_ptr<Inbox<ResponseCreateGameRoomMessage>>> creates;
  for (int i = 0; i < 6; ++i) {
    players.push_back(Connected());
    joins.push_back(
        std::make_unique<Inbox<ResponseJoinGameRoomMessage>>(*players.back()->client, P::ResponseJoinGameRoom));
    creates.push_back(
        std::make_unique<Inbox<ResponseCreateGameRoomMessage>>(*players.back()->client, P::ResponseCreateGameRoom));
  }
  for (auto& player : players) player->client->Send(P::RequestPlayNow, RequestPlayNowMessage{"Bot,1,", 4, {}});
  ASSERT_TRUE(f.RunUntil([&] { return zone.requests.items.size() == 2; }));
  // Leaves time for a surplus third request to turn up; the wait above would already be satisfied
  // with two.
  f.RunFor(0.3);
  ASSERT_EQ(zone.requests.items.size(), 2u);
  EXPECT_EQ(zone.server.Connections().size(), 1u);

  RegisterGameServerMessage first = Room("Bot,1,", 4);
  first.port = 7001;
  // The creator's id from the zone's request ties the room to those who wait for it. Registering
  // must happen within readyTimeoutSeconds of the creation, or the waiting players are told that
  // it failed.
  auto firstRoom = RegisterRoom(first, zone.requests.items[0].playerConnectionId);
  RegisterGameServerMessage second = Room("Bot,1,", 4);
  second.port = 7002;
  auto secondRoom = RegisterRoom(second, zone.requests.items[1].playerConnectionId);
  auto answered = [&] {
    std::size_t count = 0;
    for (std::size_t i = 0; i < players.size(); ++i) count += joins[i]->items.size() + creates[i]->items.size();
    return count;
  };
  ASSERT_TRUE(f.RunUntil([&] { return answered() == 6; }));
  std::map<int, int> perPort;
  int created = 0;
  for (std::size_t i = 0; i < players.size(); ++i) {
    for (const auto& join : joins[i]->items) {
      EXPECT_TRUE(join.success);
      ++perPort[join.port];
    }
    for (const auto& create : creates[i]->items) {
      EXPECT_TRUE(create.success);
      ++perPort[create.port];
      ++created;
    }
  }
  EXPECT_EQ(created, 2);
  // The first player creates a room of 4, and the next three take its other seats. The fifth
  // creates the second room and the sixth joins it, which gives 4 and 2 players, two creation
  // answers and four join answers.
  EXPECT_EQ(perPort, (std::map<int, int>{{7001, 4}, {7002, 2}}));
  // The first room's seats are all promised: a seventh request is sent to the second.
  auto seventh = Connected();
  Inbox<ResponseJoinGameRoomMessage> seventhJoin(*seventh->client, P::ResponseJoinGameRoom);
  seventh->client->Send(P::RequestPlayNow, RequestPlayNowMessage{"Bot,1,", 4, {}});
  ASSERT_TRUE(f.RunUntil([&] { return seventhJoin.items.size() == 1; }));
  // Neither game server has reported a player, so the seats promised to the earlier players are
  // all that shows the first room to be full. The second has two of its four left.
  EXPECT_EQ(seventhJoin.items[0].port, 7002);
}

TEST_F(MasterRooms, CreationAnswersOnceTheGameServerIsReady) {
  FakeZone zone(f.net, true);
  RegisterZone(zone);
  auto client = Connected();
  Inbox<ResponseCreateGameRoomMessage> answers(*client->client, P::ResponseCreateGameRoom);
  // Whatever id the client sends is replaced by its connection's.
  client->client->Send(P::RequestCreateGameRoom, RequestCreateGameRoomMessage{77, "Ann,1,", 4, "pw", {}});
  ASSERT_TRUE(f.RunUntil([&] { return zone.requests.items.size() == 1; }));
  const int playerId = zone.requests.items[0].playerConnectionId;
  EXPECT_NE(playerId, 77);
  ASSERT_TRUE(f.RunUntil([&] { return rooms->awaitingPlayerConnections.size() == 1; }));
  f.RunFor(0.2);
  EXPECT_TRUE(answers.items.empty()); // the spawn answer alone does not answer the player

  // A ready notification from an unregistered connection answers nobody.
  auto stranger = Connected();
  // The player id is the right one and the address is what the zone announced, so the missing
  // registration is the one thing that keeps this from answering the player.
  stranger->client->Send(P::NotifyGameServerReady, NotifyGameServerReadyMessage{playerId, "127.0.0.1", 7001});
  f.RunFor(0.2);
  EXPECT_TRUE(answers.items.empty());

  RegisterGameServerMessage room = Room("Ann,1,", 4, "pw");
  room.port = 7001;
  auto game = RegisterRoom(room, playerId);
  ASSERT_TRUE(f.RunUntil([&] { return answers.items.size() == 1; }));
  EXPECT_TRUE(answers.items[0].success);
  EXPECT_EQ(answers.items[0].ip, "127.0.0.1");
  EXPECT_EQ(answers.items[0].port, 7001);
  // The id the master uses for the waiting connection goes to the zone and the game server, while
  // the player's own answer has 0 in that field.
  EXPECT_EQ(answers.items[0].playerConnectionId, 0);
  EXPECT_TRUE(rooms->awaitingPlayerConnections.empty());
  // No second answer, not even at the time limit.
  f.RunFor(2.3);
  // The wait outlasts the ready limit of 2.0, so a time limit still running for this player would
  // have added a second, failed answer by now.
  EXPECT_EQ(answers.items.size(), 1u);
}

TEST_F(MasterRooms, CreationFailuresAnswerZoneServerUnavailableOnce) {
  auto client = Connected();
  Inbox<ResponseCreateGameRoomMessage> answers(*client->client, P::ResponseCreateGameRoom);
  auto create = [&] {
    const std::size_t before = answers.items.size();
    client->client->Send(P::RequestCreateGameRoom, RequestCreateGameRoomMessage{0, "Ann,1,", 4, "", {}});
    EXPECT_TRUE(f.RunUntil([&] { return answers.items.size() > before; }, 5));
    // Passes when there is an answer and it is a failure. The test for empty comes first, so
    // back() is not called on an empty vector when the wait above ran out.
    EXPECT_FALSE(answers.items.empty() || answers.items.back().success);
  };
  // No zone at all.
  create();

  // A zone that cannot start a game server, then one that can.
  {
    FakeZone refusing(f.net, false);
    RegisterZone(refusing);
    create();
    EXPECT_EQ(refusing.requests.items.size(), 1u);
    FakeZone willing(f.net, true);
    RegisterZone(willing);
    // Whichever is drawn first, the willing zone gets the request.
    for (int i = 0; i < 4; ++i) {
      client->client->Send(P::RequestCreateGameRoom, RequestCreateGameRoomMessage{0, "Ann,1,", 4, "", {}});
      const std::size_t before = willing.requests.items.size();
      ASSERT_TRUE(f.RunUntil([&] { return willing.requests.items.size() > before; }));
    }
    // Their game servers never report ready: each creator hears ZoneServerUnavailable at the limit.
    ASSERT_TRUE(f.RunUntil([&] { return answers.items.size() == 6; }, 5));
    EXPECT_TRUE(rooms->awaitingPlayerConnections.empty());
    EXPECT_EQ(master->Count("Error creating game room: no game server was ready"), 4);
    // A late ready notification answers nobody.
    auto late = RegisterRoom(Room("late"), willing.requests.items.back().playerConnectionId);
    f.RunFor(0.2);
    EXPECT_EQ(answers.items.size(), 6u);
    // Drops the registrations while both zones still exist. Left in place, they would outlast the
    // servers destroyed at the end of this block, and the wait for exactly one registered zone
    // further down would not hold.
    zoneLinks.clear();
    ASSERT_TRUE(f.RunUntil([&] { return rooms->registeredZoneServers.empty(); }));
  }

  // A name longer than one roster entry is refused before any zone is asked.
  {
    const std::size_t before = answers.items.size();
    client->client->Send(P::RequestCreateGameRoom,
                         RequestCreateGameRoomMessage{0, std::string(kMaxRosterEntryBytes + 1, 'n'), 4, "", {}});
    ASSERT_TRUE(f.RunUntil([&] { return answers.items.size() > before; }));
    EXPECT_FALSE(answers.items.back().success);
    // No zone is registered at this point, so the creation would fail in any case. This log line
    // is what shows that the length of the name was the reason.
    EXPECT_EQ(master->Count("Refused a room creation from connection"), 1);
  }

  // A zone that registered an address where nothing listens.
  auto link = Connected();
  link->client->Send(P::RegisterZoneServer, RegisterZoneServerMessage{"127.0.0.1", FreePort()});
  ASSERT_TRUE(f.RunUntil([&] { return rooms->registeredZoneServers.size() == 1; }));
  create();
  // The four time limits above share this prefix, so a fifth line is enough to show that another
  // kind of failure is logged with it too.
  EXPECT_GE(master->Count("Error creating game room: "), 5);
}

TEST_F(MasterRooms, ZoneGoneBeforeItAnswersIsAFailedCreation) {
  auto zone = std::make_unique<FakeZone>(f.net, true);
  zone->silent = true;
  RegisterZone(*zone);
  auto client = Connected();
  Inbox<ResponseCreateGameRoomMessage> answers(*client->client, P::ResponseCreateGameRoom);
  client->client->Send(P::RequestCreateGameRoom, RequestCreateGameRoomMessage{0, "Ann,1,", 4, "", {}});
  ASSERT_TRUE(f.RunUntil([&] { return zone->requests.items.size() == 1; }));
  // Destroys the zone's server but not its link to the master, which zoneLinks still holds. The
  // zone stays registered, so the failure has to be noticed on the connection that carried the
  // request.
  zone.reset();
  ASSERT_TRUE(f.RunUntil([&] { return answers.items.size() == 1; }, 5));
  EXPECT_FALSE(answers.items[0].success);
  EXPECT_EQ(answers.items[0].error, CreateGameRoomError::ZoneServerUnavailable);
  EXPECT_TRUE(rooms->awaitingPlayerConnections.empty());
}

TEST_F(MasterRooms, ZoneRegistrationOnlyFromAllowedAddresses) {
  // SetUp has already started a master with the default settings. It is taken down first, and
  // rooms must not be used until Start has set it again.
  master.reset();
  auto settings = DefaultSettings();
  settings.zoneAddresses = PeerAddressFilter({"10.9.8.7"});
  Start(settings);
  auto link = Connected();
  link->client->Send(P::RegisterZoneServer, RegisterZoneServerMessage{"127.0.0.1", 9000});
  // The ping goes out after the registration on the same connection, so its answer shows that the
  // registration has been dealt with. An empty registry then means a refusal and not a message
  // still on its way. RegisterZone is no use here, as it waits for the zone to appear.
  link->client->Send(P::RequestPing);
  Inbox<ResponsePingMessage> pings(*link->client, P::ResponsePing);
  ASSERT_TRUE(f.RunUntil([&] { return pings.items.size() == 1; }));
  EXPECT_TRUE(rooms->registeredZoneServers.empty());
  EXPECT_EQ(master->Count("Refused a zone server registration from IP address 127.0.0.1"), 1);
}

TEST_F(MasterRooms, ADrainingZoneGetsNoNewRoomAndTheMasterIsNotReadyWithoutAnother) {
  FakeZone draining(f.net, true);
  FakeZone taking(f.net, true);
  RegisterZone(draining);
  RegisterZone(taking);
  EXPECT_EQ(master->Health().NotReadyReason(), std::nullopt);
  Peer& drainingLink = *zoneLinks[0];
  // Bad bytes (seconds out of range) and a notice from a connection that is no zone change nothing.
  NetworkWriter outOfRange;
  // Written by hand because the point is a payload with a value the message does not allow. The
  // master must drop it without marking the zone, although the sender is a registered one.
  outOfRange.Packed(std::int32_t{-5});
  drainingLink.client->Send(ZoneServerNetworkProtocol::NotifyZoneServerDraining, outOfRange);
  auto stranger = Connected();
  stranger->client->Send(ZoneServerNetworkProtocol::NotifyZoneServerDraining, NotifyZoneServerDrainingMessage{600});
  f.RunFor(0.2);
  EXPECT_FALSE(rooms->registeredZoneServers[0].draining);

  drainingLink.client->Send(ZoneServerNetworkProtocol::NotifyZoneServerDraining, NotifyZoneServerDrainingMessage{600});
  ASSERT_TRUE(f.RunUntil([&] { return rooms->registeredZoneServers[0].draining; }));
  EXPECT_NE(master->Metrics().Render().find("trix_zones{state=\"draining\"} 1\n"), std::string::npos);
  auto client = Connected();
  // Repeated because the zone is drawn: with a single request, a draining zone that was still in
  // the draw could be missed by luck. Waiting for each request to arrive also shows that none is
  // lost.
  for (int i = 0; i < 6; ++i) {
    client->client->Send(P::RequestCreateGameRoom, RequestCreateGameRoomMessage{0, "Ann,1,", 4, "", {}});
    ASSERT_TRUE(f.RunUntil([&] { return taking.requests.items.size() == static_cast<std::size_t>(i + 1); }));
  }
  EXPECT_TRUE(draining.requests.items.empty());

  // Without the other zone there is nowhere to start a room.
  zoneLinks.erase(zoneLinks.begin() + 1);
  ASSERT_TRUE(f.RunUntil([&] { return rooms->registeredZoneServers.size() == 1; }));
  EXPECT_EQ(master->Health().NotReadyReason(), "no zone server is registered");
}

TEST(PeerAddressFilter, LoopbackWordAndExactAddresses) {
  const PeerAddressFilter filter({"loopback", "10.0.0.7"});
  struct Case {
    const char* address;
    bool allowed;
  };
  for (const Case c : {Case{"127.0.0.1", true},
                       {"127.5.6.7", true},
                       {"::1", true},
                       {"::ffff:127.0.0.1", true},
                       {"10.0.0.7", true},
                       {"10.0.0.70", false},
                       {"128.0.0.1", false},
                       {"", false},
                       {"loopback", false}}) {
    EXPECT_EQ(filter.Allows(c.address), c.allowed) << c.address;
  }
  EXPECT_FALSE(PeerAddressFilter().Allows("127.0.0.1"));
}

} // namespace
} // namespace Corvane::testing
