// What the windowed table adds, headless: the fader fades from black and hides itself, the
// playable cards stand higher than the others, played cards lie turned by a few degrees, and
// the seats' people show the table's Throw, Win and Lose triggers.
#include <cmath>

#include "engine/media/Animator.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/ui/Picture.h"
#include "presentation/TableView.h"
#include "table/Player.h"
#include "tests/table/TableFixture.h"

namespace trix::testing {
namespace {

class TableViewTest : public TableFixture {};

TEST_F(TableViewTest, TheFaderFadesFromBlackAndHidesItselfWhenDone) {
  OpenTable(3);
  engine::SceneObject* fader = world().GetScenes().FindObject("Fader", true);
  ASSERT_NE(fader, nullptr);
  ASSERT_TRUE(RunUntil([&] { return fader->IsActiveSelf(); }, 30.0));
  auto* picture = fader->GetComponent<engine::Picture>();
  float last = picture->Color().a;
  EXPECT_FLOAT_EQ(last, 1.0f);
  const double shown = Now();
  while (fader->IsActiveSelf() && Now() - shown < 2.0) {
    Step();
    if (!fader->IsActiveSelf()) break;
    EXPECT_LE(picture->Color().a, last);
    EXPECT_EQ(picture->Color().r, 0.0f);
    last = picture->Color().a;
  }
  EXPECT_FALSE(fader->IsActiveSelf());
  EXPECT_NEAR(Now() - shown, FadeFromBlack::kSeconds, 2 * kFrame);
}

TEST_F(TableViewTest, PlayableCardsStandHigherAndPlayedOnesLieTurned) {
  // The local seat holds the 7 of hearts, so it chooses the first contract.
  OpenLocallyChosenTable(SeedWhere([](const CardManager& deck) { return Holds(deck, 0, CardType::Hearts, 7); }),
                         KingdomType::Latches);
  ASSERT_TRUE(RunUntil([&] { return Table().IsLocalTurn(); }, 60.0));
  Advance(0.3);
  const auto& playable = Table().HighLightedCards();
  int lifted = 0;
  int resting = 0;
  for (int i = 0; i < 13; ++i) {
    TableCard* card = Table().GetCard(0, i);
    const float y = card->FaceRenderer()->GetObject().GetTransform().LocalPosition().y;
    const bool mayPlay = !playable || std::find(playable->begin(), playable->end(), card) != playable->end();
    EXPECT_EQ(y > 0.0f, mayPlay) << i;
    (mayPlay ? lifted : resting)++;
  }
  EXPECT_GT(lifted, 0);

  // Let the trick run: the cards on the table lie turned, never more than four degrees.
  ASSERT_TRUE(RunPlayingLocal([&] { return Table().PlayedCards().size() >= 3; }, 60.0));
  Step();
  for (TableCard* card : Table().PlayedCards()) {
    const glm::vec3 angles = card->FaceRenderer()->GetObject().GetTransform().LocalEulerAngles();
    const float roll = std::remainder(angles.z, 360.0f);
    EXPECT_LE(std::abs(roll), 4.01f);
  }
}

TEST_F(TableViewTest, SeatPeopleShowTheirTriggers) {
  OpenDealtTable(9);
  auto* person = Table().Players()[2]->Animator->GetObject().GetComponent<SeatCharacter>();
  ASSERT_NE(person, nullptr);
  auto* body = person->GetObject().FindChild("Body")->GetComponent<engine::SpriteRenderer>();
  struct Case {
    const char* trigger;
    const char* pose;
  };
  for (const Case& c : {Case{"Throw", "throw"}, Case{"Win", "win"}, Case{"Lose", "lose"}}) {
    Table().Players()[2]->Animator->SetTrigger(c.trigger);
    Step();
    EXPECT_EQ(person->Pose(), c.pose);
    EXPECT_TRUE(body->Sprite().ends_with(std::string("_") + c.pose)) << body->Sprite();
  }
  // A throw is a short flick: back to rest within half a second.
  Table().Players()[2]->Animator->SetTrigger("Throw");
  Step();
  Advance(0.5);
  EXPECT_EQ(person->Pose(), "idle");
}

} // namespace
} // namespace trix::testing
