// The menu's online and quick-match buttons (the entry screen) against real servers: guest
// entry into the lobby, the failures that bring the buttons back with their log lines, and
// quick match straight to a room's table, which the loss of its game server ends at the menu;
// a missing master said within seconds, and the login screen reached without a stray window.
#include <gtest/gtest.h>

#include <chrono>

#include "OnlineFixture.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "net/transport/NetworkLoop.h"
#include "rules/GameConstatnts.h"
#include "services/auth/AuthenticationClientAddon.h"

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

// A guest is known by the avatar name it chose, told apart from a guest of the same name.
TEST_F(EntryScreen, AGuestIsShownByItsAvatarNameDistinctly) {
  auto other = OtherPlayer();
  other->GetMasterServerClientAddon<AuthenticationClientAddon>()->guestDisplayName = "Mona";
  ASSERT_TRUE(ConnectAsGuest(*other));
  EXPECT_EQ(other->GetMasterServerClient()->username, "Mona");
  World().GetPreferences().SetString("AvatarName", "Mona");
  Click("OnlineButton");
  ASSERT_TRUE(WaitForScreen("Lobby"));
  EXPECT_EQ(Api().GetMasterServerClient()->username, "Mona (2)");
}

TEST_F(EntryScreen, QuickMatchGoesStraightToTheRoomsTableAndBackToTheMenuWhenItsServerGoes) {
  Click("QuickMatchButton");
  ASSERT_TRUE(WaitForScreen("Main"));
  EXPECT_TRUE(GameConstatnts::IsNetwork);
  ASSERT_NE(Api().GetGameClient(), nullptr);
  ExpectLosingTheGameServerReturnsToTheMenu(/*silently=*/true);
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

// Without a master every way online says so within a few seconds, instead of waiting out
// the transport's half minute in silence.
TEST_F(EntryScreenNoZone, UnreachableMasterSaysSoWithinSeconds) {
  StopMaster();
  for (const char* button : {"OnlineButton", "AccountsButton", "QuickMatchButton"}) {
    SCOPED_TRACE(button);
    const double start = World().GetTime().time;
    Click(button);
    ASSERT_TRUE(StepUntil([&] { return WindowOpen("GameClient_AlertDialog") && AlertTitle() == "ERROR"; }));
    EXPECT_EQ(AlertMessage(), "Could not connect to master server.");
    EXPECT_LE(World().GetTime().time - start, 6.0);
    DismissAlert();
    StepFrames(30);
    EXPECT_FALSE(WindowOpen("GameClient_LoadingDialog"));
    EXPECT_TRUE(EntryButtonsShown());
    EXPECT_EQ(Screen(), "Menu");
  }
  EXPECT_TRUE(Logged("Connection with Master Server Failed"));
}

// A master on loopback answers before the loading window's scene has loaded: the window
// must not land on the login screen after the screen change and stay there.
TEST_F(EntryScreenNoZone, LogInOrRegisterLeavesNoLoadingWindowOverTheLoginScreen) {
  Click("AccountsButton");
  ASSERT_FALSE(WindowOpen("GameClient_LoadingDialog")) << "the window loaded before the answer could come";
  // The answer comes before the next frame runs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Screen() != "GameClient_Login" && std::chrono::steady_clock::now() < deadline) {
    Corvane::NetworkLoop::Default().Poll(0.005);
  }
  ASSERT_EQ(Screen(), "GameClient_Login");
  StepFrames(30);
  EXPECT_FALSE(WindowOpen("GameClient_LoadingDialog"));
  Click("GuestButton"); // the screen still answers
  EXPECT_TRUE(WaitForScreen("GameClient_Lobby"));
}

} // namespace
} // namespace trix::test
