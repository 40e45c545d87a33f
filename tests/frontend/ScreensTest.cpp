// The screens as a person meets them: splash, menu, avatar choice, and the back key.
#include <gtest/gtest.h>

#include "engine/media/AudioSource.h"
#include "engine/ui/Picture.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Toggle.h"
#include "frontend/MenuManager.h"
#include "frontend/PersistentObject.h"
#include "frontend/SimplaeBack.h"
#include "frontend/Splash.h"
#include "presentation/CircularView.h"
#include "presentation/CircularViewManager.h"
#include "table/SceneNames.h"
#include "tests/frontend/FrontendFixture.h"

namespace trix::testing {
namespace {

class ScreensTest : public FrontendFixture {
 protected:
  ScreensTest() { RegisterScenes(); }
  void OpenMenu() {
    world.GetScenes().LoadScene(kMenuScene);
    Frames(2);
  }
  engine::Toggle& MusicToggle() { return *Find("MusicToggle")->GetComponent<engine::Toggle>(); }
  int StoredMusic() { return world.GetPreferences().GetInt("IsMusicEnabled", -1); }
};

TEST_F(ScreensTest, SplashTimeline) {
  world.GetPreferences().SetInt("IsMusicEnabled", 0);
  engine::SceneObject& jingle = world.GetScenes().CreateObject("Jingle");
  engine::AudioSource& source = jingle.AddComponent<engine::AudioSource>();
  jingle.KeepAcrossScenes();
  world.GetScenes().LoadScene(kSplashScene);
  engine::SceneObject* kings = world.GetScenes().FindObject("FirstCanvas", true);
  Frame();
  // The stored setting silences what plays; the kings' fan is flipped on at the start.
  EXPECT_EQ(source.Volume(), 0.0f);
  ASSERT_NE(kings, nullptr);
  EXPECT_TRUE(kings->IsActiveSelf());
  RunFor(3.2);
  EXPECT_FALSE(world.GetScenes().FindObject("KingCanvas"));
  RunFor(0.1);
  // The king comes forward at 3.25 s and the fan flips back.
  EXPECT_TRUE(world.GetScenes().FindObject("KingCanvas"));
  EXPECT_FALSE(kings->IsActiveSelf());
  EXPECT_EQ(ActiveScene(), kSplashScene);
  // 5.5 s after the start, not after the second layer.
  RunFor(2.3);
  EXPECT_EQ(ActiveScene(), kMenuScene);
}

TEST_F(ScreensTest, WithNothingStoredTheSplashPlaysAloudAndTheMenuShowsSoundOnAndGuest) {
  engine::SceneObject& jingle = world.GetScenes().CreateObject("Jingle");
  engine::AudioSource& source = jingle.AddComponent<engine::AudioSource>();
  source.SetVolume(0.3f);
  jingle.KeepAcrossScenes();
  world.GetScenes().LoadScene(kSplashScene);
  Frame();
  EXPECT_EQ(source.Volume(), 1.0f);
  OpenMenu();
  EXPECT_TRUE(MusicToggle().IsOn());
  EXPECT_EQ(Find("PlayerName")->GetComponent<engine::Label>()->Text(), "Guest");
  // Nothing was written back.
  EXPECT_EQ(StoredMusic(), -1);
}

TEST_F(ScreensTest, MenuFollowsTheStoredSoundAndTheToggleStoresIt) {
  world.GetPreferences().SetInt("IsMusicEnabled", 0);
  engine::SceneObject& jingle = world.GetScenes().CreateObject("Jingle");
  engine::AudioSource& source = jingle.AddComponent<engine::AudioSource>();
  jingle.KeepAcrossScenes();
  OpenMenu();
  EXPECT_FALSE(MusicToggle().IsOn());
  EXPECT_EQ(source.Volume(), 0.0f);
  Tap("MusicToggle");
  EXPECT_TRUE(MusicToggle().IsOn());
  EXPECT_EQ(source.Volume(), 1.0f);
  EXPECT_EQ(StoredMusic(), 1);
  Tap("MusicToggle");
  EXPECT_EQ(StoredMusic(), 0);
}

TEST_F(ScreensTest, MenuAvatarPictureFollowsTheIndexUnlessItIsOutsideThePictures) {
  struct Case {
    int index;
    std::string sprite;
  };
  // Outside the pictures the scene's own picture ("avatar_0") stays: a wrapped index would
  // show avatar_1 for 11 and avatar_9 for -1.
  const Case cases[] = {{3, "avatar_3"}, {9, "avatar_9"}, {10, "avatar_0"}, {11, "avatar_0"}, {-1, "avatar_0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    GameConstatnts::AvatarDebugIndex = c.index;
    GameConstatnts::AvatarDebugName = "Nour";
    OpenMenu();
    EXPECT_EQ(Find("AvatarImage")->GetComponent<engine::Picture>()->Sprite(), c.sprite);
    EXPECT_EQ(Find("PlayerName")->GetComponent<engine::Label>()->Text(), "Nour");
  }
}

TEST_F(ScreensTest, OfflineButtonOpensTheTableForAnOfflineGame) {
  OpenMenu();
  Tap("OfflineButton");
  EXPECT_EQ(tableLoads, 1);
  EXPECT_FALSE(GameConstatnts::IsNetwork);
  EXPECT_EQ(ActiveScene(), "Main");
}

TEST_F(ScreensTest, TheEntryScreenPlugsItsActionsIntoTheThreeButtons) {
  std::vector<std::string> pressed;
  engine::SceneObject* buttons = nullptr;
  world.GetScenes().Register(kMenuScene, [&](engine::Scene& scene) {
    BuildMenuScene(scene, {.entryScreen = [&](engine::Scene&, engine::SceneObject& entry) {
                     buttons = &entry;
                     return EntryActions{[&] { pressed.push_back("online"); }, {}, [&] { pressed.push_back("quick"); }};
                   }});
  });
  OpenMenu();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->GetName(), "EntryButtons");
  Tap("OnlineButton");
  Tap("QuickMatchButton");
  EXPECT_EQ(pressed, (std::vector<std::string>{"online", "quick"}));
  // An action it leaves out keeps the built-in one.
  Tap("OfflineButton");
  EXPECT_EQ(tableLoads, 1);
}

TEST_F(ScreensTest, MenuBackKeyClosesAnOpenWindowFirstThenQuits) {
  OpenMenu();
  Tap("OnlineButton"); // no online entry plugged in: an alert says so
  Frames(3);
  ASSERT_NE(world.GetScenes().GetSceneByName("GameClient_AlertDialog"), nullptr);
  Input().PressBackKey();
  Frames(3);
  EXPECT_EQ(world.GetScenes().GetSceneByName("GameClient_AlertDialog"), nullptr);
  EXPECT_FALSE(world.GetLoop().IsQuitRequested());
  Input().PressBackKey();
  Frame();
  EXPECT_TRUE(world.GetLoop().IsQuitRequested());
}

TEST_F(ScreensTest, AvatarChoiceByTouch) {
  OpenMenu();
  Tap("AvatarButton");
  EXPECT_EQ(ActiveScene(), kAvatarScene);
  Frames(2);
  // The ring's boxes carry the avatars; tapping one shows its character and name.
  EXPECT_EQ(Find("Box2")->GetComponent<engine::Picture>()->Sprite(), "avatar_2");
  Tap("Box2");
  EXPECT_EQ(Find("NameField")->GetComponent<engine::TextField>()->Placeholder(), "Nour");
  EXPECT_EQ(Find("SelectedAvatar")->GetComponent<engine::Picture>()->Sprite(), "avatar_2");
  EXPECT_TRUE(Find("Character2"));
  EXPECT_FALSE(Find("Character4"));
  // Type a name, correct it, confirm with Enter.
  Tap("NameField");
  Type("Samx");
  Input().PressKey(engine::Key::Backspace);
  Frame();
  Type("ir");
  Input().PressKey(engine::Key::Submit);
  Frames(3);
  EXPECT_EQ(ActiveScene(), kMenuScene);
  EXPECT_EQ(world.GetPreferences().GetString("AvatarName", ""), "Samir");
  EXPECT_EQ(world.GetPreferences().GetInt("AvatarIndex", -1), 2);
  EXPECT_EQ(GameConstatnts::AvatarDebugIndex, 2);
  EXPECT_EQ(Find("PlayerName")->GetComponent<engine::Label>()->Text(), "Samir");
  EXPECT_EQ(Find("AvatarImage")->GetComponent<engine::Picture>()->Sprite(), "avatar_2");
}

// A new run starts from the splash with only the preferences of the last one.
TEST_F(ScreensTest, TheSavedAvatarIsShownOnTheMenuAfterARestart) {
  world.GetScenes().LoadScene(kAvatarScene);
  Frames(2);
  // The name field takes the typing at once, and again after a box is tapped.
  auto& field = *Find("NameField")->GetComponent<engine::TextField>();
  EXPECT_TRUE(field.IsFocused());
  Tap("Box3");
  EXPECT_TRUE(field.IsFocused());
  Type("Layla");
  Input().PressKey(engine::Key::Submit);
  Frames(3);
  ASSERT_EQ(ActiveScene(), kMenuScene);

  GameConstatnts::AvatarDebugName = "Guest";
  GameConstatnts::AvatarDebugIndex = 0;
  world.GetScenes().LoadScene(kSplashScene);
  RunFor(6.0);
  ASSERT_EQ(ActiveScene(), kMenuScene);
  EXPECT_EQ(Find("PlayerName")->GetComponent<engine::Label>()->Text(), "Layla");
  EXPECT_EQ(Find("AvatarImage")->GetComponent<engine::Picture>()->Sprite(), "avatar_3");
}

TEST_F(ScreensTest, AvatarChoiceBackKeyReturnsToTheMenu) {
  world.GetScenes().LoadScene(kAvatarScene);
  Frames(2);
  Input().PressBackKey();
  Frames(2);
  EXPECT_EQ(ActiveScene(), kMenuScene);
  EXPECT_FALSE(world.GetLoop().IsQuitRequested());
}

TEST_F(ScreensTest, SimplaeBackWithoutASceneQuits) {
  world.GetScenes().CreateObject("Back").AddComponent<SimplaeBack>();
  Frame();
  Input().PressBackKey();
  Frame();
  EXPECT_TRUE(world.GetLoop().IsQuitRequested());
}

TEST_F(ScreensTest, PersistentObjectsKeepTheNewestCopyOfAName) {
  engine::SceneObject& old = world.GetScenes().CreateObject("Api");
  old.AddComponent<Corvane::PersistentObject>();
  engine::SceneObject& other = world.GetScenes().CreateObject("Other");
  other.AddComponent<Corvane::PersistentObject>();
  engine::SceneObject& fresh = world.GetScenes().CreateObject("Api");
  fresh.AddComponent<Corvane::PersistentObject>();
  EXPECT_TRUE(old.IsDestroyed());
  EXPECT_FALSE(other.IsDestroyed());
  world.GetScenes().LoadScene(kMenuScene);
  Frame();
  EXPECT_EQ(Find("Api"), &fresh);
  EXPECT_EQ(Find("Other"), &other);
}

} // namespace
} // namespace trix::testing

