// A game server's life in process: handed its room by a zone, registering at a master,
// reporting counts, closing when empty. The master and zone are stand-ins on loopback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RoomsTestSupport.h"
#include "net/core/NetworkProtocols.h"
#include "net/core/SendPlayerDataMessage.h"
#include "net/roles/GameServer.h"
#include "net/rooms/ZoneMessages.h"

namespace Corvane::testing {
namespace {

using P = GameRoomsNetworkProtocol;

// Records what a game server tells the master, in arrival order.
class FakeMaster {
 public:
  explicit FakeMaster(NetworkLoop& net)
      : server(net),
        registrations(server, P::RegisterGameServer),
        readies(server, P::NotifyGameServerReady),
        counts(server, P::UpdateGameServerState) {
    port = FreePort();
    NetworkSettings::ConfigureServer(server, 8);
    server.Listen("127.0.0.1", port);
    server.RegisterHandler(P::UnregisterGameServer, [this](NetworkMessage& m) {
      ++unregistrations;
      m.connection->Send(P::UnregisterGameServerResponse);
    });
  }
  std::vector<int> Counts() const {
    std::vector<int> values;
    for (const auto& c : counts.items) values.push_back(c.numPlayers);
    return values;
  }
  NetworkServer server;
  Inbox<RegisterGameServerMessage> registrations;
  Inbox<NotifyGameServerReadyMessage> readies;
  Inbox<UpdateGameServerStateMessage> counts;
  int unregistrations = 0;
  int port = 0;
};

class FakeZone {
 public:
  explicit FakeZone(NetworkLoop& net) : server(net) {
    port = FreePort();
    server.Listen("127.0.0.1", port);
    server.RegisterHandler(P::RequestDestroyGameRoom, [this](NetworkMessage& m) {
      RequestDestroyGameRoomMessage request;
      if (!m.Read(request)) return;
      destroyed.push_back(request.port);
      m.connection->Send(P::ResponseDestroyGameRoom);
    });
  }
  NetworkServer server;
  std::vector<int> destroyed;
  int port = 0;
};

class GameServerLife : public ::testing::Test {
 protected:
  GameServerSettings Settings() {
    GameServerSettings settings;
    settings.gameServerIp = "127.0.0.1";
    settings.gameServerPort = FreePort();
    settings.masterServerIp = "127.0.0.1";
    settings.masterServerPort = master.port;
    settings.gameServerRegistrationId = "id";
    settings.properties = {{"region", "west"}};
    settings.emptyCheckSeconds = 0.5;
    settings.shutdownDelaySeconds = 0.3;
    return settings;
  }
  void Start(GameServerSettings settings) {
    game = std::make_unique<GameServer>(f.loop, std::move(settings), ServerAddonFactories{}, f.net);
    game->Start();
  }
  // A zone's hand-over of the room, from loopback.
  void HandOver(int playerConnectionId, std::vector<Property> properties) {
    Peer zoneLink(f.net);
    bool answered = false;
    zoneLink.client->RegisterHandler(GameServerNetworkProtocol::ResponseGameServerRegistration,
                                     [&](NetworkMessage&) { answered = true; });
    zoneLink.Connect(game->settings.gameServerPort);
    ASSERT_TRUE(f.RunUntil([&] { return zoneLink.connected; }));
    zoneLink.client->Send(GameServerNetworkProtocol::RequestGameServerRegistration,
                          RequestGameServerRegistrationMessage{playerConnectionId, "127.0.0.1", zone.port, "Ann,1,", 4,
                                                               "pw", std::move(properties)});
    ASSERT_TRUE(f.RunUntil([&] { return answered; }));
  }
  std::unique_ptr<Peer> Player(const std::string& name) {
    auto peer = std::make_unique<Peer>(f.net);
    peer->Connect(game->settings.gameServerPort);
    EXPECT_TRUE(f.RunUntil([&] { return peer->connected; }));
    peer->client->Send(BaseServerNetworkProtocol::SendPlayerData, SendPlayerDataMessage{name, name + ",0,"});
    return peer;
  }

