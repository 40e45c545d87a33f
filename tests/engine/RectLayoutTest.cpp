// Interface rectangles: anchors, pivot, offsets, window scaling, drawing order and hits.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/DisplayGroup.h"
#include "engine/ui/Input.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace trix::testing {
namespace {

class RectLayoutTest : public ::testing::Test {
 protected:
  engine::World world{std::make_unique<engine::ManualClock>()};

  engine::SceneObject& Root(int order = 0, bool upright = false) {
    engine::SceneObject& object = world.GetScenes().CreateObject("Canvas");
    object.AddComponent<engine::RectTransform>();
    engine::Canvas& canvas = object.AddComponent<engine::Canvas>();
    canvas.SetSortingOrder(order);
    canvas.SetTurnsUpright(upright);
    return object;
  }
  engine::RectTransform& Child(engine::SceneObject& parent, const std::string& name) {
    engine::SceneObject& object = world.GetScenes().CreateObject(name, &parent);
    return object.AddComponent<engine::RectTransform>();
  }
};

void ExpectRect(const engine::ScreenRect& got, engine::ScreenRect want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.width, want.width);
  EXPECT_FLOAT_EQ(got.height, want.height);
}

TEST_F(RectLayoutTest, PlacementFromAnchorsAndPivotAcrossWindowShapes) {
  struct Case {
    int width, height;
    glm::vec2 anchor, pivot, position, size;
    engine::ScreenRect want;
    bool upright = false;
  };
  const Case cases[] = {
      // Centre of a 16:9 window at the reference size: canvas units are pixels.
      {1280, 720, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310, 200, 100}},
      // Top-left corner, pivot top-left, 10 in and 20 down (y up, so -20).
      {1280, 720, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {10, 20, 100, 50}},
      // Twice the height: everything doubles.
      {2560, 1440, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {20, 40, 200, 100}},
      // A wide window scales with its height; right-anchored boxes stay at the right edge.
      {2000, 720, {1, 0}, {1, 0}, {0, 0}, {100, 50}, {1900, 670, 100, 50}},
      // Portrait, landscape reference: the reference width fits, scale 720/1280.
      {720, 1280, {0.5f, 0}, {0.5f, 0}, {0, 0}, {400, 100}, {247.5f, 1223.75f, 225, 56.25f}},
      // Portrait, a canvas that turns upright: a 720-wide phone has 720 units.
      {720, 1280, {0.5f, 0}, {0.5f, 0}, {0, 0}, {400, 100}, {160, 1180, 400, 100}, true},
      // A small upright window scales down like a landscape one.
      {360, 640, {0.5f, 0}, {0.5f, 0}, {0, 0}, {400, 100}, {80, 590, 200, 50}, true},
      // Landscape windows never turn.
      {1280, 720, {0.5f, 0}, {0.5f, 0}, {0, 0}, {400, 100}, {440, 620, 400, 100}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.upright ? " upright" : ""));
    engine::Screen::Of(world).SetSize(c.width, c.height);
    engine::SceneObject& root = Root(0, c.upright);
    engine::RectTransform& box = Child(root, "Box").Place(c.anchor, c.pivot, c.position, c.size);
    ExpectRect(box.GetScreenRect(), c.want);
    root.Destroy();
  }
}

TEST_F(RectLayoutTest, OffsetsStretchAndNestedScale) {
  engine::SceneObject& root = Root();
  engine::RectTransform& panel = Child(root, "Panel").Fill({40, 20}, {40, 20});
  ExpectRect(panel.GetScreenRect(), {40, 20, 1200, 680});
  // Offsets are the corners measured from the anchor box; setting one keeps the other.
  panel.SetOffsetMax({-100, -50});
  EXPECT_EQ(panel.OffsetMin(), glm::vec2(40, 20));
  ExpectRect(panel.GetScreenRect(), {40, 50, 1140, 650});

  engine::RectTransform& row = Child(panel.GetObject(), "Row").Place({0.5f, 1}, {0.5f, 1}, {0, -100}, {200, 100});
  row.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
  // Scaled about its pivot (top centre) by half.
  ExpectRect(row.GetScreenRect(), {560, 150, 100, 50});
  engine::RectTransform& inner = Child(row.GetObject(), "Inner").Fill();
  ExpectRect(inner.GetScreenRect(), {560, 150, 100, 50});
}

TEST_F(RectLayoutTest, DrawOrderFollowsCanvasOrderThenDepthFirst) {
  engine::SceneObject& window = Root(10);
  engine::SceneObject& screen = Root(0);
  engine::RectTransform& a = Child(screen, "A");
  engine::RectTransform& a1 = Child(a.GetObject(), "A1");
  engine::RectTransform& b = Child(screen, "B");
  engine::RectTransform& w = Child(window, "W");
  engine::RectTransform& hidden = Child(screen, "Hidden");
  hidden.GetObject().SetActive(false);
  const auto& items = engine::UiLayout::Of(world).Update();
  ASSERT_EQ(items.size(), 6u);
  EXPECT_LT(a.DrawOrder(), a1.DrawOrder());
  EXPECT_LT(a1.DrawOrder(), b.DrawOrder());
  EXPECT_LT(b.DrawOrder(), w.DrawOrder());
  for (const auto& item : items) EXPECT_NE(item.object, &hidden.GetObject());
}

