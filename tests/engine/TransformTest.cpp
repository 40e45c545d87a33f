// World values are kept between reads; each change above a transform must reach it.

#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include "engine/scene/World.h"

namespace engine {
namespace {

// Checks that cached world positions, directions and scales are recomputed after changes higher
// up, a new parent or a copy. The fixture builds a chain table, hand, card and reads the card
// once, so a value that failed to refresh would show up as the old one. Comparisons go through a
// per-axis tolerance, since rotations leave float rounding behind.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class TransformTest : public ::testing::Test {
 protected:
  World world{std::make_unique<ManualClock>()};
  SceneManager& scenes = world.GetScenes();
  SceneObject& table = scenes.CreateObject("table");
  SceneObject& hand = scenes.CreateObject("hand", &table);
  SceneObject& card = scenes.CreateObject("card", &hand);
  Transform& cardAt = card.GetTransform();

  void SetUp() override {
    hand.GetTransform().SetLocalPosition({1, 0, 0});
    cardAt.SetLocalPosition({0, 0, 1});
    ExpectNear(cardAt.Position(), {1, 0, 1}); // read once, so the values are kept
  }
};

TEST_F(TransformTest, ChangesAboveAKeptTransformReachIt) {
  const glm::quat quarterTurn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  table.GetTransform().SetLocalPosition({0, 2, 0});
  ExpectNear(cardAt.Position(), {1, 2, 1});

  hand.GetTransform().SetLocalRotation(quarterTurn); // local +z turns to world +x
  // The hand stands at {1, 2, 0} and the card's offset {0, 0, 1} now points along +x, giving {2,
  // 2, 0}.
  ExpectNear(cardAt.Position(), {2, 2, 0});
  ExpectNear(cardAt.Forward(), {1, 0, 0});

  table.GetTransform().SetLocalScale({2, 2, 2});
  // Scaling the table doubles both offsets below it, 1 + 1 to 2 + 2, but not its own height of 2.
  ExpectNear(cardAt.Position(), {4, 2, 0});
  ExpectNear(cardAt.InverseTransformPoint({4, 2, 0}), {0, 0, 0});

  // Setting a world value of a child reads the parent's kept values.
  cardAt.SetPosition({0, 2, 0});
  // Undone step by step: minus the table is {0, 0, 0}, minus the hand is {-1, 0, 0}, and the turn
  // back makes it {0, 0, -1}.
  ExpectNear(cardAt.LocalPosition(), {0, 0, -1});
  cardAt.SetRotation(glm::quat(1, 0, 0, 0));
  ExpectNear(cardAt.Forward(), {0, 0, 1});
}

TEST_F(TransformTest, ANewParentOrACopyGivesFreshWorldValues) {
  SceneObject& ground = scenes.CreateObject("ground");
  ground.GetTransform().SetLocalPosition({0, -1, 0});
  ASSERT_TRUE(card.SetParent(&ground, false));
  ExpectNear(cardAt.Position(), {0, -1, 1});
  // Passing true keeps the world position, so the local one must change; false above kept the
  // local {0, 0, 1}.
  ASSERT_TRUE(card.SetParent(&hand, true));
  ExpectNear(cardAt.Position(), {0, -1, 1});
  ASSERT_TRUE(card.SetParent(nullptr, false));
  ExpectNear(cardAt.Position(), cardAt.LocalPosition());

  SceneObject& copy = scenes.Instantiate(hand, &ground);
  ExpectNear(copy.GetTransform().Position(), {1, -1, 0});
}

} // namespace
} // namespace engine
