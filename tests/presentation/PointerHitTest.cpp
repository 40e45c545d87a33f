// Which object a press lands on, as areas and cameras come, go and overlap.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Input.h"

namespace trix::testing {
namespace {

constexpr glm::vec2 kCentre{640.0f, 360.0f}; // the camera looks through the screen's centre

class PointerHitTest : public ::testing::Test {
 protected:
  engine::World world{std::make_unique<engine::ManualClock>()};

  engine::Camera& AddCamera(const std::string& name) {
    engine::SceneObject& object = world.GetScenes().CreateObject(name);
    object.SetTag(engine::Camera::kMainCameraTag);
    return object.AddComponent<engine::Camera>();
  }
  engine::SceneObject& AddArea(const std::string& name, float depth) {
    engine::SceneObject& object = world.GetScenes().CreateObject(name);
    object.GetTransform().SetLocalPosition({0.0f, 0.0f, depth});
    object.AddComponent<engine::PointerArea>(glm::vec2(1.0f));
    return object;
  }
  engine::SceneObject* Hit() { return engine::Input::Of(world).HitTest(kCentre); }
};

TEST_F(PointerHitTest, TheNearestLiveAreaWinsAndEqualOnesGoByCreationOrder) {
  AddCamera("Camera");
  engine::SceneObject& far = AddArea("Far", 8.0f);
  engine::SceneObject& near = AddArea("Near", 4.0f);
  EXPECT_EQ(Hit(), &near);

  near.GetComponent<engine::PointerArea>()->SetEnabled(false);
  EXPECT_EQ(Hit(), &far);
  near.GetComponent<engine::PointerArea>()->SetEnabled(true);
  near.SetActive(false);
  EXPECT_EQ(Hit(), &far);
  near.SetActive(true);
  EXPECT_EQ(Hit(), &near);

  // Destroyed areas stop counting at once, before their memory goes at the frame's end.
  near.Destroy();
  EXPECT_EQ(Hit(), &far);

  // Areas enabled in another order than they were made still tie by creation order.
  engine::SceneObject& first = AddArea("First", 2.0f);
  engine::SceneObject& second = AddArea("Second", 2.0f);
  first.SetActive(false);
  first.SetActive(true);
  EXPECT_EQ(Hit(), &first);
  first.Destroy();
  EXPECT_EQ(Hit(), &second);

  // Behind the camera nothing is hit.
  second.GetTransform().SetLocalPosition({0.0f, 0.0f, -2.0f});
  far.SetActive(false);
  EXPECT_EQ(Hit(), nullptr);
}

TEST_F(PointerHitTest, TheMainCameraIsTheFirstLiveTaggedOneInSceneOrder) {
  EXPECT_EQ(engine::Camera::Main(world.GetScenes()), nullptr);
  AddArea("Area", 4.0f);
  EXPECT_EQ(Hit(), nullptr); // no camera, no hit

  engine::Camera& first = AddCamera("First");
  engine::Camera& second = AddCamera("Second");
  EXPECT_EQ(engine::Camera::Main(world.GetScenes()), &first);
  first.SetEnabled(false);
  EXPECT_EQ(engine::Camera::Main(world.GetScenes()), &second);
  first.SetEnabled(true);
  second.SetEnabled(false);
  second.SetEnabled(true); // re-enabled last, still second in scene order
  EXPECT_EQ(engine::Camera::Main(world.GetScenes()), &first);

  first.GetObject().SetTag("Untagged");
  EXPECT_EQ(engine::Camera::Main(world.GetScenes()), &second);
  second.GetObject().Destroy();
  EXPECT_EQ(engine::Camera::Main(world.GetScenes()), nullptr);

  // Only an object's first camera counts, even when a later one on it is live.
  engine::Camera& off = AddCamera("Pair");
  engine::Camera& on = off.GetObject().AddComponent<engine::Camera>();
  off.SetEnabled(false);
  EXPECT_TRUE(on.IsActiveAndEnabled());
  EXPECT_EQ(engine::Camera::Main(world.GetScenes()), nullptr);
}

} // namespace
} // namespace trix::testing
