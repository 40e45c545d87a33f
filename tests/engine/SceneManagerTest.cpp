// Scene loading: replacing and kept objects, background loads and unloads completing on later
// frames, refused requests, and loads started from inside the scene being replaced.
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Logs start and destroy but not its frame steps, so a test can compare the whole log however many
// frames ran. The log is held by pointer and must outlive the component.
class Named : public Component {
 public:
  Named(Log& log, std::string name) : log(&log), name(std::move(name)) {}
  Log* log;
  std::string name;
  std::function<void()> onFrame;

 protected:
  void OnStart() override { log->push_back(name + " start"); }
  void OnFrame() override {
    // A copy: the step may replace itself.
    if (auto step = onFrame) step();
  }
  void OnDestroy() override { log->push_back(name + " destroy"); }
};

class SceneManagerTest : public ::testing::Test {
 protected:
  // A registered builder runs when its name is loaded, so loading one name twice gives two
  // separate roots. The lambda copies just the name pointer, which is enough for string literals
  // as they live for the whole program.
  SceneManagerTest() {
    for (const char* name : {"Menu", "Main", "GameClient_AlertDialog"}) {
      scenes.Register(name, [this, name](Scene& scene) {
        scene.CreateObject(std::string(name) + " root").AddComponent<Named>(log, name);
      });
    }
  }
  void Frame() { world.GetLoop().StepFrame(0.02); }
  long long FrameCount() const { return world.GetTime().frameCount; }

  // Declared before the world because members are destroyed in reverse order: components still
  // alive when the world ends can write their last entries here.
  Log log;
  World world{std::make_unique<ManualClock>()};
  SceneManager& scenes = world.GetScenes();
};

