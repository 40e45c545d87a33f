// The table's seat interface: each computer seat's decisions go to its own player, with a
// view that holds nothing of the other hands, and the doubles it declines stay undoubled.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "presentation/OfflineGame.h"
#include "rules/HeuristicPlayer.h"
#include "table/TableObserver.h"

namespace trix {
namespace {

// Plays as the built-in player but never doubles, and checks what it is shown.
class Declining final : public ComputerPlayer {
 public:
  explicit Declining(int seat) : _seat(seat) {}
  const CardData* ChooseCard(const SeatView& view) override {
    Check(view);
    ++cards;
    return _inner.ChooseCard(view);
  }
  KingdomType ChooseContract(const SeatView& view) override {
    Check(view);
    ++contracts;
    return _inner.ChooseContract(view);
  }
  std::vector<int> ChooseDoubles(const SeatView& view, std::span<const CardData> possible) override {
    Check(view);
    for (const CardData& card : possible) EXPECT_EQ(card.PlayerIndex, _seat);
    ++offers;
    return {};
  }
  int cards = 0;
  int contracts = 0;
  int offers = 0;

 private:
  void Check(const SeatView& view) {
    EXPECT_EQ(view.Seat, _seat);
    ASSERT_EQ(view.MyCards.size(), 13u);
    for (const CardData& card : view.MyCards) EXPECT_EQ(card.PlayerIndex, _seat);
    // Of the others' cards it sees only the played ones and the doubled ones on show.
    // Another seat's card does not tell its place in that seat's hand.
    auto hidesPlace = [this](const CardData& card) {
      return card.PlayerIndex == _seat ? card.CardIndex >= 0 : card.CardIndex == kHiddenCardIndex;
    };
    for (const SeatEvent& event : view.Events) {
      if (event.Card) {
        EXPECT_FALSE(event.Card->IsAvailable);
        EXPECT_TRUE(hidesPlace(*event.Card)) << *event.Card;
      }
    }
    for (const CardData& card : view.Doubled) {
      EXPECT_TRUE(card.IsDoubled);
      EXPECT_TRUE(hidesPlace(card)) << card;
    }
  }
  int _seat;
  HeuristicPlayer _inner;
};

class Doubles final : public TableObserver {
 public:
  void OnDoubled(int seat, const std::vector<const CardData*>& cards) override {
    EXPECT_FALSE(cards.empty());
    seats.insert(seat);
  }
  std::set<int> seats;
};

TEST(SeatPlayerTest, EachComputerSeatAsksItsOwnPlayerAndADeclinedDoubleStaysOff) {
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  // Seat 2 at the table's computer seats, seat 0 through the stand-in's taps.
  Declining two(2);
  Declining zero(0);
  Doubles doubles;
  engine::Random::InitState(8);
  {
    engine::World world(std::make_unique<engine::ManualClock>());
    OfflineGame table(world, {.fast = true, .observer = &doubles, .players = {&zero, nullptr, &two, nullptr}});
    table.StartGame();
    ASSERT_TRUE(table.RunToMenu(6.0 * 3600.0));
  }
  engine::Debug::SetSink({});
  for (const Declining* player : {&zero, &two}) {
    EXPECT_GT(player->cards, 20);
    EXPECT_EQ(player->contracts, 5); // its own round
    EXPECT_GT(player->offers, 0);
  }
  EXPECT_FALSE(doubles.seats.count(0));
  EXPECT_FALSE(doubles.seats.count(2));
  EXPECT_TRUE(doubles.seats.count(1) || doubles.seats.count(3));
}

} // namespace
} // namespace trix
