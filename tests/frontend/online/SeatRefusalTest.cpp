// What a player at an online table hears when it cannot play: a game server with no seat
// for it says why and the client shows it over the menu; a table whose match does not come
// tells the player after the wait setting, and the table stays for whoever keeps waiting.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "OnlineFixture.h"
#include "engine/core/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "frontend/Dialogs.h"
#include "frontend/MatchWaitNotice.h"
#include "frontend/OnlineSession.h"
#include "table/SceneNames.h"
#include "tests/net/roles/RolesTestSupport.h"

namespace trix::test {
namespace {

using Corvane::testing::ChildProcess;

class SeatRefusal : public OnlineFixture {};

TEST_F(SeatRefusal, AFullGameServerSaysSoAndTheClientShowsIt) {
  // A game server of one seat, its seat held by a bot.
  const std::string config =
      (std::filesystem::temp_directory_path() / ("trix-one-seat-" + std::to_string(::getpid()) + ".toml")).string();
  std::ofstream(config) << "maxPlayers = 1\n";
  const int port = Corvane::testing::FreePort();
  ChildProcess game({TRIX_GAME_EXE, "--config", config, "-ip", "127.0.0.1", "-port", std::to_string(port), "-master-ip",
                     "127.0.0.1", "-master-port", std::to_string(MasterPort())});
  ASSERT_TRUE(game.WaitForOutput("Game server started")) << game.Errors();
  ChildProcess holder({TRIX_BOT_EXE, "--game", "127.0.0.1:" + std::to_string(port), "--name", "Holder"});
  ASSERT_TRUE(game.WaitForOutput("1 of 1 players")) << game.Output();

  ASSERT_TRUE(ConnectAsGuest(Api()));
  World().GetScenes().LoadScene("Lobby");
  StepFrames(5);
  OnlineSession::JoinGameServerThenTable(World(), Api(), "127.0.0.1", port, this);
  ASSERT_TRUE(StepUntil([&] { return WindowOpen(trix::kAlertDialogScene); })) << Screen();
  EXPECT_EQ(Screen(), "Menu");
  EXPECT_EQ(AlertTitle(), "ERROR");
  EXPECT_EQ(AlertMessage(), "This game is full");
  holder.Signal(SIGTERM);
  std::filesystem::remove(config);
}

TEST_F(SeatRefusal, ATableWaitingForItsMatchTellsThePlayerAndStays) {
  World().GetPreferences().SetInt(MatchWaitNotice::kWaitSecondsKey, 2);
  ASSERT_TRUE(ConnectAsGuest(Api()));
  World().GetScenes().LoadScene("Lobby");
  StepFrames(5);
  Click("CreateButton");
  ASSERT_TRUE(WaitForScreen("Main"));
  EXPECT_FALSE(WindowOpen(trix::kAlertDialogScene));
  ASSERT_TRUE(StepUntil([&] { return WindowOpen(trix::kAlertDialogScene); }, 30));
  EXPECT_EQ(AlertTitle(), std::string(MatchWaitNotice::kTitle));
  EXPECT_EQ(AlertMessage(), std::string(MatchWaitNotice::kText));
  DismissAlert();
  StepFrames(30);
  EXPECT_EQ(Screen(), "Main");
}

} // namespace
} // namespace trix::test
