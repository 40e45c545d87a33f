// A whole offline game as a person starts it: the splash, the menu's offline button, twenty
// contracts at the real table (the computer playing the local seat), and back to the menu.
#include <gtest/gtest.h>

#include "presentation/OfflineGame.h"
#include "table/GameManager.h"
#include "table/SceneNames.h"
#include "tests/frontend/FrontendFixture.h"

namespace trix::testing {
namespace {

class WholeGameTest : public FrontendFixture {};

TEST_F(WholeGameTest, FromTheSplashThroughTwentyContractsBackToTheMenu) {
  RegisterFrontendScenes(world.GetScenes());
  OfflineGame game(world, {.fast = true});
  world.GetScenes().LoadScene(kSplashScene);
  RunFor(5.6);
  ASSERT_EQ(ActiveScene(), kMenuScene);
  // A full-screen advert may have come up; the back key closes it as it would any window.
  Frames(70);
  if (world.GetScenes().GetSceneByName("HouseAd")) {
    Input().PressBackKey();
    Frames(3);
  }
  Tap("OfflineButton");
  ASSERT_EQ(ActiveScene(), "Main");
  EXPECT_FALSE(GameConstatnts::IsNetwork);
  int contracts = 0;
  std::weak_ptr<const void> table; // expires when that contract's table is gone
  for (int i = 0; i < 2'000'000 && !(ActiveScene() == kMenuScene && world.GetScenes().FindObject("MenuCanvas")); ++i) {
    game.Step();
    // The table is built anew for every contract.
    const engine::SceneObject* now = world.GetScenes().FindWithTag(GameManager::kTag);
    if (now && (table.expired() || table.lock().get() != now->GetLifetime().lock().get())) {
      ++contracts;
      table = now->GetLifetime();
    }
    if (world.GetTime().time > 4 * 3600.0) break;
  }
  ASSERT_EQ(ActiveScene(), kMenuScene);
  ASSERT_NE(GameManager::GameOrder, nullptr);
  EXPECT_TRUE(GameManager::GameOrder->IsEnd(4));
  EXPECT_EQ(contracts, 20);
  EXPECT_FALSE(world.GetLoop().IsQuitRequested());
}

} // namespace
} // namespace trix::testing
