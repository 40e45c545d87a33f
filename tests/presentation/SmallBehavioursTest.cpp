// Following, drifting, jumping back, right-to-left labels and the long-lived host.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Label.h"
#include "presentation/FollowTarget.h"
#include "presentation/Movement.h"
#include "presentation/ResetPosition.h"
#include "presentation/SetArabicText.h"
#include "rules/GameConstatnts.h"
#include "table/StaticAnchor.h"

namespace trix {
namespace {

// Each test puts behaviours on objects in a world driven by a manual clock, steps frames of a
// chosen length, and compares position, rotation, registration or label text afterwards. Time
// passes only through Frame, so the number and length of its calls decide the expected values. The
// world sits behind a pointer so that a test can swap in a fresh one between cases, which ends the
// life of every object made in the old one.
class SmallBehavioursTest : public ::testing::Test {
 protected:
  engine::SceneObject& Object(const char* name, glm::vec3 position = glm::vec3(0.0f)) {
    engine::SceneObject& object = world->GetScenes().CreateObject(name);
    object.GetTransform().SetPosition(position);
    return object;
  }
  // A length of zero runs a whole frame without letting time pass; the tests use it to start new
  // components and to finish a Destroy.
  void Frame(double seconds) { world->GetLoop().StepFrame(seconds); }

  std::unique_ptr<engine::World> world = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>());
};

struct FollowCase {
  float speed;
  // Speed times 0.02, capped at one: 20 gives 0.4, while 80 would give 1.6 and counts as 1.
  float share; // of the gap closed in one 0.02 s step
};

TEST_F(SmallBehavioursTest, FollowTargetClosesItsShareOfTheGapEachFixedStepAndSnapsAtOne) {
  const std::vector<FollowCase> cases{{20.0f, 0.4f}, {10.0f, 0.2f}, {50.0f, 1.0f}, {80.0f, 1.0f}};
  for (const FollowCase& c : cases) {
    SCOPED_TRACE(c.speed);
    world = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>()); // fixed steps from zero
    engine::SceneObject& target = Object("Target", {10.0f, 0.0f, 0.0f});
    target.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    engine::SceneObject& follower = Object("Follower");
    auto& follow = follower.AddComponent<FollowTarget>();
    follow.target = &target;
    follow._speed = c.speed;
    follow._isFollowPosition = true;
    follow._isFollowRotation = true;
    for (int i = 0; i < 3; ++i) Frame(0.02);
    // After n whole steps the gap is (1 - share)^n of what it was, for position and angle alike.
    const float gap = 10.0f - follower.GetTransform().Position().x;
    // The follower starts unrotated and turns about the target's own axis, so its angle from
    // identity is the part of the 90 degrees already covered.
    const float angleGap = 90.0f - glm::degrees(glm::angle(follower.GetTransform().Rotation()));
    // A closed gap has no usable logarithm, so snapping is checked directly.
    if (c.share >= 1.0f) {
      EXPECT_NEAR(gap, 0.0f, 1e-4f);
      EXPECT_NEAR(angleGap, 0.0f, 1e-2f);
    } else {
      // Solves gap = 10 * (1 - share)^n for n: with share 0.4, a gap of 2.16 gives log(0.216) /
      // log(0.6) = 3.
      const float steps = std::log(gap / 10.0f) / std::log(1.0f - c.share);
      // Without this an untouched gap of 10 would give zero steps and pass the whole-number check
      // below.
      EXPECT_GE(steps, 1.0f - 1e-3f);
      EXPECT_NEAR(steps, std::round(steps), 1e-3f);
      EXPECT_NEAR(angleGap, 90.0f * gap / 10.0f, 0.05f);
    }
  }
}

