// The loop keeps its per-phase lists of components up to date instead of walking every object;
// these cases move components around in ways that could leave a list out of order or stale.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/World.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

class Stepper : public Component {
 public:
  Stepper(Log& log, std::string name) : log(&log), name(std::move(name)) {}
  Log* log;
  std::string name;

 protected:
  void OnFrame() override { log->push_back(name); }
};

class FixedOnly : public Component {
 public:
  explicit FixedOnly(int& steps) : steps(&steps) {}
  int* steps;

 protected:
  void OnFixedStep() override { ++*steps; }
};

class Idle : public Component {};

// Switches one step off and destroys an object, once.
class Remover : public Component {
 public:
  Remover(Component& victim, SceneObject& object) : victim(&victim), object(&object) {}
  Component* victim;
  SceneObject* object;

 protected:
  void OnFrame() override {
    if (!object) return;
    victim->SetEnabled(false);
    object->Destroy();
    object = nullptr;
  }
};

class PhaseOrderTest : public ::testing::Test {
 protected:
  Log log;
  World world{std::make_unique<ManualClock>()};
  SceneManager& scenes = world.GetScenes();

  Stepper& Add(SceneObject& object, std::string name) { return object.AddComponent<Stepper>(log, std::move(name)); }
  Log FrameOrder() {
    log.clear();
    world.GetLoop().StepFrame(0.02);
    return log;
  }
};

TEST_F(PhaseOrderTest, ComponentsKeepTheirPlaceWhenTheyComeBackOrTheirObjectMoves) {
  scenes.Register("Extra", [&](Scene& scene) { Add(scene.CreateObject("d"), "d"); });
  SceneObject& a = scenes.CreateObject("a");
  SceneObject& b = scenes.CreateObject("b");
  SceneObject& c = scenes.CreateObject("c");
  Stepper& a1 = Add(a, "a1");
  Add(b, "b");
  Add(c, "c");
  Add(a, "a2"); // added last, but runs with its object
  EXPECT_EQ(FrameOrder(), (Log{"a1", "a2", "b", "c"}));

  a1.SetEnabled(false);
  EXPECT_EQ(FrameOrder(), (Log{"a2", "b", "c"}));
  a1.SetEnabled(true);
  a.SetActive(false);
  a.SetActive(true);
  EXPECT_EQ(FrameOrder(), (Log{"a1", "a2", "b", "c"})) << "back in creation order, not at the end";

  scenes.LoadScene("Extra", LoadSceneMode::Additive);
  FrameOrder(); // d starts
  c.KeepAcrossScenes();
  EXPECT_EQ(FrameOrder(), (Log{"c", "a1", "a2", "b", "d"})) << "kept objects come first";

  // A parent in another scene moves the object there, behind that scene's objects.
  b.SetParent(&c);
  EXPECT_EQ(FrameOrder(), (Log{"c", "b", "a1", "a2", "d"}));
  b.SetParent(scenes.FindObject("d"));
  EXPECT_EQ(FrameOrder(), (Log{"c", "a1", "a2", "d", "b"}));
}

TEST_F(PhaseOrderTest, AStepOverriddenAloneKeepsRunningThroughDisableAndReEnable) {
  int steps = 0;
  SceneObject& object = scenes.CreateObject("follower");
  object.AddComponent<Idle>();
  FixedOnly& fixed = object.AddComponent<FixedOnly>(steps);
  Stepper& stepper = Add(object, "frame");

  EXPECT_EQ(FrameOrder(), (Log{"frame"}));
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(FrameOrder(), (Log{"frame"}));
  EXPECT_EQ(steps, 2);

  fixed.SetEnabled(false);
  stepper.SetEnabled(false);
  EXPECT_EQ(FrameOrder(), Log{});
  EXPECT_EQ(steps, 2);
  fixed.SetEnabled(true);
  stepper.SetEnabled(true);
  EXPECT_EQ(FrameOrder(), (Log{"frame"}));
  EXPECT_EQ(steps, 3);
}

TEST_F(PhaseOrderTest, AStepCanSwitchOffOrDestroyTheOnesAfterItInTheSameFrame) {
  SceneObject& a = scenes.CreateObject("a");
  SceneObject& b = scenes.CreateObject("b");
  Add(a, "a");
  Stepper& second = Add(b, "b");
  EXPECT_EQ(FrameOrder(), (Log{"a", "b"}));

  SceneObject& front = scenes.CreateObject("front");
  front.KeepAcrossScenes(); // steps before a and b
  front.AddComponent<Remover>(second, a);
  EXPECT_EQ(FrameOrder(), Log{});
  second.SetEnabled(true);
  EXPECT_EQ(FrameOrder(), (Log{"b"}));
}

} // namespace
} // namespace engine