  LoopFixture f;
  FakeMaster master{f.net};
  FakeZone zone{f.net};
  std::unique_ptr<GameServer> game;
};

TEST_F(GameServerLife, HandedOverRoomRegistersThenReportsReadyAndCounts) {
  auto settings = Settings();
  settings.gameName = "Table ";
  settings.closeWhenEmpty = false;
  Start(settings);
  HandOver(7, {{"mode", "fast"}, {"level", "2"}});
  ASSERT_TRUE(f.RunUntil([&] { return master.readies.items.size() == 1; }));
  ASSERT_EQ(master.registrations.items.size(), 1u);
  const auto& room = master.registrations.items[0];
  EXPECT_EQ(room.name, "Table Ann,1,");
  EXPECT_EQ(room.maxPlayers, 4);
  EXPECT_EQ(room.password, "pw");
  EXPECT_EQ(room.registrationId, "id");
  EXPECT_EQ(room.port, game->settings.gameServerPort);
  EXPECT_EQ(room.properties, (std::vector<Property>{{"region", "west"}, {"mode", "fast"}, {"level", "2"}}));
  EXPECT_EQ(master.readies.items[0].playerConnectionId, 7);
  // Registration first, on the same connection.
  EXPECT_EQ(master.readies.senders[0], master.registrations.senders[0]);

  auto a = Player("a");
  auto b = Player("b");
  ASSERT_TRUE(f.RunUntil([&] { return master.Counts().size() == 3; }));
  a.reset();
  ASSERT_TRUE(f.RunUntil([&] { return master.Counts().size() == 4; }));
  // First the zone's link leaving (it never was a player: the count stays 0).
  EXPECT_EQ(master.Counts(), (std::vector<int>{0, 1, 2, 1}));
  f.RunFor(0.8);
  EXPECT_EQ(master.unregistrations, 0); // never closes without closeWhenEmpty
}

TEST_F(GameServerLife, StandaloneRoomRegistersItselfWithReadyZero) {
  auto settings = Settings();
  settings.isStandalone = true;
  settings.gameName = "Solo,0,";
  Start(settings);
  ASSERT_TRUE(f.RunUntil([&] { return master.readies.items.size() == 1; }));
  EXPECT_EQ(master.readies.items[0].playerConnectionId, 0);
  EXPECT_EQ(master.registrations.items[0].name, "Solo,0,");
}

// The last player leaving closes at once: the zone frees the port, the master hears the
// unregistration, and the process ends after the shutdown delay.
TEST_F(GameServerLife, LastPlayerLeavingClosesTheRoom) {
  auto settings = Settings();
  settings.closeWhenEmpty = true;
  settings.emptyCheckSeconds = 60; // only the leaving can close it here
  Start(settings);
  HandOver(3, {});
  auto a = Player("a");
  ASSERT_TRUE(f.RunUntil([&] { return master.Counts() == std::vector<int>{0, 1}; }));
  a.reset();
  ASSERT_TRUE(f.RunUntil([&] { return master.unregistrations == 1 && zone.destroyed.size() == 1; }));
  EXPECT_EQ(zone.destroyed[0], game->settings.gameServerPort);
  EXPECT_FALSE(f.loop.IsQuitRequested());
  ASSERT_TRUE(f.RunUntil([&] { return f.loop.IsQuitRequested(); }, 2));
}

// Nobody ever comes: the check closes the room; never handed over, it has no zone to tell.
TEST_F(GameServerLife, EmptyRoomClosesAtTheCheck) {
  auto settings = Settings();
  settings.closeWhenEmpty = true;
  Start(settings);
  ASSERT_TRUE(f.RunUntil([&] { return f.loop.IsQuitRequested(); }, 5));
  EXPECT_TRUE(zone.destroyed.empty());
}

// A master that goes away and comes back gets the room again, with its current count.
TEST_F(GameServerLife, ReRegistersAtARestartedMaster) {
  auto settings = Settings();
  settings.isStandalone = true;
  settings.masterRetrySeconds = 0.05;
  settings.masterRetryMaxSeconds = 0.2;
  const int masterPort = master.port;
  Start(settings);
  ASSERT_TRUE(f.RunUntil([&] { return master.readies.items.size() == 1; }));
  auto a = Player("a");
  ASSERT_TRUE(f.RunUntil([&] { return master.Counts().size() == 1; }));
  master.server.Shutdown();
  auto b = Player("b"); // counted while no master listens: kept queued
  f.RunFor(0.3);
  NetworkServer again(f.net);
  Inbox<RegisterGameServerMessage> registrations(again, P::RegisterGameServer);
  Inbox<NotifyGameServerReadyMessage> readies(again, P::NotifyGameServerReady);
  Inbox<UpdateGameServerStateMessage> counts(again, P::UpdateGameServerState);
  ASSERT_TRUE(again.Listen("127.0.0.1", masterPort));
  ASSERT_TRUE(f.RunUntil([&] { return registrations.items.size() == 1 && !counts.items.empty(); }, 10));
  EXPECT_EQ(counts.items.back().numPlayers, 2);
  // The ready notification answered its creator once; it is not repeated.
  f.RunFor(0.2);
  EXPECT_TRUE(readies.items.empty());
}

TEST_F(GameServerLife, HandOverOnlyFromAllowedAddresses) {
  auto settings = Settings();
  settings.allowedZoneAddresses = {"10.1.2.3"};
  Start(settings);
  Peer zoneLink(f.net);
  zoneLink.Connect(game->settings.gameServerPort);
  ASSERT_TRUE(f.RunUntil([&] { return zoneLink.connected; }));
  zoneLink.client->Send(GameServerNetworkProtocol::RequestGameServerRegistration,
                        RequestGameServerRegistrationMessage{7, "127.0.0.1", zone.port, "x", 4, "", {}});
  f.RunFor(0.5);
  EXPECT_TRUE(master.registrations.items.empty());
  EXPECT_EQ(game->playerConnectionId, 0);
}

} // namespace
} // namespace Corvane::testing
