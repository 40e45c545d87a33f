// The menu's online and quick-match buttons (the entry screen) against real servers: guest
// entry into the lobby, the failures that bring the buttons back with their log lines, and
// quick match straight to a room's table, which the loss of its game server ends at the menu.
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "rules/GameConstatnts.h"

namespace trix::test {
namespace {

class EntryScreen : public OnlineFixture {
 protected:
  void SetUp() override { StartWith({}); }
  void StartWith(const OnlineOptions& options) {
    Start(options);
    World().GetScenes().LoadScene("Menu");
    StepFrames(2);
  }
  bool EntryButtonsShown() {
    auto* buttons = World().GetScenes().FindObject("EntryButtons", true);
    return buttons && buttons->IsActiveSelf();
  }
};

TEST_F(EntryScreen, OnlineEntersAsGuestAndShowsTheLobby) {
  Click("OnlineButton");
  EXPECT_FALSE(EntryButtonsShown()); // hidden while connecting
  ASSERT_TRUE(WaitForScreen("Lobby"));
  EXPECT_EQ(Api().GetMasterServerClient()->username, "Guest");
  // The entry's own loss handler went with the guest entry: the lobby's, attached when it
  // starts, handles the master now.
  StepFrames(5);
  StopMaster();
  ASSERT_TRUE(WaitForScreen("Menu"));
  EXPECT_TRUE(Logged("Disconnected from Master Server"));
}

TEST_F(EntryScreen, QuickMatchGoesStraightToTheRoomsTableAndBackToTheMenuWhenItsServerGoes) {
  Click("QuickMatchButton");
  ASSERT_TRUE(WaitForScreen("Main"));
  EXPECT_TRUE(GameConstatnts::IsNetwork);
  ASSERT_NE(Api().GetGameClient(), nullptr);
  ExpectLosingTheGameServerReturnsToTheMenu();
}

class EntryScreenNoGuests : public EntryScreen {
 protected:
  void SetUp() override { StartWith({.allowGuests = false}); }
};

TEST_F(EntryScreenNoGuests, RefusedGuestEntryBringsTheButtonsBackAndOnlyLogs) {
  Click("OnlineButton");
  ASSERT_TRUE(StepUntil([&] { return Logged("Login As Guest FailedAuthentication is required."); }));
  EXPECT_TRUE(EntryButtonsShown());
  EXPECT_EQ(Screen(), "Menu");
  EXPECT_FALSE(WindowOpen("GameClient_AlertDialog"));
}

class EntryScreenNoZone : public EntryScreen {
 protected:
  void SetUp() override { StartWith({.withZone = false}); }
};

TEST_F(EntryScreenNoZone, QuickMatchThatCannotCreateARoomChangesNothing) {
  Click("QuickMatchButton");
  StepFrames(120);
  EXPECT_EQ(Screen(), "Menu");
  EXPECT_TRUE(EntryButtonsShown());
  EXPECT_FALSE(WindowOpen("GameClient_AlertDialog"));
}

TEST_F(EntryScreenNoZone, UnreachableMasterBringsTheButtonsBack) {
  StopMaster();
  Click("OnlineButton");
  ASSERT_TRUE(StepUntil([&] { return Logged("Connection with Master Server Failed"); }, 40));
  EXPECT_TRUE(EntryButtonsShown());
  EXPECT_EQ(Screen(), "Menu");
}

} // namespace
} // namespace trix::test