TEST_F(RectLayoutTest, HitsGoToTheFrontmostTargetUnlessAGroupLetsThrough) {
  engine::SceneObject& root = Root();
  engine::RectTransform& back = Child(root, "Back").Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
  back.GetObject().AddComponent<engine::Picture>("panel");
  engine::RectTransform& front = Child(root, "Front").Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  engine::Button& button = front.GetObject().AddComponent<engine::Button>();
  engine::RectTransform& label = Child(front.GetObject(), "Label").Fill();
  label.GetObject().AddComponent<engine::Picture>("caption");
  engine::UiLayout& layout = engine::UiLayout::Of(world);
  const glm::vec2 centre{640, 360};

  // The caption picture is hit; the press goes up to the button that owns it.
  EXPECT_EQ(layout.HitTest(centre), &label.GetObject());
  EXPECT_EQ(engine::UiLayout::HandlerOf(label.GetObject()), &front.GetObject());
  EXPECT_EQ(layout.HitTest({640 + 150, 360}), &back.GetObject());
  EXPECT_EQ(layout.HitTest({10, 10}), nullptr);

  engine::DisplayGroup& group = front.GetObject().AddComponent<engine::DisplayGroup>();
  group.SetBlocksPointer(false);
  EXPECT_EQ(layout.HitTest(centre), &back.GetObject());
  group.SetBlocksPointer(true);
  group.SetInteractable(false);
  group.SetAlpha(0.5f);
  EXPECT_FALSE(button.Click());
  EXPECT_FLOAT_EQ(label.Opacity(), 0.5f);
}

TEST_F(RectLayoutTest, MasksClipTheirChildrenForThePointer) {
  engine::SceneObject& root = Root();
  engine::RectTransform& view = Child(root, "View").Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
  view.GetObject().AddComponent<engine::Mask>();
  engine::RectTransform& item = Child(view.GetObject(), "Item").Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 50});
  item.GetObject().AddComponent<engine::Picture>("item");
  engine::UiLayout& layout = engine::UiLayout::Of(world);
  EXPECT_EQ(layout.HitTest({640, 360}), &item.GetObject());
  EXPECT_EQ(layout.HitTest({640 + 200, 360}), nullptr); // on the item, outside the view
}

TEST_F(RectLayoutTest, HitsFollowTargetsThatComeGoAndMoveAfterTheFirstPress) {
  // The hit test keeps the live pictures and handlers from its first question on; whatever
  // happens to them afterwards must be seen as a fresh walk would see it.
  engine::SceneObject& root = Root();
  engine::UiLayout& layout = engine::UiLayout::Of(world);
  const glm::vec2 centre{640, 360};
  EXPECT_EQ(layout.HitTest(centre), nullptr);

  engine::RectTransform& panel = Child(root, "Panel").Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
  panel.GetObject().SetActive(false);
  engine::Picture& picture = panel.GetObject().AddComponent<engine::Picture>("panel");
  EXPECT_EQ(layout.HitTest(centre), nullptr); // made hidden
  panel.GetObject().SetActive(true);
  EXPECT_EQ(layout.HitTest(centre), &panel.GetObject());
  picture.SetEnabled(false);
  EXPECT_EQ(layout.HitTest(centre), nullptr);
  picture.SetEnabled(true);
  panel.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {400, 0}, {200, 200}); // moved away
  EXPECT_EQ(layout.HitTest(centre), nullptr);
  EXPECT_EQ(layout.HitTest({640 + 400, 360}), &panel.GetObject());

  // A handler with no picture of its own takes the pointer too.
  engine::RectTransform& area = Child(root, "Area").Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
  area.GetObject().AddComponent<engine::Button>();
  EXPECT_EQ(layout.HitTest(centre), &area.GetObject());
  area.GetObject().Destroy();
  world.GetLoop().StepFrame(1.0 / 60.0); // its memory goes at the end of the frame
  EXPECT_EQ(layout.HitTest(centre), nullptr);
  EXPECT_EQ(layout.HitTest({640 + 400, 360}), &panel.GetObject());
}

TEST_F(RectLayoutTest, APointerClickNeedsReleaseOverTheButton) {
  engine::SceneObject& root = Root();
  engine::RectTransform& rect = Child(root, "Ok").Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
  int clicks = 0;
  rect.GetObject().AddComponent<engine::Button>().AddListener([&] { ++clicks; });
  engine::Input& input = engine::Input::Of(world);
  // Input positions are y-up pixels.
  input.PressPointer({640, 360});
  input.ReleasePointer();
  world.GetLoop().StepFrame(0.016);
  EXPECT_EQ(clicks, 1);
  input.PressPointer({640, 360});
  world.GetLoop().StepFrame(0.016);
  input.MovePointer({640, 500});
  input.ReleasePointer();
  world.GetLoop().StepFrame(0.016);
  EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace trix::testing
