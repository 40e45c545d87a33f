// The recycling list: what it builds, how holders move between the tiers as it scrolls,
// when they are rebound, and how it recovers from a fling past its end.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/Picture.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "presentation/RecyclerView.h"

namespace trix::testing {
namespace {

class Row final : public UI::ViewHolder {
 public:
  using UI::ViewHolder::ViewHolder;
};

class NumberList final : public UI::RecyclerView<Row> {
 public:
  explicit NumberList(int count) : _count(count) {}
  int GetItemCount() override { return _count; }
  std::map<int, int> binds; // position -> times bound
  int clicks = 0;

 protected:
  engine::SceneObject* OnCreateViewHolder() override {
    engine::SceneObject& item = GetScenes().CreateObject("Item", &GetObject());
    item.AddComponent<engine::RectTransform>().Place({0.5f, 1}, {0.5f, 1}, {0, 0}, {200, 100});
    item.AddComponent<engine::Picture>("row");
    item.AddComponent<engine::Button>().AddListener([this] { ++clicks; });
    return &item;
  }
  void OnBindViewHolder(Row&, int i) override { ++binds[i]; }

 private:
  int _count;
};

class RecyclerViewTest : public ::testing::Test {
 protected:
  RecyclerViewTest() {
    engine::Screen::Of(world).SetSize(1280, 1000);
    canvas = &world.GetScenes().CreateObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>().SetReferenceResolution({1280, 1000});
  }
  NumberList& MakeList(int count, glm::vec2 viewport = {300, 300}) {
    engine::SceneObject& object = world.GetScenes().CreateObject("List", canvas);
    object.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, viewport);
    return object.AddComponent<NumberList>(count);
  }
  // Moves the grid as the scroll area would and tells the list.
  void ScrollGridTo(NumberList& list, float offset) {
    engine::RectTransform* grid = list.layoutManager->GridRect.Get();
    grid->SetAnchoredPosition({0, offset});
    list.layoutManager->OnScroll();
  }
  float GridOffset(NumberList& list) { return list.layoutManager->GridRect.Get()->OffsetMax().y; }
  int LiveItems(NumberList& list) {
    int live = 0;
    for (engine::SceneObject* child : list.layoutManager->Grid.Get()->GetChildren()) live += !child->IsDestroyed();
    return live;
  }

  engine::World world{std::make_unique<engine::ManualClock>()};
  engine::SceneObject* canvas = nullptr;
};

TEST_F(RecyclerViewTest, ARebuildMakesTheItemsOfOneWindow) {
  NumberList& list = MakeList(7);
  EXPECT_EQ(list.layoutManager->GetScreenListSize(), 10);
  EXPECT_EQ(list.ToString(), "Attached: {0,1,2,3,4,5,6,} Cache: {} Pool: {}");
  EXPECT_FLOAT_EQ(list.layoutManager->LIMIT_BOTTOM, 700.0f - 300.0f);
  // Row i hangs i rows below the grid's top; each is named after its position.
  engine::SceneObject* third = list.layoutManager->Grid.Get()->FindChild("2");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetComponent<engine::RectTransform>()->AnchoredPosition(), glm::vec2(0, -200));
  // The list object was given its machinery.
  EXPECT_NE(list.GetComponent<engine::ScrollArea>(), nullptr);
  EXPECT_NE(list.GetComponent<engine::Mask>(), nullptr);
  EXPECT_NE(list.GetComponent<engine::PointerTrigger>(), nullptr);
  EXPECT_EQ(list.GetComponent<engine::PointerTrigger>()->EntryCount(), 3u);
}

TEST_F(RecyclerViewTest, ScrollingMovesHoldersThroughCacheAndPool) {
  NumberList& list = MakeList(40);
  ASSERT_EQ(list.AttachedScrap.size(), 11u); // positions 0 .. 0 + n
  ScrollGridTo(list, 500);
  EXPECT_EQ(list.ToString(), "Attached: {4,5,6,7,8,9,10,11,12,13,14,15,} Cache: {1,2,3,} Pool: {0,}");
  // The pooled holder is switched off; cached ones stay where they were laid out.
  EXPECT_FALSE(list.layoutManager->Grid.Get()->FindChild("0")->IsActiveSelf());
  const long long bindsBefore = list.BindCount();

  // Back to the cached rows: taken as they are, no rebinding.
  ScrollGridTo(list, 200);
  EXPECT_EQ(list.BindCount(), bindsBefore);
  EXPECT_EQ(list.ToString(), "Attached: {1,2,3,4,5,6,7,8,9,10,11,12,} Cache: {13,14,15,} Pool: {0,}");
  // Row 0 comes back from the pool and is bound again.
  ScrollGridTo(list, 0);
  EXPECT_EQ(list.BindCount(), bindsBefore + 1);
  EXPECT_EQ(list.binds[0], 2);
}

