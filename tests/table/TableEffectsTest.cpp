// What the table shows: lit cards, cards flying to the table and to the winner, the
// penalty shake, heads and camera turning. Run on a dealt table before play starts.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/media/SpriteRenderer.h"
#include "engine/media/Tween.h"
#include "engine/scene/Camera.h"
#include "table/Player.h"
#include "tests/table/TableFixture.h"

namespace trix::testing {
namespace {

// Bounds the length of a difference in scene units, so small float error left by a finished tween
// still counts as arrived.
constexpr float kEps = 1e-4f;

bool Near(const glm::vec3& a, const glm::vec3& b, float eps = kEps) { return glm::length(a - b) <= eps; }
// A quaternion and its negative are the same rotation, so the sign of the dot product is dropped.
// Both must be unit length. The dot is the cosine of half the angle between them, so 1 - 1e-5
// allows about half a degree.
bool Near(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) >= 1.0f - 1e-5f; }

// Shared setup for the tests below: each one starts an effect directly on the table, steps the
// manual clock to just before and just after the moment the effect is due, and compares the scene
// at both.
class TableEffectsTest : public TableFixture {
 public:
  // The opening camera move of a first contract leaves five quiet seconds; deal by hand in them.
  void SetUp() override {
    OpenTable(1);
    // The table starts in this frame, so it must run before the deck and cards are filled by hand.
    Step();
    // A fixed deal seed gives the same hands on each run, so a case naming a card also fixes the
    // seat that plays it.
    Table().Deck().Initialize(1234);
    Table().AssignCardsDataAndUI();
  }
  // Writes the contract straight into the card logic, with no choosing seat, panel or dialog
  // involved.
  void SetContract(KingdomType kingdom) { Table().CardLogic()->KingdomType = kingdom; }
  // Reads Data without a null check, so it needs the deal from SetUp. The callers use the result
  // unchecked and rely on the whole deck being dealt.
  TableCard* CardOf(CardType suit, int rank) {
    for (TableCard* card : Table().Cards()) {
      if (card->Data->Is(suit, rank)) return card;
    }
    return nullptr;
  }
  // One channel is enough to tell how far a face has faded: white is 1, and anything below it is
  // not fully lit yet.
  float Red(TableCard* card) { return card->FaceRenderer()->Color().r; }
};

TEST_F(TableEffectsTest, HighlightDimsEveryCardAtOnceAndLightsThePlayableOnes50msLater) {
  std::vector<TableCard*> local;
  for (TableCard* card : Table().Cards()) {
    if (card->Data->PlayerIndex == 0) local.push_back(card);
  }
  // Two arbitrary cards of seat 0 stand for the playable ones; the list is handed over directly,
  // so no rule of play decides it.
  const std::vector<TableCard*> lit{local[2], local[7]};
  log.Clear();
  Table().highLightedCards(lit);
  for (TableCard* card : lit) {
    // Checked before any frame is stepped, so the line must come from the call itself and not from
    // the later whitening.
    EXPECT_TRUE(log.Contains(std::to_string(card->Data->CardPrintedNumber) + " 0"));
  }
  const double start = Now();
  Step(0.01);
  for (TableCard* card : local) EXPECT_LT(Red(card), 1.0f) << "every local card dims at once";

  // Dimmed for 0.05 s, then 0.2 s back to white.
  while (Now() - start < 0.22) Step(0.01);
  // Whitening is due to end at 0.25 s. The loop above stops at about 0.22 s and the next one at
  // about 0.30 s, leaving room for steps of 0.01 s on both sides.
  for (TableCard* card : lit) EXPECT_LT(Red(card), 1.0f) << "not lit before 0.05 + 0.2 s";
  while (Now() - start < 0.30) Step(0.01);
  for (TableCard* card : local) {
    const bool isLit = std::find(lit.begin(), lit.end(), card) != lit.end();
    EXPECT_EQ(card->FaceRenderer()->Color(), isLit ? engine::Color::White() : engine::Color::Grey());
  }

  // Nothing playable: everything stays dim.
  Table().highLightedCards(std::nullopt);
  EXPECT_FALSE(Table().IsInvoking("Whiten"));
  // 0.4 s is well past the 0.25 s at which a lit card would be white again.
  for (int i = 0; i < 40; ++i) Step(0.01);
  for (TableCard* card : local) EXPECT_EQ(card->FaceRenderer()->Color(), engine::Color::Grey());
}

struct ToGroundCase {
  KingdomType kingdom;
  CardType suit;
  int rank;
};

TEST_F(TableEffectsTest, APlayedCardFliesToItsPlaceThenSoundsAndInTrixLowerRanksLieHigherAndOnTop) {
  // Both the 7 and the 8 of Hearts must be played, because the checks after the loop compare them
  // on the table.
  const std::vector<ToGroundCase> cases{{KingdomType::Trix, CardType::Hearts, 7},
                                        {KingdomType::Trix, CardType::Hearts, 8},
                                        {KingdomType::Trix, CardType::Caro, 14},
                                        {KingdomType::Latches, CardType::Spades, 9},
                                        {KingdomType::Diamond, CardType::Diamond, 3}};
  for (const ToGroundCase& c : cases) {
    SCOPED_TRACE(ToString(c.kingdom) + " " + std::to_string(c.rank));
    SetContract(c.kingdom);
    TableCard* card = CardOf(c.suit, c.rank);
    engine::SceneObject& object = card->GetObject();
    const int seat = card->Data->PlayerIndex;
    const glm::vec3 before = object.GetTransform().Position();
    // Clip history grows across the cases, so each case counts from its own starting value.
    const long long sounds = ClipsPlayed("table");
    Table().StartSequence(Table().AnimateCardToGround(&object, seat, 1.0f / 6.0f));
    const double start = Now();

    // Seat 0's card leaves at once although the same 1/6 s is passed for each seat.
    const double delay = seat == 0 ? 0.0 : 1.0 / 6.0;
    if (seat != 0) {
      while (Now() - start < delay - kFrame) Step();
      EXPECT_TRUE(Near(object.GetTransform().Position(), before)) << "another seat's card waits 1/6 s";
    }
    while (Now() - start < delay + 0.5 + kFrame) Step();
    const bool trix = c.kingdom == KingdomType::Trix;
    // Trix places a card by its suit, on that suit's row; other contracts place it by seat, at the
    // player's own spot.
    const engine::SceneObject& target =
        trix ? *Table().TrixRows()[static_cast<std::size_t>(c.suit)]
             : *Table().Players()[static_cast<std::size_t>(seat)]->CardGroundTransformHelper;
    // The lift grows with rank: 0.05 * 7 = 0.35 for a 7 and 0.05 * 8 = 0.40 for an 8.
    const glm::vec3 lift = trix ? glm::vec3(0.0f, 0.05f * static_cast<float>(c.rank), 0.0f) : glm::vec3(0.0f);
    EXPECT_TRUE(Near(object.GetTransform().Position(), target.GetTransform().Position() + lift));
    EXPECT_TRUE(Near(object.GetTransform().Rotation(), target.GetTransform().Rotation()));
    const glm::vec3 parentScale = object.GetParent()->GetTransform().LocalScale();
    // The card stays under its own parent, so the target's scale is divided by the parent's. A
    // target scale of 2 under a parent scaled by 4 needs a local scale of 0.5.
    EXPECT_TRUE(Near(object.GetTransform().LocalScale(), target.GetTransform().LocalScale() / parentScale));
    if (trix) {
      // A 7 gets -70 and an 8 gets -80; the larger order is drawn in front.
      EXPECT_EQ(card->FaceRenderer()->SortingOrder(), -10 * c.rank);
    }

    while (Now() - start < delay + 0.75 - 2 * kFrame) Step();
    EXPECT_EQ(ClipsPlayed("table"), sounds) << "the sound comes 0.25 s after the flight";
    while (Now() - start < delay + 0.75 + 2 * kFrame) Step();
    // Exactly one more clip, so a sound played twice fails as well.
    EXPECT_EQ(ClipsPlayed("table"), sounds + 1);
  }
  // The 7 lies 0.35 above its row and is drawn above the 8.
  EXPECT_GT(CardOf(CardType::Hearts, 7)->FaceRenderer()->SortingOrder(),
            CardOf(CardType::Hearts, 8)->FaceRenderer()->SortingOrder());
  EXPECT_NEAR(CardOf(CardType::Hearts, 7)->GetTransform().Position().y -
                  Table().TrixRows()[static_cast<std::size_t>(CardType::Hearts)]->GetTransform().Position().y,
              0.35f, kEps);
}

struct ShakeCase {
  KingdomType kingdom;
  CardType suit;
  int rank;
  bool shakes;
};

TEST_F(TableEffectsTest, OnlyAPenaltyCardOfTheContractShakesTheCameraForHalfABeat) {
  // Near misses sit beside the hits: the same queen under another contract, and a king or queen of
  // Hearts under the contract that does not count it.
  const std::vector<ShakeCase> cases{{KingdomType::Queens, CardType::Spades, 12, true},
                                     {KingdomType::Latches, CardType::Spades, 12, false},
                                     {KingdomType::Queens, CardType::Hearts, 13, false},
                                     {KingdomType::King_Of_Hearts, CardType::Hearts, 13, true},
                                     {KingdomType::King_Of_Hearts, CardType::Hearts, 12, false},
                                     {KingdomType::Diamond, CardType::Diamond, 2, true},
                                     {KingdomType::Trix, CardType::Diamond, 12, false}};
  engine::SceneObject& camera = Table().TableCamera()->GetObject();
  // Taken once for all cases, so an offset left behind by one shake would fail its own case and
  // not become the next one's rest.
  const glm::vec3 rest = camera.GetTransform().LocalPosition();
  for (const ShakeCase& c : cases) {
    SCOPED_TRACE(ToString(c.kingdom) + " " + std::to_string(c.rank));
    SetContract(c.kingdom);
    Table().ExecuteVIP(CardOf(c.suit, c.rank));
    const double start = Now();
    float farthest = 0.0f;
    while (Now() - start < kBeat / 2.0 - kFrame) {
      Step();
      // Keeps the peak over all frames, since a shake may pass close to the rest position in any
      // single one.
      farthest = std::max(farthest, glm::length(camera.GetTransform().LocalPosition() - rest));
    }
    const engine::Tweener* tweener = camera.GetComponent<engine::Tweener>();
    // A camera without a Tweener component counts as not shaking.
    const bool shaking = tweener && tweener->IsTweening(engine::TweenProperty::Shake);
    EXPECT_EQ(shaking, c.shakes);
    EXPECT_EQ(farthest > 0.0f, c.shakes);
    EXPECT_LE(farthest, 0.03f + kEps);
    // The loop ends up to one frame short of half a beat, about 0.33 s; two frames carry the clock
    // safely past it.
    Step();
    Step();
    EXPECT_FALSE(tweener && tweener->IsTweening(engine::TweenProperty::Shake)) << "over after half a beat";
    EXPECT_TRUE(Near(camera.GetTransform().LocalPosition(), rest));
  }
}

struct AimCase {
  int seat;
  bool isShowResults;
  int aimed; // the Player whose reference points are used
};

TEST_F(TableEffectsTest, HeadsAndCameraTurnToTheSeatAfterThePlayer) {
  // The aim is the next seat, wrapping from 3 to 0. Seat 0 is the exception and keeps the aim on
  // itself, unless results are shown, when it moves on to 1.
  const std::vector<AimCase> cases{{2, false, 3}, {1, false, 2}, {0, false, 0}, {3, false, 0}, {0, true, 1}};
  engine::SceneObject& head = *Table().HeadAimTarget();
  engine::Camera& camera = *Table().TableCamera();
  for (const AimCase& c : cases) {
    SCOPED_TRACE("seat " + std::to_string(c.seat) + (c.isShowResults ? " results" : ""));
    // Two cases in a row aim at 0, so without this reset the second would start at its target and
    // prove nothing.
    head.GetTransform().SetPosition({9.0f, 9.0f, 9.0f});
    camera.GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    const std::string line = "AnimateAimTargetToPlayer: PlayerIndex = " + std::to_string(c.aimed);
    log.Clear();
    Table().StartSequence(Table().AnimateAimTargetToPlayer(c.seat, 1.0f / 6.0f, c.isShowResults));
    const double start = Now();
    while (Now() - start < 1.0 / 6.0 - kFrame) Step();
    EXPECT_FALSE(log.Contains(line));
    Step();
    Step();
    EXPECT_EQ(log.Count(line), 1);

    const Player& player = *Table().Players()[static_cast<std::size_t>(c.aimed)];
    const glm::vec3 target =
        c.aimed == 0 ? camera.GetTransform().Position() : player.AimTargetTransformHelper->GetTransform().Position();
    const glm::quat turn = player.CameraRotationHelper->GetTransform().LocalRotation();
    while (Now() - start < 1.0 / 6.0 + 0.9) Step();
    EXPECT_FALSE(Near(head.GetTransform().Position(), target)) << "the turn lasts 1 s";
    while (Now() - start < 1.0 / 6.0 + 1.0 + 2 * kFrame) Step();
    EXPECT_TRUE(Near(head.GetTransform().Position(), target));
    EXPECT_TRUE(Near(camera.GetTransform().LocalRotation(), turn));
  }
}

TEST_F(TableEffectsTest, ACollectedCardDisappearsOneBeatAfterItStartsFlying) {
  TableCard* card = CardOf(CardType::Spades, 5);
  engine::SceneObject& object = card->GetObject();
  const engine::SceneObject& latch = *Table().Players()[2]->CardLatchTransformHelper;
  // Starting distance to seat 2's pile, used below to show that the card has moved closer.
  const float distance = glm::length(object.GetTransform().Position() - latch.GetTransform().Position());
  Table().AnimateCardToPlayer(&object, 2);
  const double start = Now();
  while (Now() - start < kBeat - kFrame) Step();
  EXPECT_TRUE(object.IsActiveSelf());
  const float left = glm::length(object.GetTransform().Position() - latch.GetTransform().Position());
  EXPECT_LT(left, distance);
  // The card is hidden by time and not by arrival: one frame before the beat ends it is closer but
  // has not reached the pile.
  EXPECT_GT(left, kEps) << "still on its way";
  Step();
  Step();
  EXPECT_FALSE(object.IsActiveSelf());
}

} // namespace
} // namespace trix::testing