namespace trix::testing {
namespace {

class RingTest : public FrontendFixture {
 protected:
  RingTest() {
    RegisterScenes();
    world.GetScenes().LoadScene(kAvatarScene);
    Frames(2);
    ring = Find("Ring")->GetComponent<CircularView>();
  }
  CircularView* ring = nullptr;
};

TEST_F(RingTest, ADragSpinsTheRingWhichSettlesOnABoxAndATapBringsThatBoxToTheFront) {
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->FrontIndex(), 4); // the stored default
  // A quick sideways swipe starting on the front box spins the ring, not a tap.
  const glm::vec2 start = PointerAt("Box4");
  Input().PressPointer(start);
  Frame();
  for (int i = 1; i <= 6; ++i) {
    Input().MovePointer(start + glm::vec2(40.0f * i, 0));
    Frame();
  }
  Input().ReleasePointer();
  Frame();
  EXPECT_EQ(Find("NameField")->GetComponent<engine::TextField>()->Placeholder(), "Salma"); // no box was tapped
  RunFor(3.0);
  const float settled = ring->Angle();
  EXPECT_NE(ring->FrontIndex(), 4);
  // Settled exactly on a box.
  EXPECT_NEAR(std::fmod(settled + 3600.0f, 36.0f), 0.0f, 0.01f);
  // A tap on a side box turns it to the front and shows it.
  const int side = (ring->FrontIndex() + 1) % 10;
  Tap("Box" + std::to_string(side));
  RunFor(1.0);
  EXPECT_EQ(ring->FrontIndex(), side);
  EXPECT_EQ(Find("NameField")->GetComponent<engine::TextField>()->Placeholder(),
            std::string(CircularViewManager::Names[static_cast<std::size_t>(side % 10)]));
}

} // namespace
} // namespace trix::testing
