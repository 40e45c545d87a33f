// Scene objects and components: hook order, activation, sequences ending with their object,
// deferred destruction and refs, finding, component lookups, instantiation and reparenting.
#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/scene/Ref.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Writes every hook it gets as "<name> <hook>".
class Probe : public Copyable<Probe> {
 public:
  Probe(Log& log, std::string name) : log(&log), name(std::move(name)) {}
  Log* log;
  std::string name;
  Probe* partner = nullptr;
  std::function<void(Probe&)> onFrame;

 protected:
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnFrame() override {
    Note("frame");
    // A copy: the step may replace itself.
    if (auto step = onFrame) step(*this);
  }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  // Runs on a fresh copy whose partner still has the original's value. The map turns a pointer
  // into the copied tree into the matching copy and leaves a pointer to an outside object as it
  // is.
  void RemapReferences(const CloneMap& map) override { partner = map.Map(partner); }

 private:
  void Note(const char* hook) { log->push_back(name + " " + hook); }
};

// Lacks the Copyable base, so Instantiate cannot copy it; it also writes nothing to the log.
class Plain : public Component {};

class SceneObjectTest : public ::testing::Test {
 protected:
  Log log; // before the world: its end runs the last hooks
  World world{std::make_unique<ManualClock>()};
  SceneManager& scenes = world.GetScenes();
  void Frame() { world.GetLoop().StepFrame(0.02); }
};

TEST_F(SceneObjectTest, HooksRunInTheDocumentedOrder) {
  SceneObject& object = scenes.CreateObject("Table");
  object.AddComponent<Probe>(log, "a");
  // On an active object AddComponent itself runs create and enable; start waits for the next
  // frame.
  EXPECT_EQ(log, (Log{"a create", "a enable"}));
  Frame();
  Frame();
  EXPECT_EQ(log, (Log{"a create", "a enable", "a start", "a frame", "a frame"}));

  log.clear();
  Probe& probe = *object.GetComponent<Probe>();
  probe.SetEnabled(false);
  // The component is disabled during this frame, so the log below has no "a frame" between its
  // disable and enable.
  Frame();
  probe.SetEnabled(true);
  object.Destroy();
  EXPECT_EQ(log, (Log{"a disable", "a enable"}));
  Frame(); // destroyed before the frame: no more steps; the hooks come at the end
  EXPECT_EQ(log, (Log{"a disable", "a enable", "a disable", "a destroy"}));
}

TEST_F(SceneObjectTest, BuiltObjectsGetTheirHooksAfterTheBuilderSetTheirLinks) {
  scenes.Register("Main", [&](Scene& scene) {
    SceneObject& first = scene.CreateObject("first");
    SceneObject& second = scene.CreateObject("second");
    Probe& a = first.AddComponent<Probe>(log, "a");
    Probe& b = second.AddComponent<Probe>(log, "b");
    // Hooks are held back until the builder returns, so OnCreate of a could already read this
    // link. If create ran inside AddComponent, as it does outside a builder, partner would still
    // be null.
    a.partner = &b;
    log.push_back("built");
  });
  scenes.LoadScene("Main");
  EXPECT_EQ(log, (Log{"built", "a create", "a enable", "b create", "b enable"}));
}

TEST_F(SceneObjectTest, ComponentsMadeDuringAFrameStartInTheNextFrameBeforeTheirFirstStep) {
  SceneObject& spawner = scenes.CreateObject("spawner");
  Probe& probe = spawner.AddComponent<Probe>(log, "spawner");
  probe.onFrame = [&](Probe& self) {
    self.onFrame = nullptr;
    scenes.CreateObject("child").AddComponent<Probe>(log, "child");
  };
  Frame();
  Frame();
  // In the first frame the child is created and enabled inside the spawner's step. The second
  // frame runs pending starts before the frame steps, so "child start" comes before "spawner
  // frame".
  EXPECT_EQ(log, (Log{"spawner create", "spawner enable", "spawner start", "spawner frame", "child create",
                      "child enable", "child start", "spawner frame", "child frame"}));
}