TEST_F(SmallBehavioursTest, FollowTargetLeavesWhatItDoesNotFollow) {
  engine::SceneObject& target = Object("Target", {10.0f, 0.0f, 0.0f});
  target.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  engine::SceneObject& follower = Object("Follower");
  // Only the target is set; both follow flags keep their defaults, which must mean that nothing is
  // followed.
  follower.AddComponent<FollowTarget>().target = &target;
  for (int i = 0; i < 5; ++i) Frame(0.02);
  EXPECT_EQ(follower.GetTransform().Position(), glm::vec3(0.0f));
  EXPECT_NEAR(glm::angle(follower.GetTransform().Rotation()), 0.0f, 1e-6f);
}

struct DriftCase {
  float distanceToReset;
  int frames; // of 0.125 s at 1 unit per second
  float x;    // where the object is then
};

TEST_F(SmallBehavioursTest, DriftJumpsBackOnceItHasTravelledTheDistance) {
  // 0.125 is exact in binary, so 40 frames add up to exactly 5 and the boundary case does not hang
  // on rounding.
  const std::vector<DriftCase> cases{
      {5.0f, 39, 4.875f}, // not yet
      {5.0f, 40, 0.0f},   // exactly the distance: back
      {5.0f, 43, 0.375f}, // and drifting again
      {0.0f, 1, 0.0f},    // distance 0: back every frame
      {0.0f, 7, 0.0f},
  };
  for (const DriftCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.distanceToReset) + " after " + std::to_string(c.frames));
    engine::SceneObject& object = Object("Drifter", {0.0f, 1.0f, 0.0f});
    object.AddComponent<Movement>().movementVector = {1.0f, 0.0f, 0.0f};
    object.AddComponent<ResetPosition>().distanceToReset = c.distanceToReset;
    Frame(0.0); // both start where the object is
    for (int i = 0; i < c.frames; ++i) Frame(0.125);
    EXPECT_NEAR(object.GetTransform().Position().x, c.x, 1e-3f);
    // The start height is 1, so a jump to the origin instead of the starting point would show
    // here.
    EXPECT_EQ(object.GetTransform().Position().y, 1.0f);
    object.Destroy();
    Frame(0.0);
  }
}

TEST_F(SmallBehavioursTest, ANewerStaticAnchorTakesTheRegistrationAndTheOlderStaysAlive) {
  engine::SceneObject& first = Object("Anchor");
  auto& older = first.AddComponent<StaticAnchor>();
  // Registration happens while the component is being added, before any frame runs.
  EXPECT_EQ(GameConstatnts::StaticInstance, &older);
  engine::SceneObject& second = Object("Anchor");
  auto& newer = second.AddComponent<StaticAnchor>();
  EXPECT_EQ(GameConstatnts::StaticInstance, &newer);
  Frame(0.02);
  EXPECT_FALSE(first.IsDestroyed());
  EXPECT_TRUE(first.IsActiveInHierarchy());
  // The older one going away later does not unregister the newer.
  first.Destroy();
  // The older anchor is torn down within this frame, and its teardown must leave a pointer that no
  // longer names it alone.
  Frame(0.02);
  EXPECT_EQ(GameConstatnts::StaticInstance, &newer);
}

TEST_F(SmallBehavioursTest, SetArabicTextShowsItsTextShapedWithHinduDigitsAndNoDiacritics) {
  engine::SceneObject& object = Object("Title");
  auto& label = object.AddComponent<engine::Label>("");
  object.AddComponent<SetArabicText>("\u0643\u064E\u0628 12"); // kaf with a fatha, beh, digits
  Frame(0.02);
  const std::string shown = label.Text();
  EXPECT_EQ(shown.find("\u064E"), std::string::npos) << "diacritics hidden";
  EXPECT_EQ(shown.find_first_of("0123456789"), std::string::npos) << "digits as Hindi digits";
  // The two digits keep their reading order, one before two, although the text around them runs
  // right to left.
  EXPECT_NE(shown.find("\u0661\u0662"), std::string::npos);
  EXPECT_EQ(shown.find("\u0643"), std::string::npos) << "letters take their joined forms";
}

} // namespace
} // namespace trix
