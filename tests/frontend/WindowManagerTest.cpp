// Windows open on top of a screen and close by name once they exist; the two ready-made windows.
#include <gtest/gtest.h>

#include "engine/ui/Label.h"
#include "frontend/Dialogs.h"
#include "frontend/WindowManager.h"
#include "table/SceneNames.h"
#include "tests/frontend/FrontendFixture.h"

namespace trix::testing {
namespace {

using Corvane::WindowManager;

// Each test starts on an empty scene called "Screen", so the windows counted are the ones it
// opened itself.
class WindowManagerTest : public FrontendFixture {
 protected:
  WindowManagerTest() {
    RegisterScenes();
    world.GetScenes().Register("Screen", [](engine::Scene&) {});
    world.GetScenes().LoadScene("Screen");
  }
  WindowManager& Windows() { return WindowManager::Instance(world); }
  // Counts scenes instead of looking one up by name, because the same window can be open twice. A
  // scene that is still listed but no longer valid is not counted.
  int Loaded(const std::string& name) {
    int count = 0;
    for (int i = 0; i < world.GetScenes().GetSceneCount(); ++i) {
      const engine::Scene& scene = world.GetScenes().GetSceneAt(i);
      if (scene.Name() == name && scene.IsValid()) ++count;
    }
    return count;
  }
};

// The manager lives in the kept scene, so replacing the screen does not take its pending closes
// away with it.
TEST_F(WindowManagerTest, OneManagerOnAKeptObject) {
  WindowManager& first = Windows();
  EXPECT_EQ(&first, &Windows());
  EXPECT_TRUE(first.GetObject().GetScene().IsKeptScene());
  EXPECT_EQ(first.GetObject().GetName(), "WindowManager");
}

// The close is asked for before there is a scene to unload, so it has to wait in PendingUnloads.
// The loaded flag proves that the window did open first; a count of 0 alone would also fit a
// window that never came.
TEST_F(WindowManagerTest, OpeningThenClosingInTheSameFrameClosesOnceTheWindowExists) {
  bool loaded = false;
  Windows().OpenWindow(trix::kLoadingDialogScene, [&] { loaded = true; });
  Windows().CloseWindow(trix::kLoadingDialogScene);
  Frames(5);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(Loaded(trix::kLoadingDialogScene), 0);
  EXPECT_TRUE(Windows().PendingUnloads().empty());
}

// Two windows share one name, so each close must take a different scene. If both picked the same
// one, a window would be left over and the last count would be 1.
TEST_F(WindowManagerTest, ClosingTwiceWhileOpenStartsTwoUnloadsInOneFrame) {
  Windows().OpenWindow(trix::kLoadingDialogScene, [] {});
  Windows().OpenWindow(trix::kLoadingDialogScene, [] {});
  Frames(3);
  ASSERT_EQ(Loaded(trix::kLoadingDialogScene), 2);
  Windows().CloseWindow(trix::kLoadingDialogScene);
  Windows().CloseWindow(trix::kLoadingDialogScene);
  Frame();
  // One frame is enough for both requests to leave the list; the scenes themselves are given three
  // more frames to go.
  EXPECT_TRUE(Windows().PendingUnloads().empty());
  Frames(3);
  EXPECT_EQ(Loaded(trix::kLoadingDialogScene), 0);
}

// A close does not expire: after ten idle frames it is still pending, and it then takes the next
// window opened under that name. A caller that closes once too often therefore loses a later
// window.
TEST_F(WindowManagerTest, ACloseForAWindowNeverOpenedWaitsAndClosesTheFirstOneLater) {
  Windows().CloseWindow(trix::kAlertDialogScene);
  Frames(10);
  EXPECT_EQ(Windows().PendingUnloads(), std::vector<std::string>{trix::kAlertDialogScene});
  Windows().OpenWindow(trix::kAlertDialogScene, [] {});
  Frames(5);
  EXPECT_EQ(Loaded(trix::kAlertDialogScene), 0);
  EXPECT_TRUE(Windows().PendingUnloads().empty());
}

TEST_F(WindowManagerTest, AlertShowsItsTextAndItsButtonClosesIt) {
  Corvane::WindowUtils::OpenAlertDialog(world, "ERROR", "Could not connect to master server.");
  Frames(3);
  // Stops the test here if the window is missing, as the lines below dereference the object found
  // in it.
  ASSERT_EQ(Loaded(trix::kAlertDialogScene), 1);
  auto* dialog = Find("AlertDialog")->GetComponent<Corvane::AlertDialog>();
  EXPECT_EQ(dialog->titleText->Text(), "ERROR");
  EXPECT_EQ(dialog->messageText->Text(), "Could not connect to master server.");
  // The press lands on the window's button, not on what lies behind.
  Tap("CloseButton");
  Frames(3);
  EXPECT_EQ(Loaded(trix::kAlertDialogScene), 0);
}

TEST_F(WindowManagerTest, LoadingWindowShowsItsTextAndAReplacingScreenRemovesIt) {
  Corvane::WindowUtils::OpenLoadingDialog(world, "Entering as guest...");
  Frames(3);
  ASSERT_EQ(Loaded(trix::kLoadingDialogScene), 1);
  EXPECT_EQ(Find("LoadingDialog")->GetComponent<Corvane::LoadingDialog>()->messageText->Text(), "Entering as guest...");
  world.GetScenes().LoadScene("Screen");
  // Checked with no frame in between: loading a screen removes the windows over it at once.
  EXPECT_EQ(Loaded(trix::kLoadingDialogScene), 0);
  // The manager's host survives the screen change.
  EXPECT_NE(Find("WindowManager"), nullptr);
}

TEST_F(WindowManagerTest, AWindowWithoutItsObjectStaysOpenWithoutText) {
  // Registering the name again replaces the ready-made window with one that has no AlertDialog
  // object, so the title and message have nowhere to go. The window must still open, and nothing
  // may fail on the missing object.
  world.GetScenes().Register("GameClient_AlertDialog", [](engine::Scene& scene) { scene.CreateObject("Other"); });
  Corvane::WindowUtils::OpenAlertDialog(world, "ERROR", "x");
  Frames(3);
  EXPECT_EQ(Loaded(trix::kAlertDialogScene), 1);
}

} // namespace
} // namespace trix::testing