TEST_F(SceneObjectTest, InactiveObjectsAreCreatedOnFirstActivationAndDeactivationReachesChildren) {
  SceneObject& parent = scenes.CreateObject("parent");
  SceneObject& child = scenes.CreateObject("child", &parent);
  // Done before the component is added: under an inactive parent the child is inactive in the
  // hierarchy, so create is held back although the child's own flag stays true.
  parent.SetActive(false);
  child.AddComponent<Probe>(log, "c");
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child.IsActiveInHierarchy());
  EXPECT_TRUE(child.IsActiveSelf());
  parent.SetActive(true);
  EXPECT_EQ(log, (Log{"c create", "c enable"}));
  parent.SetActive(false);
  EXPECT_EQ(log.back(), "c disable");
  // An own inactive flag keeps the child inactive when the parent returns.
  child.SetActive(false);
  parent.SetActive(true);
  EXPECT_EQ(log.back(), "c disable");
  EXPECT_FALSE(child.IsActiveInHierarchy());
}

TEST_F(SceneObjectTest, SequencesStopWithDeactivationAndDestructionButNotWithDisabling) {
  SceneObject& object = scenes.CreateObject("owner");
  Probe& probe = object.AddComponent<Probe>(log, "p");
  // Has no end of its own, so a count of 0 can only come from being stopped.
  auto forever = [&]() -> Sequence {
    while (true) co_await NextFrame{};
  };
  probe.StartSequence(forever());
  probe.SetEnabled(false);
  EXPECT_EQ(world.GetLoop().GetSequences().Count(&probe), 1);
  object.SetActive(false);
  EXPECT_EQ(world.GetLoop().GetSequences().Count(&probe), 0);

  LogCapture capture;
  // The object is inactive, so the start is refused: it returns id 0 and logs one report.
  EXPECT_EQ(probe.StartSequence(forever()), 0u);
  EXPECT_EQ(capture.Lines().size(), 1u);
  object.SetActive(true);
  probe.StartSequence(forever());
  probe.Invoke("later", 1.0, [&] { log.push_back("never"); });
  object.Destroy();
  // Destroy stops the sequence and drops the delayed call before it returns, although the object
  // itself is freed later.
  EXPECT_EQ(world.GetLoop().GetSequences().Count(&probe), 0);
  EXPECT_FALSE(probe.IsInvoking("later"));
  world.GetLoop().StepFrame(2.0);
  EXPECT_NE(log.back(), "never");
}

// The table destroys itself from inside its own delayed call or sequence (scene reload).
TEST_F(SceneObjectTest, DestroyingFromInsideHooksCallsAndSequencesIsDeferredAndSafe) {
  SceneObject& table = scenes.CreateObject("table");
  SceneObject& card = scenes.CreateObject("card", &table);
  Probe& probe = table.AddComponent<Probe>(log, "table");
  card.AddComponent<Probe>(log, "card");
  auto selfDestruct = [&]() -> Sequence {
    // This wait moves the destroy into a running frame, where the sequence takes down its own
    // owner.
    co_await NextFrame{};
    table.Destroy();
    // Destroying a parent marks its children in the same call, and lookups skip them from then on.
    log.push_back(table.IsDestroyed() && card.IsDestroyed() ? "marked" : "not marked");
    EXPECT_EQ(scenes.FindObject("card"), nullptr);
    co_await NextFrame{};
    log.push_back("never");
  };
  probe.StartSequence(selfDestruct());
  log.clear();
  Frame();
  // The sequence resumes after the frame steps. The closing hooks run at the end of the frame,
  // parent before child, with both hooks of one object before those of the next.
  EXPECT_EQ(log, (Log{"table start", "card start", "table frame", "card frame", "marked", "table disable",
                      "table destroy", "card disable", "card destroy"}));
  EXPECT_TRUE(scenes.GetActiveScene().Objects().empty());
}