TEST_F(SceneManagerTest, ReplacingDestroysEveryLoadedSceneButKeepsKeptObjects) {
  SceneObject& host = scenes.CreateObject("WindowManager");
  host.AddComponent<Named>(log, "host");
  host.KeepAcrossScenes();
  scenes.LoadScene("Menu");
  Scene* window = scenes.LoadScene("GameClient_AlertDialog", LoadSceneMode::Additive);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(&scenes.GetActiveScene(), scenes.GetSceneByName("Menu")) << "an additive load does not take over";
  // Menu and the dialog make 2; the scene that holds the kept host is not counted.
  EXPECT_EQ(scenes.GetSceneCount(), 2);
  Frame();
  log.clear();

  Scene* main = scenes.LoadScene("Main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(&scenes.GetActiveScene(), main);
  EXPECT_EQ(scenes.GetSceneByName("Menu"), nullptr);
  EXPECT_EQ(scenes.GetSceneByName("GameClient_AlertDialog"), nullptr);
  EXPECT_EQ(scenes.GetSceneCount(), 1);
  EXPECT_EQ(scenes.FindObject("Menu root"), nullptr);
  Frame();
  // LoadScene already took the old scenes out of the lookups, yet their destroy hooks run at the
  // end of the frame, after the new scene's start. There is no "host destroy" because the kept
  // object survived.
  EXPECT_EQ(log, (Log{"Main start", "Menu destroy", "GameClient_AlertDialog destroy"}));
  EXPECT_NE(scenes.FindObject("WindowManager"), nullptr);
  EXPECT_EQ(scenes.FindObject("WindowManager")->GetScene().IsKeptScene(), true);
}

TEST_F(SceneManagerTest, ABackgroundLoadCompletesOnALaterFrameAndWakesItsSequence) {
  SceneObject& host = scenes.CreateObject("host");
  Named& named = host.AddComponent<Named>(log, "host");
  host.KeepAcrossScenes();
  Frame();
  // A lambda's captures live in the lambda object, not in the coroutine's frame, so it sits in a
  // named local that outlives the running sequence.
  auto openWindow = [&]() -> Sequence {
    co_await scenes.LoadSceneAsync("GameClient_AlertDialog", LoadSceneMode::Additive);
    log.push_back("loaded in frame " + std::to_string(FrameCount()));
  };
  log.clear();
  // StartSequence runs the body up to its first wait, so the request is already made when the next
  // line checks that nothing has been built yet.
  named.StartSequence(openWindow());
  EXPECT_EQ(scenes.GetSceneByName("GameClient_AlertDialog"), nullptr);
  long long requested = FrameCount();
  Frame();
  ASSERT_NE(scenes.GetSceneByName("GameClient_AlertDialog"), nullptr);
  // Built at the start of the frame: its objects start in that same frame, then the sequence wakes.
  EXPECT_EQ(log, (Log{"GameClient_AlertDialog start", "loaded in frame " + std::to_string(requested + 1)}));
}

TEST_F(SceneManagerTest, RequestsMadeInsideAFrameCompleteInTheNextOne) {
  scenes.LoadScene("Menu");
  AsyncOperation load;
  Named& menu = *scenes.FindObjectOfType<Named>();
  menu.onFrame = [&] {
    // Cleared first, so that no later step of this component can request the load again.
    menu.onFrame = nullptr;
    load = scenes.LoadSceneAsync("Main");
  };
  Frame();
  EXPECT_TRUE(load.IsValid());
  // The request came after this frame had passed its point for building loads, so it is accepted
  // but stays pending, and Menu stays loaded.
  EXPECT_FALSE(load.IsDone());
  EXPECT_NE(scenes.GetSceneByName("Menu"), nullptr);
  Frame();
  EXPECT_TRUE(load.IsDone());
  EXPECT_EQ(scenes.GetSceneByName("Menu"), nullptr);
  EXPECT_EQ(scenes.GetActiveScene().Name(), "Main");
}

TEST_F(SceneManagerTest, AnUnloadLeavesTheSceneValidUntilItCompletes) {
  scenes.LoadScene("Menu");
  scenes.LoadScene("GameClient_AlertDialog", LoadSceneMode::Additive);
  // Two scenes now share one name. A lookup gives one of them, while the first two unload requests
  // below each take a different one.
  scenes.LoadScene("GameClient_AlertDialog", LoadSceneMode::Additive);
  Frame();
  Scene* first = scenes.GetSceneByName("GameClient_AlertDialog");
  AsyncOperation one = scenes.UnloadSceneAsync("GameClient_AlertDialog");
  AsyncOperation two = scenes.UnloadSceneAsync("GameClient_AlertDialog");
  AsyncOperation three = scenes.UnloadSceneAsync("GameClient_AlertDialog");
  EXPECT_TRUE(one.IsValid() && two.IsValid() && three.IsValid()) << "the third joins an unload under way";
  EXPECT_EQ(scenes.GetSceneByName("GameClient_AlertDialog"), first);
  EXPECT_TRUE(first->IsValid());
  log.clear();
  Frame();
  EXPECT_TRUE(one.IsDone() && two.IsDone() && three.IsDone());
  EXPECT_EQ(scenes.GetSceneByName("GameClient_AlertDialog"), nullptr);
  EXPECT_EQ(scenes.GetSceneCount(), 1);
  EXPECT_EQ(log, (Log{"GameClient_AlertDialog destroy", "GameClient_AlertDialog destroy"}));
}

TEST_F(SceneManagerTest, RefusedRequestsAreReportedAndCountAsDone) {
  LogCapture capture;
  EXPECT_EQ(scenes.LoadScene("Nowhere"), nullptr);
  AsyncOperation load = scenes.LoadSceneAsync("Nowhere");
  AsyncOperation unload = scenes.UnloadSceneAsync("Menu");
  scenes.LoadScene("Menu");
  AsyncOperation last = scenes.UnloadSceneAsync("Menu");
  EXPECT_FALSE(load.IsValid());
  EXPECT_FALSE(unload.IsValid());
  EXPECT_FALSE(last.IsValid()) << "the last loaded scene stays";
  EXPECT_TRUE(load.IsDone() && unload.IsDone() && last.IsDone());
  // One report for each refusal: two loads of an unknown name, an unload of a scene not yet
  // loaded, and one of the sole scene. The successful load of Menu adds none.
  EXPECT_EQ(capture.Lines().size(), 4u);
  Frame();
  EXPECT_NE(scenes.GetSceneByName("Menu"), nullptr);
}

// The table reloads its own scene from a delayed call of a component of that scene.
TEST_F(SceneManagerTest, AReplacingLoadFromInsideTheOldScenesOwnCodeIsSafe) {
  scenes.LoadScene("Main");
  Named& table = *scenes.FindObjectOfType<Named>();
  int reloads = 0;
  // A zero delay puts the call in the coming frame, after the starts, so the load happens while
  // this component's own call is still running.
  table.Invoke("LoadNextScene", 0.0, [&] {
    ++reloads;
    scenes.LoadScene("Main");
    table.log->push_back("after reload, still alive until the end of the frame: " + table.name);
  });
  log.clear();
  Frame();
  EXPECT_EQ(reloads, 1);
  // "Main start" appears once: the new scene is built in the middle of the frame, so its start
  // waits for the next one.
  EXPECT_EQ(log, (Log{"Main start", "after reload, still alive until the end of the frame: Main", "Main destroy"}));
  Frame();
  EXPECT_EQ(log.back(), "Main start");
  EXPECT_EQ(scenes.FindObjectsOfType<Named>().size(), 1u);
}

TEST_F(SceneManagerTest, AnUnloadRequestForASceneAReplacingLoadRemovedStillCompletes) {
  scenes.LoadScene("Menu");
  scenes.LoadScene("GameClient_AlertDialog", LoadSceneMode::Additive);
  AsyncOperation unload = scenes.UnloadSceneAsync("GameClient_AlertDialog");
  // This removes the dialog while its unload is pending. The request must still finish, or a
  // sequence awaiting it would not wake.
  scenes.LoadScene("Main");
  Frame(); // the old scenes are freed here
  Frame();
  EXPECT_TRUE(unload.IsDone());
  EXPECT_EQ(scenes.GetActiveScene().Name(), "Main");
}

// The simulator jumps from timer to timer; a fresh scene or a pending load must still get its frame.
TEST_F(SceneManagerTest, PendingStartsAndLoadsCountAsDueInTheNextFrame) {
  MainLoop& loop = world.GetLoop();
  EXPECT_TRUE(std::isinf(loop.SecondsUntilNextDue()));
  scenes.LoadScene("Menu");
  // If a pending start did not count as due now, a jumping loop would find no timer and leave the
  // scene unstarted.
  EXPECT_EQ(loop.SecondsUntilNextDue(), 0.0);
  ASSERT_TRUE(loop.JumpToNextDue());
  EXPECT_EQ(log, (Log{"Menu start"}));
  EXPECT_TRUE(std::isinf(loop.SecondsUntilNextDue()));
  scenes.LoadSceneAsync("Main");
  ASSERT_TRUE(loop.JumpToNextDue());
  EXPECT_EQ(log, (Log{"Menu start", "Main start", "Menu destroy"}));
  EXPECT_FALSE(loop.JumpToNextDue());
}

} // namespace
} // namespace engine
