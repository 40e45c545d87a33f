// The entry screen's connection logic, headless, against real loopback servers: the
// buttons come back when the master cannot be reached; offline drops them and opens the
// table; a game server joined opens the online table, and losing it closes the master
// connection too and returns to the menu, with both loss handlers detached.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "frontend/StartScreenTrix.h"
#include "match/TrixClientAPI.h"
#include "net/core/BaseServer.h"
#include "rules/GameConstatnts.h"
#include "tests/net/roles/RolesTestSupport.h"

namespace trix {
namespace {

class StartScreenTrixTest : public ::testing::Test {
 protected:
  StartScreenTrixTest() {
    engine::Debug::SetSink([this](engine::LogType, std::string_view line) { log.emplace_back(line); });
    world.GetLoop().AddPoller(&loop);
    api = &world.AddService(std::make_unique<TrixClientAPI>(loop));
    api->masterServerIp = "127.0.0.1";
    api->Start();
    for (const char* name : {"Main", "Menu", "Lobby"}) {
      world.GetScenes().Register(name, [this, name](engine::Scene&) { loads.emplace_back(name); });
    }
    world.GetScenes().Register("Entry", [this](engine::Scene& scene) {
      button = &scene.CreateObject("OnlineButton");
      screen = &scene.CreateObject("Entry").AddComponent<StartScreenTrix>();
      screen->SetToggledObjects({button, nullptr});
    });
    world.GetScenes().LoadScene("Entry");
    Frame();
  }
  ~StartScreenTrixTest() override {
    world.GetLoop().RemovePoller(&loop);
    engine::Debug::SetSink({});
    GameConstatnts::IsNetwork = false;
  }

  void Frame() { world.GetLoop().StepFrame(1.0 / 60.0); }
  bool FramesUntil(const std::function<bool()>& done, double seconds = 5.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame();
    }
    return true;
  }
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  Corvane::NetworkLoop loop;
  engine::World world{std::make_unique<engine::ManualClock>()};
  TrixClientAPI* api = nullptr;
  StartScreenTrix* screen = nullptr;
  engine::SceneObject* button = nullptr;
  std::vector<std::string> loads;
  std::vector<std::string> log;
};

TEST_F(StartScreenTrixTest, AnUnreachableMasterBringsTheButtonsBack) {
  // An address that cannot be resolved fails at once, as a lost connection does.
  api->masterServerIp = "no-such-host.invalid";
  api->masterServerPort = Corvane::testing::FreePort();
  screen->ToggleObjects(); // the button hides itself while connecting
  ASSERT_FALSE(button->IsActiveSelf());
  screen->OnOnlinePressed();
  ASSERT_TRUE(FramesUntil([&] { return Logged("Connection with Master Server Failed"); }, 40.0)) << log.size();
  EXPECT_TRUE(button->IsActiveSelf());
  EXPECT_TRUE(loads.empty());
}

TEST_F(StartScreenTrixTest, OfflineDropsTheButtonsAndOpensTheTable) {
  GameConstatnts::IsNetwork = true;
  screen->OnOfflinePressed();
  EXPECT_FALSE(GameConstatnts::IsNetwork);
  EXPECT_EQ(loads, (std::vector<std::string>{"Main"}));
}

TEST_F(StartScreenTrixTest, LosingTheGameServerClosesTheMasterConnectionAndReturnsToTheMenu) {
  Corvane::BaseServer master(loop), game(loop);
  master.Start();
  game.Start();
  ASSERT_TRUE(master.Server().Listen("127.0.0.1", 0));
  ASSERT_TRUE(game.Server().Listen("127.0.0.1", 0));
  api->masterServerPort = master.Server().Port();
  bool masterUp = false;
  api->ConnectToMasterServer([&] { masterUp = true; }, {});
  ASSERT_TRUE(FramesUntil([&] { return masterUp; }));

  screen->JoinGameServer("127.0.0.1", game.Server().Port());
  ASSERT_TRUE(FramesUntil([&] { return !loads.empty(); }));
  EXPECT_EQ(loads, (std::vector<std::string>{"Main"}));
  EXPECT_TRUE(GameConstatnts::IsNetwork);
  ASSERT_TRUE(FramesUntil([&] { return game.Server().Connections().size() == 1; }));

  game.Server().Connections().front()->Disconnect();
  ASSERT_TRUE(FramesUntil([&] { return loads.size() == 2; }));
  EXPECT_EQ(loads.back(), "Menu");
  EXPECT_TRUE(Logged("Disconnected from Game Server"));
  EXPECT_TRUE(Logged("Disconnected from Master Server"));
  EXPECT_FALSE(api->GetMasterServerClient()->client->IsConnected());
  EXPECT_FALSE(api->GetMasterServerClient()->onDisconnected);
  // The master's side sees the connection go.
  EXPECT_TRUE(FramesUntil([&] { return master.Server().Connections().empty(); }));
}

} // namespace
} // namespace trix