TEST_F(RecyclerViewTest, AFullPoolDestroysItsOldestHolder) {
  NumberList& list = MakeList(40);
  engine::SceneObject* grid = list.layoutManager->Grid.Get();
  engine::SceneObject* oldest = grid->FindChild("0");
  for (int i = 0; i < 4; ++i) list.ThrowToPool(std::move(list.AttachedScrap[static_cast<std::size_t>(i)]));
  std::erase(list.AttachedScrap, nullptr);
  EXPECT_EQ(list.ToString(), "Attached: {4,5,6,7,8,9,10,} Cache: {} Pool: {1,2,3,}");
  EXPECT_TRUE(oldest->IsDestroyed());
  EXPECT_FALSE(grid->FindChild("1")->IsActiveSelf());
  // Scrolled row by row, as a drag does, the live rows stay near the window.
  for (float offset = 100; offset <= 2500; offset += 100) {
    ScrollGridTo(list, offset);
    world.GetLoop().StepFrame(0.0);
    EXPECT_LE(LiveItems(list), static_cast<int>(list.AttachedScrap.size()) + 3 + 3);
  }
}

TEST_F(RecyclerViewTest, AFlingPastTheEndWithEveryRowOffScreenRebuildsAtTheLastRow) {
  NumberList& list = MakeList(40);
  ScrollGridTo(list, 100000);
  EXPECT_EQ(list.AttachedScrap.size(), 1u);
  EXPECT_EQ(list.AttachedScrap.front()->CurrentIndex(), 39);
  EXPECT_FLOAT_EQ(GridOffset(list), list.layoutManager->LIMIT_BOTTOM);
  // Before the start: back to row 0.
  ScrollGridTo(list, -100000);
  EXPECT_EQ(list.AttachedScrap.front()->CurrentIndex(), 0);
  EXPECT_FLOAT_EQ(GridOffset(list), 0.0f);
}

TEST_F(RecyclerViewTest, ARefusedRebuildLeavesScrollingSuspended) {
  NumberList& list = MakeList(40);
  const std::string before = list.ToString();
  list.OnDataChange(41);
  EXPECT_TRUE(list.layoutManager->IsCreating);
  ScrollGridTo(list, 500);
  EXPECT_EQ(list.ToString(), before);
  list.OnDataChange(0);
  ScrollGridTo(list, 500);
  EXPECT_NE(list.ToString(), before);
}

TEST_F(RecyclerViewTest, SmoothScrollStopsAtItsRowAtTheEndOrWhenPressed) {
  struct Case {
    int row;
    bool press;
    float want;
  };
  const Case cases[] = {{5, false, 500.0f}, {39, false, 4000.0f - 300.0f}, {30, true, 200.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    NumberList& list = MakeList(40);
    list.SmothScrollTo(c.row);
    for (int i = 0; i < 3 && c.press; ++i) world.GetLoop().StepFrame(1.0 / 60.0);
    if (c.press) list.layoutManager->OnClickDown();
    for (int i = 0; i < 200; ++i) world.GetLoop().StepFrame(1.0 / 60.0);
    // The last step may pass the row by less than one step.
    EXPECT_GE(GridOffset(list), c.want);
    EXPECT_LT(GridOffset(list), c.want + 50.0f);
    EXPECT_TRUE(list.GetComponent<engine::ScrollArea>()->Inertia);
    list.GetObject().Destroy();
    world.GetLoop().StepFrame(0.0);
  }
}

TEST_F(RecyclerViewTest, ADragStartedOnARowScrollsTheListAndClicksNothing) {
  NumberList& list = MakeList(40);
  engine::Input& input = engine::Input::Of(world);
  // Pointer space is y up; the list's centre is the window's.
  input.PressPointer({640, 450});
  world.GetLoop().StepFrame(1.0 / 60.0);
  for (int i = 1; i <= 10; ++i) {
    input.MovePointer({640, 450 + 20.0f * i});
    world.GetLoop().StepFrame(1.0 / 60.0);
  }
  EXPECT_TRUE(list.layoutManager->isDraging);
  input.ReleasePointer();
  world.GetLoop().StepFrame(1.0 / 60.0);
  EXPECT_EQ(list.clicks, 0);
  EXPECT_GT(GridOffset(list), 150.0f);
  EXPECT_FALSE(list.layoutManager->isDraging);
  // It glides on after the release, then slows to a stop within the list's range.
  const float released = GridOffset(list);
  for (int i = 0; i < 1200; ++i) world.GetLoop().StepFrame(1.0 / 60.0);
  EXPECT_GT(GridOffset(list), released);
  EXPECT_LE(GridOffset(list), list.layoutManager->LIMIT_BOTTOM);
  EXPECT_EQ(list.GetComponent<engine::ScrollArea>()->Velocity(), glm::vec2(0.0f));
  // A tap still clicks.
  input.PressPointer({640, 450});
  input.ReleasePointer();
  world.GetLoop().StepFrame(1.0 / 60.0);
  EXPECT_EQ(list.clicks, 1);
}

} // namespace
} // namespace trix::testing
