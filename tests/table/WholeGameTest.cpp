// A whole offline game, the computer standing in for the local seat, checked as it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "engine/media/AudioSource.h"
#include "presentation/OfflineGame.h"
#include "table/Player.h"
#include "table/SFXManager.h"
#include "table/TableCard.h"
#include "table/TableObserver.h"
#include "tests/table/TableFixture.h"

namespace trix::testing {
namespace {

struct Event {
  enum Kind { Play, Pass, Trick, End } kind;
  double time;
  float phase;
  int seat = -1;
  int cardsBefore = 0; // cards of the trick already on the table
};

// Records what happens, with the table's clock and phase at that moment.
class Recorder final : public TableObserver {
 public:
  explicit Recorder(engine::World& world) : _world(world) {}

  void OnContractChosen(int chooser, KingdomType kingdom) override {
    contracts.push_back({chooser, kingdom, {}, {}, {}, {}, {}, {}});
  }
  void OnCardPlayed(int seat, const CardData&) override {
    GameManager& table = Table();
    Add(Event::Play, seat, table.RoundTurn());
    Contract& contract = contracts.back();
    // A seat that has just laid its last Trix card is in the finishing order at once.
    if (contract.kingdom == KingdomType::Trix) {
      const bool emptied = std::none_of(table.Cards().begin(), table.Cards().end(), [&](TableCard* card) {
        return card->Data->PlayerIndex == seat && card->Data->IsAvailable;
      });
      if (emptied) {
        EXPECT_FALSE(table.TrixFinishedOrder().empty());
        if (!table.TrixFinishedOrder().empty()) {
          EXPECT_EQ(table.TrixFinishedOrder().back(), seat);
        }
        contract.finishers.push_back(seat);
      }
    }
  }
  void OnPass(int seat) override {
    Add(Event::Pass, seat, Table().RoundTurn());
    passClips.push_back(GameConstatnts::SFXManager->Source()->PlayCount());
  }
  void OnTrickScored(const std::vector<CardAction>& actions) override {
    Add(Event::Trick, -1, 0);
    for (const CardAction& action : actions) contracts.back().trickSums.at(action.LatcheIndex) += action.Score;
  }
  void OnContractEnded(KingdomType, const std::vector<int>& scores) override {
    Add(Event::End, -1, 0);
    Contract& contract = contracts.back();
    contract.scores = scores;
    for (Player* player : Table().Players()) contract.seatScores.push_back(player->Score);
    // The game order lists the current round's contracts first, four numbers each.
    const std::vector<int> results = GameManager::GameOrder->GetMatchResult();
    const auto at = static_cast<std::ptrdiff_t>((contracts.size() - 1) % 5 * 4);
    if (static_cast<std::ptrdiff_t>(results.size()) >= at + 4) {
      contract.recorded.assign(results.begin() + at, results.begin() + at + 4);
    }
    endedAt.push_back(_world.GetTime().time);
  }

  struct Contract {
    int chooser;
    KingdomType kingdom;
    std::vector<int> scores;
    std::vector<int> finishers;
    std::vector<Event> events;
    std::array<int, 4> trickSums{}; // by the seat each trick's entries name
    std::vector<int> seatScores;    // the seats' own scores at the end
    std::vector<int> recorded;      // as the game order holds them
  };
  std::vector<Contract> contracts;
  std::vector<double> endedAt;
  std::vector<long long> passClips;

