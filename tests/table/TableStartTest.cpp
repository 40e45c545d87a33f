// The table's start, from the scene load to the first turn: the opening wait of the first
// contract only, the seats hidden and shown again, the fader, the deal, the cards' fade-in
// and the first turn, each at its time.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/media/Animator.h"
#include "engine/media/SpriteRenderer.h"
#include "table/Player.h"
#include "table/TableObserver.h"
#include "tests/table/TableFixture.h"

namespace trix::testing {
namespace {

// When each step of the start was first seen, in game time.
struct Moments {
  std::optional<double> faderOn, deal, othersHidden, localFacesShown, firstPlay;
};

class FirstPlay final : public TableObserver {
 public:
  explicit FirstPlay(engine::World& world) : _world(world) {}
  void OnCardPlayed(int seat, const CardData&) override {
    if (!at) {
      at = _world.GetTime().time;
      this->seat = seat;
    }
  }
  std::optional<double> at;
  int seat = -1;

 private:
  engine::World& _world;
};

class TableStartTest : public TableFixture {
 protected:
  engine::SceneObject& Named(std::string_view name) {
    engine::SceneObject* object = world().GetScenes().FindObject(name, true);
    EXPECT_NE(object, nullptr) << name;
    return *object;
  }
  engine::Animator& CameraAnimation() { return *Named("Main Camera").GetComponent<engine::Animator>(); }
  std::vector<float> RigWeights() {
    std::vector<float> weights;
    for (engine::Rig* rig : world().GetScenes().FindObjectsOfType<engine::Rig>(true)) weights.push_back(rig->Weight());
    return weights;
  }
  // The three seats with a character, as the player sees them: rig weights and card backs.
  void ExpectSeatsShown(bool shown) {
    const std::vector<float> weights = RigWeights();
    ASSERT_EQ(weights.size(), 3u);
    for (float weight : weights) EXPECT_EQ(weight, shown ? 1.0f : 0.0f);
    for (Player* player : Table().Players()) {
      if (player->CardBack) {
        EXPECT_EQ(player->CardBack->IsActiveSelf(), shown) << "seat " << player->Index;
      }
    }
    EXPECT_EQ(Named("LocalSeatHud").IsActiveSelf(), shown);
  }
  // Steps frames until the first play or maxSeconds, noting when each step was first seen.
  Moments Watch(FirstPlay& play, double maxSeconds) {
    Moments seen;
    const double end = Now() + maxSeconds;
    TableCard* other = Table().Cards()[13];
    TableCard* local = Table().Cards()[0];
    while (Now() < end && !play.at) {
      Step();
      auto note = [&](std::optional<double>& moment, bool now) {
        if (!moment && now) moment = Now();
      };
      note(seen.faderOn, Named("Fader").IsActiveSelf());
      note(seen.deal, Table().DealSeed() >= 0);
      note(seen.othersHidden, !other->GetObject().IsActiveSelf());
      note(seen.localFacesShown, local->FaceRenderer() && local->FaceRenderer()->IsEnabled());
    }
    seen.firstPlay = play.at;
    return seen;
  }
};

// Within the frame in which it fell due.
void ExpectAt(const std::optional<double>& seen, double due, const char* what) {
  ASSERT_TRUE(seen.has_value()) << what << " never happened";
  EXPECT_GE(*seen, due - 1e-6) << what;
  EXPECT_LT(*seen, due + TableFixture::kFrame + 1e-6) << what;
}

TEST_F(TableStartTest, TheFirstContractWaitsFiveSecondsWithTheSeatsHiddenThenDealsOnTime) {
  const std::uint64_t seed = SeedWhere([](CardManager& deck) { return Holder(deck, CardType::Hearts, 7) != 0; });
  FirstPlay play(world());
  OpenTable(seed, {.observer = &play});
  Step(); // the table starts in this frame
  const double start = Now();
  EXPECT_TRUE(Table().IsInputLocked());
  EXPECT_FALSE(Table().IsGameStarted());
  EXPECT_TRUE(CameraAnimation().IsEnabled()) << "the opening camera move plays while the table waits";
  EXPECT_FALSE(Named("Fader").IsActiveSelf());
  ExpectSeatsShown(false);

  Advance(4.95);
  EXPECT_FALSE(Table().IsGameStarted());
  EXPECT_TRUE(Table().IsInputLocked());
  EXPECT_FALSE(Named("Fader").IsActiveSelf());
  EXPECT_EQ(Table().DealSeed(), -1);
  ExpectSeatsShown(false);

  const Moments seen = Watch(play, 3.0);
  ExpectAt(seen.faderOn, start + 5.0, "fader");
  ASSERT_TRUE(seen.faderOn && seen.deal);
  ExpectAt(seen.deal, *seen.faderOn + 0.35, "deal");
  ExpectAt(seen.othersHidden, *seen.deal + 0.1, "other seats' cards hidden");
  ExpectAt(seen.localFacesShown, *seen.deal + 0.1, "local faces shown");
  ExpectAt(seen.firstPlay, *seen.deal + 1.0, "first turn");
  EXPECT_EQ(play.seat, Table().CardLogic()->GetFirstPlayerIndex()) << "the chooser leads";
  EXPECT_EQ(Table().DealSeed(), DealSeedAfter(seed));
  EXPECT_EQ(GameManager::GameOrder->FirstPlayerIndex(), play.seat);
  ExpectSeatsShown(true);
  EXPECT_FALSE(CameraAnimation().IsEnabled());
}

TEST_F(TableStartTest, ALaterContractSkipsTheOpeningWaitAndTheChooserOfTheRoundLeads) {
  // The game's first contract was chosen and played by seat 2; this one is the round's second.
  FirstPlay play(world());
  OpenTable(5, {.observer = &play}, [](GameOrder& order) {
    order.Initialize(2);
    ASSERT_TRUE(order.AddKingdomToGameOrder(KingdomType::Queens, 4));
    order.AddMatchResult({-25, -50, 0, -25}, KingdomType::Queens);
    ASSERT_FALSE(order.Maintain(4));
  });
  Step();
  const double start = Now();
  EXPECT_FALSE(CameraAnimation().IsEnabled());
  EXPECT_TRUE(Table().IsGameStarted());
  EXPECT_TRUE(Named("Fader").IsActiveSelf()) << "no wait: the fader comes on in the first frame";
  ExpectSeatsShown(false);

  const Moments seen = Watch(play, 3.0);
  ExpectAt(seen.deal, start + 0.35, "deal");
  ASSERT_TRUE(seen.deal);
  ExpectAt(seen.firstPlay, *seen.deal + 1.0, "first turn");
  EXPECT_EQ(play.seat, 2) << "the round's chooser, not the holder of the 7 of Hearts";
  EXPECT_EQ(GameManager::GameOrder->FirstPlayerIndex(), 2);
  ExpectSeatsShown(true);
}

TEST_F(TableStartTest, WhenTheLocalSeatChoosesTheTableWaitsForItsChoice) {
  const std::uint64_t seed = SeedWhere([](CardManager& deck) { return Holder(deck, CardType::Hearts, 7) == 0; });
  FirstPlay play(world());
  OpenTable(seed, {.observer = &play});
  Step();
  Table().StartGame();
  const Moments seen = Watch(play, 5.0);
  ASSERT_TRUE(seen.deal);
  EXPECT_FALSE(seen.firstPlay) << "no seat plays before the local seat chooses and leads";
  EXPECT_TRUE(Table().KingdomsPanel()->IsActiveSelf());
  EXPECT_TRUE(Table().IsInputLocked());
  ExpectAt(seen.othersHidden, *seen.deal + 0.1, "other seats' cards hidden");
}

} // namespace
} // namespace trix::testing
