// A tap or a drag on a card of the local hand, through the real pointer.
#include <gtest/gtest.h>

#include "engine/scene/Camera.h"
#include "presentation/OnClickScript.h"
#include "tests/table/TableFixture.h"

namespace trix::testing {
namespace {

// Presses, drags and releases the pointer on a card of seat 0 and checks whether the table plays
// it, refuses it or lets it return to rest. Each row gives the hold time, the pull and the outcome
// expected, and gets a freshly opened table. The pointer goes down, moves and is held for the
// given time, then one more frame handles the release. The second test plays a card through the
// table first and checks that a press no longer reaches it.
struct PressCase {
  const char* name;
  bool outOfTurn;     // seat 2 is to play
  double holdSeconds; // press to release
  glm::vec3 pull;     // where the pointer goes, in world units from the card
  bool played;
  bool backAtRest;
  bool tableRefusal; // the table was called and said no
};

class CardInputTest : public TableFixture {};

TEST_F(CardInputTest, AShortPressPlaysWhereverItWentALongOneOnlyWhenPulledUp) {
  // Finds a deal where seat 0 holds the 7 of Hearts but not the 13; the other search gives the 7
  // to seat 2, so that another seat leads.
  const auto localLeads = SeedWhere(
      [](const CardManager& d) { return Holds(d, 0, CardType::Hearts, 7) && !Holds(d, 0, CardType::Hearts, 13); });
  const auto seatTwoLeads = SeedWhere([](const CardManager& d) { return Holds(d, 2, CardType::Hearts, 7); });
  // The holds lie well apart, at most 0.3 s or 0.8 s, and so do the upward pulls of the long
  // presses, 0.25 or 1.2 units, so no row sits on a limit.
  const std::vector<PressCase> cases{
      {"quick tap", false, 0.1, {0, 0, 0}, true, false, false},
      {"quick press dragged far sideways", false, 0.3, {2.0f, -0.3f, 0}, true, false, false},
      {"long press, pointer still", false, 0.8, {0, 0, 0}, false, true, false},
      {"long press, lifted a little", false, 0.8, {0, 0.25f, 0}, false, true, false},
      {"long press, pulled up", false, 0.8, {0, 1.2f, 0}, true, false, false},
      {"quick tap out of turn", true, 0.1, {0, 0, 0}, false, true, true},
      {"long press pulled up out of turn", true, 0.8, {0, 1.2f, 0}, false, true, true},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    if (c.outOfTurn) {
      OpenDealtTable(seatTwoLeads);
      ASSERT_TRUE(RunUntil([&] { return PlayedCount() == 1; }, 3.0));
      Table().CancelDoubles(); // the input is open, yet it is seat 2's turn
    } else {
      OpenLocallyChosenTable(localLeads, KingdomType::Latches);
    }
    // Out of turn, a card is already on the table, so only the difference counts.
    const int before = PlayedCount();
    TableCard* card = Table().GetCard(0, 5);
    auto* tap = card->GetComponent<OnClickScript>();
    const glm::vec3 rest = card->GetTransform().Position();
    engine::Camera* camera = engine::Camera::Main(world().GetScenes());
    engine::Input& input = engine::Input::Of(world());
    const glm::vec3 from = camera->WorldToScreenPoint(rest);
    const glm::vec3 to = camera->WorldToScreenPoint(rest + c.pull);
    // Clears what opening the table logged, so that a refusal found later comes from this press.
    log.Clear();

    input.PressPointer({from.x, from.y});
    // The touch has to register while the pointer is still on the card, before it moves away.
    Step();
    ASSERT_TRUE(tap->IsCardTouched());
    input.MovePointer({to.x, to.y});
    const double pressedAt = Now();
    while (Now() - pressedAt < c.holdSeconds) Step();
    // Read before the release, because an accepted card starts its flight in the next frame.
    const glm::vec3 dropped = card->GetTransform().Position();
    input.ReleasePointer();
    Step();
    EXPECT_FALSE(tap->IsCardTouched());

    EXPECT_EQ(PlayedCount() - before, c.played ? 1 : 0);
    EXPECT_EQ(log.Contains("IsNormalGameplayAndInvalidTurn"), c.tableRefusal);
    EXPECT_EQ(card->GetTransform().LocalPosition() == tap->InitialPosition(), c.backAtRest);
    if (c.played && glm::length(c.pull) > 0.0f) {
      // Accepted: it leaves from where it was dropped (one frame of its flight at most).
      EXPECT_GT(glm::length(dropped - rest), 0.5f);
      // A card that jumped back to rest first would be a whole pull away from the drop point and
      // fail this.
      EXPECT_LT(glm::length(card->GetTransform().Position() - dropped), glm::length(dropped - rest));
    }
  }
}

TEST_F(CardInputTest, APlayedCardTakesNoMorePresses) {
  const auto localLeads = SeedWhere(
      [](const CardManager& d) { return Holds(d, 0, CardType::Hearts, 7) && !Holds(d, 0, CardType::Hearts, 13); });
  OpenLocallyChosenTable(localLeads, KingdomType::Latches);
  TableCard* card = Table().GetCard(0, 5);
  ASSERT_TRUE(Table().CardSelectedWithIndex(0, 5, false, false));
  EXPECT_FALSE(card->GetComponent<OnClickScript>()->IsEnabled());
  engine::Camera* camera = engine::Camera::Main(world().GetScenes());
  // Read after the card was played, so the press aims at where it is now and not at its old place
  // in the hand.
  const glm::vec3 at = camera->WorldToScreenPoint(card->GetTransform().Position());
  engine::Input::Of(world()).PressPointer({at.x, at.y});
  Step();
  EXPECT_FALSE(card->GetComponent<OnClickScript>()->IsCardTouched());
}

} // namespace
} // namespace trix::testing