 private:
  GameManager& Table() { return *_world.GetScenes().FindWithTag(GameManager::kTag)->GetComponent<GameManager>(); }
  void Add(Event::Kind kind, int seat, int roundTurn) {
    GameManager& table = Table();
    contracts.back().events.push_back({kind, _world.GetTime().time, table.Phase(), seat, roundTurn});
  }
  engine::World& _world;
};

class WholeGameTest : public ::testing::Test {
 protected:
  void ExpectTheBeat(bool unseen);
  engine::LogCapture log;
  engine::World world{std::make_unique<engine::ManualClock>()};
};

TEST_F(WholeGameTest, TwentyContractsThenTheMenu) {
  engine::Random::InitState(7);
  Recorder recorder(world);
  OfflineGame game(world, {.fast = true, .observer = &recorder});
  game.StartGame();
  double menuAt = -1.0;
  while (!game.MenuReached() && game.GameSeconds() < 4 * 3600.0) game.Step();
  menuAt = world.GetTime().time;
  ASSERT_TRUE(game.MenuReached());

  EXPECT_TRUE(log.Contains("OverAll GameEnd Maintain"));
  EXPECT_TRUE(log.Contains("Finally made it"));
  ASSERT_EQ(recorder.contracts.size(), 20u);
  // Four rounds, each chosen by one seat in turn, each contract once.
  for (int round = 0; round < 4; ++round) {
    std::set<KingdomType> kingdoms;
    for (int c = 0; c < 5; ++c) {
      const auto& contract = recorder.contracts[static_cast<std::size_t>(round * 5 + c)];
      kingdoms.insert(contract.kingdom);
      EXPECT_EQ(contract.chooser, (recorder.contracts[0].chooser + round) % 4);
    }
    EXPECT_EQ(kingdoms.size(), 5u) << "round " << round;
  }
  // Every trick's entries reach the seat they name, and the game order keeps them in seat order.
  for (const auto& contract : recorder.contracts) {
    SCOPED_TRACE(ToString(contract.kingdom));
    EXPECT_EQ(contract.scores, contract.seatScores);
    EXPECT_EQ(contract.recorded, contract.seatScores);
    if (contract.kingdom != KingdomType::Trix) {
      EXPECT_EQ(std::vector<int>(contract.trickSums.begin(), contract.trickSums.end()), contract.seatScores);
    }
  }
  // The menu comes 4 s + 6 s after the last contract's end (to the frame).
  EXPECT_NEAR(menuAt - recorder.endedAt.back(), 10.0, 1.0 / 60.0 + 1e-6);
}

// Plays a game and checks that its turns, tricks and ends keep the table's beat.
void WholeGameTest::ExpectTheBeat(bool unseen) {
  engine::Random::InitState(11);
  Recorder recorder(world);
  OfflineGame game(world, {.fast = true, .observer = &recorder, .unseen = unseen});
  game.StartGame();
  while (!game.MenuReached() && game.GameSeconds() < 4 * 3600.0) game.Step();
  ASSERT_TRUE(game.MenuReached());

  const double beat = 60.0 / 91.0;
  // Frames in fast mode land on the due time, or at most one frame after it while
  // something else needs every frame.
  const double slack = 1.0 / 60.0 + 1e-6;
  for (const auto& contract : recorder.contracts) {
    SCOPED_TRACE(ToString(contract.kingdom));
    const auto& events = contract.events;
    ASSERT_FALSE(events.empty());
    ASSERT_EQ(events.back().kind, Event::End);
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
      const Event& event = events[i];
      const Event* nextTurn = nullptr;
      for (std::size_t j = i + 1; j < events.size() && !nextTurn; ++j) {
        if (events[j].kind == Event::Play || events[j].kind == Event::Pass) nextTurn = &events[j];
      }
      if (!nextTurn) continue;
      const bool computer = event.seat > 0;
      const bool fourth = event.kind == Event::Play && event.cardsBefore == 3;
      if (event.kind == Event::Play && fourth && contract.kingdom != KingdomType::Trix) {
        // The trick is scored beat + 2 x phase after its fourth card, before the next turn.
        ASSERT_EQ(events[i + 1].kind, Event::Trick);
        EXPECT_NEAR(events[i + 1].time - event.time, beat + 2.0 * event.phase, slack);
        EXPECT_LT(events[i + 1].time, nextTurn->time);
      }
      // The turn starts at the due time; the local seat's card follows once the stand-in has tapped it.
      const bool tapped = nextTurn->kind == Event::Play && nextTurn->seat == 0;
      const double tapDelay = tapped ? 0.15 : 0.0;
      double expected = -1.0;
      if ((event.kind == Event::Play && computer) || event.kind == Event::Pass) {
        expected = event.phase + 2.0 * beat;
      } else if (event.kind == Event::Play && event.seat == 0) {
        expected = event.phase + (fourth ? 4.0 : 2.0) * beat;
      }
      if (expected >= 0.0) {
        EXPECT_GE(nextTurn->time - event.time, expected - 1e-6);
        EXPECT_LE(nextTurn->time - event.time, expected + slack + tapDelay);
      }
    }
    // The contract is over at its last scoring: nothing is played after it, and EndGame follows 3 s later.
    const Event& end = events.back();
    const Event& last = events[events.size() - 2];
    EXPECT_TRUE(last.kind == Event::Trick || last.kind == Event::Play);
    const double lastScoring = contract.kingdom == KingdomType::Trix ? last.time + beat + 2.0 * last.phase : last.time;
    EXPECT_NEAR(end.time - lastScoring, 3.0, slack);
    const int cardsPlayed = static_cast<int>(
        std::count_if(events.begin(), events.end(), [](const Event& e) { return e.kind == Event::Play; }));
    if (contract.kingdom == KingdomType::Latches || contract.kingdom == KingdomType::Trix) {
      EXPECT_EQ(cardsPlayed, 52);
    }
    if (contract.kingdom == KingdomType::Trix) {
      ASSERT_EQ(contract.finishers.size(), 4u);
      const std::array<int, 4> prizes{200, 150, 100, 50};
      for (std::size_t place = 0; place < 4; ++place) {
        EXPECT_EQ(contract.scores[static_cast<std::size_t>(contract.finishers[place])], prizes[place]);
      }
    }
  }
}

TEST_F(WholeGameTest, TurnsTricksAndEndsFollowTheBeat) { ExpectTheBeat(false); }

// Nobody watching (fades and count-ups land at once, the views stand still), the table keeps
// the same beat.
TEST_F(WholeGameTest, UnseenTheTableKeepsTheBeat) { ExpectTheBeat(true); }

} // namespace
} // namespace trix::testing