TEST_F(SceneObjectTest, RefsGoNullFromTheDestroyCallOnAndStaySafeAfterTheFree) {
  SceneObject& window = scenes.CreateObject("window");
  Plain& plain = window.AddComponent<Plain>();
  Ref<SceneObject> object = &window;
  Ref<Plain> component = &plain;
  Ref<Plain> empty;
  EXPECT_EQ(object.Get(), &window);
  EXPECT_EQ(component.Get(), &plain);
  EXPECT_FALSE(empty);
  // The memory stays until the end of the next frame; the refs already go null because the object
  // is marked as destroyed.
  window.Destroy();
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  Frame();
  // The object is freed by now, so the plain references window and plain must no longer be used,
  // while the refs can still be asked.
  EXPECT_EQ(object.Get(), nullptr);
  EXPECT_EQ(component.Get(), nullptr);
}

TEST_F(SceneObjectTest, DestroyingAComponentLeavesItsObject) {
  SceneObject& object = scenes.CreateObject("object");
  Probe& probe = object.AddComponent<Probe>(log, "p");
  object.AddComponent<Plain>();
  scenes.Destroy(probe);
  EXPECT_EQ(object.GetComponent<Probe>(), nullptr);
  Frame();
  EXPECT_EQ(object.GetAllComponents().size(), 1u);
  // There is no "p start" because the component was marked before its first frame.
  EXPECT_EQ(log, (Log{"p create", "p enable", "p disable", "p destroy"}));
}

TEST_F(SceneObjectTest, FindSkipsInactiveAndDestroyedObjects) {
  SceneObject& manager = scenes.CreateObject("GameManager");
  manager.SetTag("GameManager");
  manager.AddComponent<Plain>();
  SceneObject& hidden = scenes.CreateObject("Hidden");
  hidden.AddComponent<Plain>();
  hidden.SetActive(false);
  SceneObject& gone = scenes.CreateObject("Gone");
  gone.SetTag("GameManager");

  EXPECT_EQ(scenes.FindWithTag("GameManager"), &manager);
  EXPECT_EQ(scenes.FindObjectsWithTag("GameManager").size(), 2u);
  EXPECT_EQ(scenes.FindObject("Hidden"), nullptr);
  EXPECT_EQ(scenes.FindObject("Hidden", true), &hidden);
  EXPECT_EQ(scenes.FindObjectsOfType<Plain>().size(), 1u);
  EXPECT_EQ(scenes.FindObjectsOfType<Plain>(true).size(), 2u);
  gone.Destroy();
  EXPECT_EQ(scenes.FindObjectsWithTag("GameManager").size(), 1u);
}

TEST_F(SceneObjectTest, ComponentLookupsWalkChildrenAndParents) {
  // The tree is root over a and off, with b under a. One Plain sits two levels down and the other
  // on an inactive branch, so a search from root finds 1, or 2 when inactive objects are included.
  SceneObject& root = scenes.CreateObject("root");
  SceneObject& a = scenes.CreateObject("a", &root);
  SceneObject& b = scenes.CreateObject("b", &a);
  SceneObject& off = scenes.CreateObject("off", &root);
  Plain& inB = b.AddComponent<Plain>();
  off.AddComponent<Plain>();
  off.SetActive(false);

  EXPECT_EQ(root.GetComponentInChildren<Plain>(), &inB);
  EXPECT_EQ(root.GetComponentsInChildren<Plain>().size(), 1u);
  EXPECT_EQ(root.GetComponentsInChildren<Plain>(true).size(), 2u);
  // The search begins at b itself, so it returns b's own component before looking at a or root.
  EXPECT_EQ(b.GetComponentInParent<Plain>(), &inB);
  EXPECT_EQ(root.FindChild("a/b"), &b);
  EXPECT_EQ(root.FindChild("a/x"), nullptr);
}

