// The table as drawn at 16:9, 4:3, 9:16 and 21:9: the seats' people stay inside the window,
// no panel covers a seat's frame or labels, and a played card is drawn about as large as a
// card of the hand, so its corner reads as well.
#include <algorithm>
#include <string>
#include <vector>

#include "apps/trix/Screenshots.h"
#include "tests/sdl/SdlFixture.h"

namespace trix::testing {
namespace {

// Takes each chosen shot once per window shape and checks the list of drawn items that comes back,
// not the pixels. One pass over that list tests the people on the spot and gathers seat labels,
// panels and card heights. The comparisons between those groups wait until the pass is done, so
// the order of the items does not matter.
struct Shape {
  int width, height;
};
constexpr Shape kShapes[] = {{1280, 720}, {960, 720}, {720, 1280}, {1680, 720}};

// Edges may share up to two pixels: with a spanning x 0 to 100, b starting at 98 does not count as
// overlapping, at 97 it does if the heights also cross.
bool Overlap(const SDL_FRect& a, const SDL_FRect& b) {
  constexpr float kSlack = 2.0f;
  return a.x + kSlack < b.x + b.w && b.x + kSlack < a.x + a.w && a.y + kSlack < b.y + b.h && b.y + kSlack < a.y + a.h;
}

bool Inside(const SDL_FRect& r, const Shape& s) {
  constexpr float kSlack = 2.0f;
  return r.x >= -kSlack && r.y >= -kSlack && r.x + r.w <= static_cast<float>(s.width) + kSlack &&
         r.y + r.h <= static_cast<float>(s.height) + kSlack;
}

bool IsSeatLabel(const ShotItem& item) {
  static const std::vector<std::string> kNames{"NameLabel", "ScoreLabel", "TotalLabel", "Avatar", "Frame"};
  return !item.world && std::find(kNames.begin(), kNames.end(), item.name) != kNames.end();
}

bool IsPanel(const ShotItem& item) {
  static const std::vector<std::string> kNames{"KingdomsPanel", "DoublesDialog", "Results", "LastTrick"};
  return !item.world && std::find(kNames.begin(), kNames.end(), item.name) != kNames.end();
}

TEST(TableLayoutTest, PeopleStayInTheWindowAndPanelsLeaveTheSeatsUncovered) {
  for (const Shot& shot : ClientShots()) {
    if (shot.name != "Main" && shot.name != "Main_Contract" && shot.name != "Main_Results") continue;
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(shot.name + " at " + std::to_string(shape.width) + "x" + std::to_string(shape.height));
      std::vector<std::uint8_t> rgba;
      std::string error;
      std::vector<ShotItem> layout;
      // The assertion ends the whole test at the first failed shot, since an unfilled layout would
      // pass the checks below.
      ASSERT_TRUE(TakeShot(shot, shape.width, shape.height, rgba, error, &layout)) << error;
      std::vector<const ShotItem*> labels;
      std::vector<const ShotItem*> panels;
      float handHeight = 0.0f;
      std::vector<float> trickHeights;
      for (const ShotItem& item : layout) {
        if (item.world && (item.name == "Body" || item.name == "Head")) {
          EXPECT_TRUE(Inside(item.bounds, shape)) << item.parent << "/" << item.name << " at " << item.bounds.x << ","
                                                  << item.bounds.y << " " << item.bounds.w << "x" << item.bounds.h;
        }
        // These pointers refer into layout, which must not grow or shrink while they are in use.
        if (IsSeatLabel(item)) labels.push_back(&item);
        if (IsPanel(item)) panels.push_back(&item);
        // The hand's prefix is tested first because "Card_" also matches "Card_0_".
        if (item.world && item.sprite.starts_with("card_") && item.parent.starts_with("Card_0_")) {
          handHeight = std::max(handHeight, item.bounds.h);
        } else if (item.world && item.sprite.starts_with("card_") && item.parent.starts_with("Card_")) {
          trickHeights.push_back(item.bounds.h);
        }
      }
      for (const ShotItem* panel : panels) {
        for (const ShotItem* label : labels) {
          EXPECT_FALSE(Overlap(panel->bounds, label->bounds)) << panel->name << " covers " << label->name;
        }
      }
      if (shot.name == "Main") {
        // Without a played card the loop below would pass having compared nothing.
        ASSERT_FALSE(trickHeights.empty());
        // With a hand card 100 high, a played one needs at least 85.
        for (float height : trickHeights) EXPECT_GE(height, 0.85f * handHeight);
      }
    }
  }
}

} // namespace
} // namespace trix::testing
