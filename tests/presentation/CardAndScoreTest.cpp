// Card colour fades and throw, and a seat's score count-up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/media/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Label.h"
#include "presentation/Card.h"
#include "rules/CardData.h"
#include "rules/GameConstatnts.h"
#include "table/Player.h"
#include "table/StaticAnchor.h"

namespace trix {
namespace {

// Steps frames by hand to check how a card's face changes colour and draw order, and how a seat's
// score label counts. CardTest puts a Card over a child face renderer and reads that renderer
// after hiding, fading or throwing. ScoreCountTest joins a Player to a label: AddScore shows the
// first point at once and later frames add the rest. The count depends on the StaticAnchor object,
// so that object must exist and be active before a score is added.
class CardTest : public ::testing::Test {
 protected:
  // The card keeps a pointer to the data, which must therefore outlive it. Tests use this to
  // change a card's state after it is made.
  Card& MakeCard(int seat, CardData& data) {
    engine::SceneObject& object = world.GetScenes().CreateObject("Card");
    auto& face = world.GetScenes().CreateObject("Face", &object).AddComponent<engine::SpriteRenderer>();
    Card& card = object.AddComponent<Card>(seat, &face);
    card.Data = &data;
    return card;
  }
  void Frame(double seconds = 1.0 / 60.0) { world.GetLoop().StepFrame(seconds); }

  engine::World world{std::make_unique<engine::ManualClock>()};
  CardData local = CardData::FromNumber(5);
  CardData other = CardData::FromNumber(40);
};

TEST_F(CardTest, OnlyTheLocalHandFadesAndOnlyOtherHandsHide) {
  local.PlayerIndex = 0;
  other.PlayerIndex = 3;
  Card& mine = MakeCard(0, local);
  Card& theirs = MakeCard(3, other);
  EXPECT_FALSE(mine.FaceRenderer()->IsEnabled()) << "every card begins faceless";

  mine.Hide();
  theirs.Hide();
  EXPECT_TRUE(mine.GetObject().IsActiveSelf());
  EXPECT_FALSE(theirs.GetObject().IsActiveSelf());

  theirs.GetObject().SetActive(true);
  theirs.Dim();
  theirs.Whiten();
  mine.Dim();
  // Ten frames are about 0.17 s, enough for the fade to finish and for the exact target colour to
  // be compared.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(theirs.FaceRenderer()->Color(), engine::Color::White());
  EXPECT_EQ(mine.FaceRenderer()->Color(), Card::kDimColor);

  // Marks the card as played. It may still turn white, but the Dim that follows has no effect.
  local.IsAvailable = false;
  mine.Whiten();
  for (int i = 0; i < 20; ++i) Frame();
  mine.Dim(); // a played card keeps its colour
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(mine.FaceRenderer()->Color(), engine::Color::White());
}

TEST_F(CardTest, ThrownCardsDrawBySeatAndShowTheirFace) {
  local.PlayerIndex = 0;
  other.PlayerIndex = 3;
  Card& mine = MakeCard(0, local);
  Card& theirs = MakeCard(3, other);
  // Hidden first, so the checks below show that Throw brings the object back as well as its face.
  theirs.Hide();
  mine.Throw();
  theirs.Throw();
  EXPECT_EQ(mine.FaceRenderer()->SortingOrder(), 5);
  // Both values fit a base of 5 plus 10 for each seat: seat 0 gives 5 and seat 3 gives 35.
  EXPECT_EQ(theirs.FaceRenderer()->SortingOrder(), 35);
  EXPECT_TRUE(theirs.GetObject().IsActiveSelf());
  EXPECT_TRUE(theirs.FaceRenderer()->IsEnabled());
}

TEST_F(CardTest, FadeEasesOutAndEndsOnTheTarget) {
  local.PlayerIndex = 0;
  Card& mine = MakeCard(0, local);
  mine.Dim();
  Frame(0.01);
  // First step: a fifth of the way from white (255) to grey (128), in 8-bit channels:
  const float first = mine.FaceRenderer()->Color().r;
  // 255 - 127 * 0.2 is 229.6, and the channel drops the fraction. The tolerance is tight enough to
  // reject a value that was not truncated.
  EXPECT_NEAR(first * 255.0f, 229.0f, 0.01f); // 255 - 127 * 0.2, truncated
  Frame(0.01);
  EXPECT_LT(mine.FaceRenderer()->Color().r, first);

  // A frame longer than the whole fade lands on the target at once, both ways.
  mine.Whiten();
  Frame(0.5);
  EXPECT_EQ(mine.FaceRenderer()->Color(), engine::Color::White());
  mine.Dim();
  Frame(0.5);
  EXPECT_EQ(mine.FaceRenderer()->Color(), Card::kDimColor);
  mine.Throw(); // stops the fades still running
  // Throw turned the card white; one more long frame would reveal a fade that went on painting it
  // grey.
  Frame(0.5);
  EXPECT_EQ(mine.FaceRenderer()->Color(), engine::Color::White());
}

class ScoreCountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The count runs on this object, which must be there before the first AddScore.
    world.GetScenes().CreateObject("Anchor").AddComponent<StaticAnchor>();
    label = &world.GetScenes().CreateObject("Score").AddComponent<engine::Label>("0");
    player.ScoreText = label;
  }
  engine::World world{std::make_unique<engine::ManualClock>()};
  engine::Label* label = nullptr;
  Player player;
};