TEST_F(SceneObjectTest, InstantiateCopiesTheTreeAndPointsInnerLinksAtTheCopies) {
  SceneObject& source = scenes.CreateObject("Button");
  source.SetTag("Room");
  source.GetTransform().SetLocalPosition({1, 2, 3});
  SceneObject& label = scenes.CreateObject("Label", &source);
  Probe& outer = source.AddComponent<Probe>(log, "outer");
  Probe& inner = label.AddComponent<Probe>(log, "inner");
  outer.partner = &inner;
  inner.partner = &outer;
  Probe& outside = scenes.CreateObject("Outside").AddComponent<Probe>(log, "outside");
  label.AddComponent<Probe>(log, "to outside").partner = &outside;
  label.AddComponent<Plain>();
  SceneObject& list = scenes.CreateObject("List");
  list.GetTransform().SetLocalPosition({10, 0, 0});
  log.clear();

  LogCapture capture;
  SceneObject& copy = scenes.Instantiate(source, &list);
  EXPECT_EQ(capture.Lines().size(), 1u) << "the plain component cannot be copied";
  EXPECT_EQ(copy.GetTag(), "Room");
  EXPECT_EQ(copy.GetParent(), &list);
  // The local position is copied unchanged and now applies below list: (1, 2, 3) under (10, 0, 0)
  // gives (11, 2, 3).
  EXPECT_EQ(copy.GetTransform().Position(), glm::vec3(11, 2, 3));
  Probe* copiedOuter = copy.GetComponent<Probe>();
  SceneObject* copiedLabel = copy.FindChild("Label");
  ASSERT_NE(copiedLabel, nullptr);
  // Components come back in the order they were added, so index 0 is "inner" and index 1 is "to
  // outside".
  std::vector<Probe*> copiedInner = copiedLabel->GetComponents<Probe>();
  ASSERT_EQ(copiedInner.size(), 2u);
  EXPECT_EQ(copiedOuter->partner, copiedInner[0]);
  EXPECT_EQ(copiedInner[0]->partner, copiedOuter);
  EXPECT_EQ(copiedInner[1]->partner, &outside) << "links out of the tree stay";
  // The copies carry the name strings of their sources. Nothing is logged for "outside", which is
  // linked to but not copied.
  EXPECT_EQ(log, (Log{"outer create", "outer enable", "inner create", "inner enable", "to outside create",
                      "to outside enable"}));
}

TEST_F(SceneObjectTest, ReparentingKeepsTheWorldPlacementAndRefusesCycles) {
  SceneObject& table = scenes.CreateObject("table");
  table.GetTransform().SetLocalPosition({0, 1, 0});
  table.GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  table.GetTransform().SetLocalScale({2, 2, 2});
  SceneObject& card = scenes.CreateObject("card");
  card.GetTransform().SetLocalPosition({1, 0, 0});

  // The card's local values are recomputed so that its world placement stays. Its offset from the
  // table, (1, -1, 0), turned back and halved, becomes the local position (0, -0.5, 0.5), and its
  // local scale becomes 0.5.
  ASSERT_TRUE(card.SetParent(&table));
  glm::vec3 position = card.GetTransform().Position();
  EXPECT_NEAR(position.x, 1.0f, 1e-5f);
  EXPECT_NEAR(position.y, 0.0f, 1e-5f);
  EXPECT_NEAR(position.z, 0.0f, 1e-5f);
  EXPECT_NEAR(card.GetTransform().LossyScale().x, 1.0f, 1e-5f);
  // Local +x of the table points along world -z after the quarter turn.
  card.GetTransform().SetLocalPosition({1, 0, 0});
  // Local (1, 0, 0) is doubled to (2, 0, 0), turned to (0, 0, -2) and moved by the table's (0, 1,
  // 0), which gives (0, 1, -2).
  position = card.GetTransform().Position();
  EXPECT_NEAR(position.x, 0.0f, 1e-5f);
  EXPECT_NEAR(position.y, 1.0f, 1e-5f);
  EXPECT_NEAR(position.z, -2.0f, 1e-5f);

  LogCapture capture;
  // The card is already below the table, so this would close a loop in the tree. It is refused
  // with a report, and the table stays a root.
  EXPECT_FALSE(table.SetParent(&card));
  EXPECT_EQ(table.GetParent(), nullptr);
  EXPECT_EQ(capture.Lines().size(), 1u);
}

} // namespace
} // namespace engine
