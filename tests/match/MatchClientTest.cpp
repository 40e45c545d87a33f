// The match client addon on the game's client facade, against a real match server: each
// request reaches the server, each relayed message reaches the table's matching
// operation, and nothing reaches a table that is not set as the handler.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "match/ClientTrixAddon.h"
#include "match/ServerTrixAddon.h"
#include "match/TrixClientAPI.h"
#include "net/core/BaseServer.h"
#include "tests/match/MatchTestSupport.h"

namespace trix {
namespace {

using test::PollUntil;

class RecordingTable final : public INetworkResponse {
 public:
  void OnPlayerRegistered(const MatchPlayer& player) override {
    Add("registered " + std::to_string(player.PlayerIndex));
  }
  void OnCardChoosen(int seat, int card, bool pass) override {
    Add("card " + std::to_string(seat) + " " + std::to_string(card) + (pass ? " pass" : ""));
  }
  void OnMatchReady(const GameMatch& match) override { Add("ready " + std::to_string(match.Players.size())); }
  void OnSyncedKingdoms(int seat, int kingdom) override {
    Add("kingdom " + std::to_string(seat) + " " + std::to_string(kingdom));
  }
  void OnSyncedDoubles(int seat, const std::vector<CardData>& doubles) override {
    Add("doubles " + std::to_string(seat) + " " + (doubles.empty() ? "" : doubles[0].ToString()));
  }
  void OnRejoined(const MatchPlayer& player, bool approved, const GameMatch&) override {
    Add("rejoined " + std::to_string(player.PlayerIndex) + (approved ? " approved" : ""));
  }
  void OnRequestsGone(const INetworkRequest* requests) override { gone.push_back(requests); }
  void Add(std::string call) { calls.push_back(std::move(call)); }
  std::vector<std::string> calls;
  std::vector<const INetworkRequest*> gone;
};

class MatchClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.AddAddon(std::make_unique<ServerTrixAddon>());
    server.Start();
    server.Server().Listen("127.0.0.1", 0);
    for (int i = 0; i < 4; ++i) {
      apis.push_back(std::make_unique<TrixClientAPI>(loop));
      apis.back()->Start();
      bool up = false;
      apis.back()->JoinGameServer("127.0.0.1", server.Server().Port(), [&] { up = true; });
      ASSERT_TRUE(PollUntil(loop, [&] { return up; }));
      tables.push_back(std::make_unique<RecordingTable>());
      Addon(i).SetNetworkHandler(tables.back().get());
    }
  }
  ClientTrixAddon& Addon(int i) { return *apis[static_cast<std::size_t>(i)]->GetGameClientAddon<ClientTrixAddon>(); }
  RecordingTable& TableOf(int i) { return *tables[static_cast<std::size_t>(i)]; }
  void RegisterAll() {
    for (int i = 0; i < 4; ++i) {
      Addon(i).RegisterPlayer("p" + std::to_string(i), "0", -1);
      ASSERT_TRUE(PollUntil(loop, [&] { return server.GetAddon<ServerTrixAddon>()->SeatRecord(i).has_value(); }));
    }
    ASSERT_TRUE(PollUntil(loop, [&] { return TableOf(0).calls.size() == 2 && TableOf(3).calls.size() == 2; }));
  }

  Corvane::NetworkLoop loop;
  Corvane::BaseServer server{loop};
  // The tables outlive the facades, as a showing table outlives a replaced connection: a
  // facade's match addon tells its table when it goes.
  std::vector<std::unique_ptr<RecordingTable>> tables;
  std::vector<std::unique_ptr<TrixClientAPI>> apis;
};

TEST_F(MatchClientTest, EachRelayReachesItsOwnOperationAtTheOtherTables) {
  RegisterAll();
  EXPECT_EQ(TableOf(3).calls, (std::vector<std::string>{"registered 3", "ready 4"}));
  for (auto& table : tables) table->calls.clear();

  CardData queen = CardData::FromNumber(13 + 10); // queen of Hearts
  queen.PlayerIndex = 2;
  Addon(2).SyncDoubles(2, {queen});
  Addon(2).SyncKingdoms(2, 1);
  Addon(2).ChooseACard(2, kPassCard, true);
  Addon(2).RejoinGame("p2", "0", 2);
  for (int other : {0, 1, 3}) {
    ASSERT_TRUE(PollUntil(loop, [&] { return TableOf(other).calls.size() == 3; })) << other;
    EXPECT_EQ(TableOf(other).calls, (std::vector<std::string>{"doubles 2 H12", "kingdom 2 1", "card 2 -10 pass"}));
  }
  ASSERT_TRUE(PollUntil(loop, [&] { return TableOf(2).calls.size() == 1; }));
  EXPECT_EQ(TableOf(2).calls, (std::vector<std::string>{"rejoined 2 approved"}));
}

TEST_F(MatchClientTest, WithoutAHandlerAMatchReadyIsDropped) {
  Addon(1).SetNetworkHandler(nullptr);
  RegisterAll();
  EXPECT_TRUE(TableOf(1).calls.empty());
  // The facade's next game connection has its own match addon; the old one is gone.
  apis[1]->JoinGameServer("127.0.0.1", server.Server().Port(), {});
  int matchAddons = 0;
  for (const auto& addon : apis[1]->Addons()) matchAddons += dynamic_cast<ClientTrixAddon*>(addon.get()) != nullptr;
  EXPECT_EQ(matchAddons, 1);
  EXPECT_EQ(Addon(1).networkClient, apis[1]->GetGameClient());
}

// A rejoin replaces the game server connection under a table that still shows: the table
// must not keep sending through the match addon of the connection that is gone.
TEST_F(MatchClientTest, ATableIsToldWhenItsRequestsGoWithTheirConnection) {
  const INetworkRequest* old = &Addon(1);
  apis[1]->JoinGameServer("127.0.0.1", server.Server().Port(), {});
  EXPECT_EQ(TableOf(1).gone, (std::vector<const INetworkRequest*>{old}));
  EXPECT_TRUE(TableOf(0).gone.empty());
}

} // namespace
} // namespace trix