TEST_F(ScoreCountTest, CountsOnePointPerFrame) {
  world.GetLoop().StepFrame(1.0 / 60.0);
  player.AddScore(-150);
  // AddScore has already shown "-1", so the list starts with it. The frames then add 149 values,
  // which makes 150, and the rest of the 200 change nothing.
  std::vector<std::string> shown{label->Text()};
  for (int frame = 0; frame < 200; ++frame) {
    world.GetLoop().StepFrame(1.0 / 60.0);
    if (label->Text() != shown.back()) shown.push_back(label->Text());
  }
  ASSERT_EQ(shown.size(), 150u);
  EXPECT_EQ(shown.front(), "-1");
  EXPECT_EQ(shown.back(), "-150");
  EXPECT_EQ(player.ScoreOfAnimation(), -150);
}

// One count to check. The frame lengths run from 1/120 s to 0.1 s because the count moves one
// point a frame, however long the frame is.
struct CountCase {
  int previous; // already shown
  int added;
  double frame;
};

TEST_F(ScoreCountTest, EachFrameShowsTheNextPointCountingFromThePreviousValue) {
  // The last two cases pass through zero: 100 goes down to -30, and -2 goes up through -1 and 0 to
  // 1.
  const std::vector<CountCase> cases{
      {-15, -75, 1.0 / 60.0}, {0, 26, 1.0 / 30.0}, {100, -130, 0.1}, {-2, 3, 1.0 / 120.0}};
  for (const CountCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.previous) + " + " + std::to_string(c.added));
    Player seat;
    seat.ScoreText = &world.GetScenes().CreateObject("Score").AddComponent<engine::Label>("0");
    world.GetLoop().StepFrame(c.frame);
    seat.AddScore(c.previous);
    // Lets the first count finish, with two frames to spare, so that the next one starts from a
    // settled value.
    for (int i = 0; i <= std::abs(c.previous) + 1; ++i) world.GetLoop().StepFrame(c.frame);
    ASSERT_EQ(seat.ScoreOfAnimation(), c.previous);

    seat.AddScore(c.added);
    const int step = c.added > 0 ? 1 : -1;
    for (int k = 1; k <= std::abs(c.added); ++k) {
      // Checked before the frame is stepped, since AddScore itself shows the first point: after
      // -15, adding -75 reads -16 at once.
      EXPECT_EQ(seat.ScoreText->Text(), std::to_string(c.previous + step * k)) << "frame " << k - 1;
      world.GetLoop().StepFrame(c.frame);
    }
    EXPECT_EQ(seat.ScoreText->Text(), std::to_string(c.previous + c.added));
    EXPECT_EQ(seat.ScoreOfAnimation(), c.previous + c.added);
    EXPECT_EQ(seat.Score, c.previous + c.added);
  }
}

TEST_F(ScoreCountTest, WithoutTheHostTheScoreShowsAtOnceAndACountOutlivesItsSeat) {
  auto seat = std::make_unique<Player>();
  seat->ScoreText = label;
  seat->AddScore(-75);
  // The label belongs to the world and stays. The count must stop without touching the seat, which
  // leaves the label at its first point.
  seat.reset(); // the table goes away mid-count
  for (int frame = 0; frame < 100; ++frame) world.GetLoop().StepFrame(1.0 / 60.0);
  EXPECT_EQ(label->Text(), "-1");

  GameConstatnts::StaticInstance->GetObject().SetActive(false);
  player.AddScore(-75);
  // This player starts from its own zero, not from the "-1" on the label, and with the host
  // switched off the whole score appears without a frame.
  EXPECT_EQ(label->Text(), "-75");
}

} // namespace
} // namespace trix
