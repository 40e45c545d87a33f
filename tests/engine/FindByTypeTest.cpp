// The type finders use an index kept up on attach and free; these check it against a plain
// walk of the scenes after each kind of change that moves, hides or frees components.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/World.h"

namespace engine {
namespace {

class Base : public Copyable<Base> {};
class Derived : public Copyable<Derived, Base> {};
class Other : public Component {};
// Reached only by a cross cast from Component.
class Marker {
 public:
  virtual ~Marker() = default;
};
class Marked : public Copyable<Marked>, public Marker {};

class FindByTypeTest : public ::testing::Test {
 protected:
  World world{std::make_unique<ManualClock>()};
  SceneManager& scenes = world.GetScenes();
  void Frame() { world.GetLoop().StepFrame(0.02); }

  template <class T>
  std::vector<T*> Walked(bool includeInactive) const {
    std::vector<T*> found;
    scenes.ForEachObject(
        [&](SceneObject& object) {
          for (T* component : object.GetComponents<T>()) found.push_back(component);
        },
        includeInactive);
    return found;
  }

  void ExpectSameAsWalk(const std::string& step) {
    SCOPED_TRACE(step);
    for (bool includeInactive : {false, true}) {
      SCOPED_TRACE(includeInactive ? "inactive included" : "active only");
      EXPECT_EQ(scenes.FindObjectsOfType<Base>(includeInactive), Walked<Base>(includeInactive));
      EXPECT_EQ(scenes.FindObjectsOfType<Derived>(includeInactive), Walked<Derived>(includeInactive));
      EXPECT_EQ(scenes.FindObjectsOfType<Other>(includeInactive), Walked<Other>(includeInactive));
      EXPECT_EQ(scenes.FindObjectsOfType<Marker>(includeInactive), Walked<Marker>(includeInactive));
      std::vector<Base*> bases = Walked<Base>(includeInactive);
      EXPECT_EQ(scenes.FindObjectOfType<Base>(includeInactive), bases.empty() ? nullptr : bases.front());
    }
  }
};

TEST_F(FindByTypeTest, MatchesTheWalkAcrossChanges) {
  scenes.Register("Extra", [](Scene& scene) {
    SceneObject& holder = scene.CreateObject("holder");
    holder.AddComponent<Derived>();
    holder.AddComponent<Base>();
  });
  scenes.Register("Next", [](Scene& scene) { scene.CreateObject("fresh").AddComponent<Base>(); });

  SceneObject& first = scenes.CreateObject("first");
  first.AddComponent<Derived>();
  first.AddComponent<Other>();
  first.AddComponent<Base>();
  SceneObject& parent = scenes.CreateObject("parent");
  SceneObject& child = scenes.CreateObject("child", &parent);
  child.AddComponent<Marked>();
  child.AddComponent<Base>();
  SceneObject& last = scenes.CreateObject("last");
  Base& lastBase = last.AddComponent<Base>();
  first.AddComponent<Derived>(); // a later component of an earlier object comes first
  ExpectSameAsWalk("built");

  parent.SetActive(false);
  ExpectSameAsWalk("parent deactivated");
  parent.SetActive(true);

  // Kept objects come first and are found before the loaded scenes.
  last.KeepAcrossScenes();
  ExpectSameAsWalk("kept across scenes");

  scenes.Destroy(*first.GetComponent<Other>());
  scenes.Destroy(lastBase);
  ExpectSameAsWalk("components destroyed, not yet freed");
  Frame();
  ExpectSameAsWalk("components freed");

  SceneObject& copy = scenes.Instantiate(parent);
  ExpectSameAsWalk("copied");

  scenes.LoadScene("Extra", LoadSceneMode::Additive);
  ExpectSameAsWalk("additive scene");

  // Moving into the kept scene reorders the object behind those already kept.
  SceneObject& holder = *scenes.FindObject("holder");
  holder.KeepAcrossScenes();
  ExpectSameAsWalk("holder kept");

  parent.Destroy();
  copy.AddComponent<Other>();
  ExpectSameAsWalk("tree destroyed");
  Frame();
  ExpectSameAsWalk("tree freed");

  scenes.LoadScene("Next");
  ExpectSameAsWalk("replaced, old scene not yet freed");
  Frame();
  ExpectSameAsWalk("replaced and freed");
  EXPECT_EQ(scenes.FindObjectsOfType<Base>().size(), 3u); // the kept holder's two, and fresh's

  holder.Destroy();
  scenes.FindObject("last")->Destroy();
  Frame();
  ExpectSameAsWalk("kept objects freed");
}

TEST_F(FindByTypeTest, ComponentAddedToADestroyedObjectIsNeverFound) {
  SceneObject& object = scenes.CreateObject("object");
  object.Destroy();
  object.AddComponent<Base>();
  EXPECT_EQ(scenes.FindObjectOfType<Base>(true), nullptr);
  Frame();
  scenes.CreateObject("later").AddComponent<Base>();
  EXPECT_EQ(scenes.FindObjectsOfType<Base>().size(), 1u);
}

} // namespace
} // namespace engine
