// A world nobody watches lands its tweens at once, and its shakes draw the effects' stream
// as a watched one does, so what follows draws the same numbers.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Random.h"
#include "engine/media/Tween.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// Runs the same moves and shake in a watched world and in one where tweens land at once, then
// compares the results. The service that makes tweens land at once is added before the object
// exists and before its tweener is first used. Both worlds must end at the same position, and the
// next random draw after the shake must match.
struct Watched {
  bool atOnce;
  World world{std::make_unique<ManualClock>()};
  SceneObject* object = nullptr;

  explicit Watched(bool landsAtOnce) : atOnce(landsAtOnce) {
    if (atOnce) world.AddService(std::make_unique<TweensLandAtOnce>());
    object = &world.GetScenes().CreateObject("Card");
    object->GetTransform().SetLocalPosition({1, 2, 3});
  }
};

TEST(TweensAtOnce, MovesLandAtTheCallAndShakesDrawTheSameNumbers) {
  float nextDraw[2] = {};
  for (bool atOnce : {false, true}) {
    Watched table(atOnce);
    Tweener& tweener = Tweener::Of(*table.object);
    tweener.MoveTo({4, 5, 6}, 0.5f);
    tweener.ScaleTo(glm::vec3(2.0f), 0.5f);
    if (atOnce) {
      EXPECT_EQ(table.object->GetTransform().Position(), glm::vec3(4, 5, 6));
      EXPECT_EQ(table.object->GetTransform().LocalScale(), glm::vec3(2.0f));
      EXPECT_FALSE(tweener.IsTweening());
    } else {
      EXPECT_EQ(table.object->GetTransform().Position(), glm::vec3(1, 2, 3));
      EXPECT_TRUE(tweener.IsTweening(TweenProperty::Position));
    }
    // One second outlasts both half-second tweens, so the watched world has caught up here.
    table.world.GetLoop().StepFrame(1.0);
    EXPECT_EQ(table.object->GetTransform().Position(), glm::vec3(4, 5, 6));

    // Seeded again in each pass, so the shake is the one thing that can move the stream before the
    // draw below.
    Random::InitState(5);
    tweener.ShakePosition({0.3f, 0.03f, 90, 10.0f, true});
    EXPECT_EQ(tweener.IsTweening(TweenProperty::Shake), !atOnce);
    if (atOnce) {
      EXPECT_EQ(table.object->GetTransform().Position(), glm::vec3(4, 5, 6));
    }
    // Equal draws show that both shakes took equally many numbers, even the one that moved
    // nothing.
    nextDraw[atOnce ? 1 : 0] = Random::Effects().Range(0.0f, 1.0f);
  }
  EXPECT_EQ(nextDraw[0], nextDraw[1]);
}

} // namespace
} // namespace engine
