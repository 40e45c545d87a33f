// The order of contracts over a game: rounds and their choosers, refused choices, and the
// results in display order.
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "rules/GameConstatnts.h"
#include "rules/GameOrder.h"

namespace trix {
namespace {

using K = KingdomType;

constexpr K kRound[] = {K::Queens, K::Latches, K::King_Of_Hearts, K::Diamond, K::Trix};

class GameOrderTest : public ::testing::Test {
 protected:
  void SetUp() override { GameConstatnts::ResetPastKingdoms(); }

  // Plays one contract as the table does: choose, record the scores, maintain.
  bool PlayContract(K type, std::vector<int> scores) {
    const int chooser = order.CurrentPlayer(4);
    EXPECT_TRUE(order.AddKingdomToGameOrder(type, 4));
    order.AddMatchResult(std::move(scores), type);
    // Even a round's fifth contract keeps its chooser until Maintain opens the next round.
    EXPECT_EQ(order.CurrentPlayer(4), chooser);
    return order.Maintain(4);
  }

  engine::LogCapture quiet; // the round's "TolbaNew" lines stay out of the test output
  GameOrder order;
};

TEST_F(GameOrderTest, RoundsPassFromTheFirstChooserToTheNextSeats) {
  order.Initialize(2);
  EXPECT_TRUE(order.IsFirstGame());
  std::vector<int> choosers;
  for (int round = 0; round < 4; ++round) {
    for (int contract = 0; contract < 5; ++contract) {
      // The chooser only changes once Maintain has opened the next round.
      choosers.push_back(order.CurrentPlayer(4));
      engine::LogCapture log;
      const bool over = PlayContract(kRound[contract], {1, 2, 3, 4});
      EXPECT_FALSE(order.IsFirstGame());
      const bool lastOfRound = contract == 4;
      const bool lastOfGame = lastOfRound && round == 3;
      EXPECT_EQ(over, lastOfGame);
      EXPECT_EQ(order.IsEnd(4), lastOfGame);
      EXPECT_EQ(log.Contains("TolbaNew"), lastOfRound && !lastOfGame);
      EXPECT_EQ(log.Contains("OverAll GameEnd Maintain"), lastOfGame);
      if (lastOfRound && !lastOfGame) {
        EXPECT_EQ(GameConstatnts::PastKingdoms, std::vector<K>{K::None});
      }
    }
  }
  std::vector<int> expected;
  for (int seat : {2, 3, 0, 1}) expected.insert(expected.end(), 5, seat);
  EXPECT_EQ(choosers, expected);

  engine::LogCapture log;
  EXPECT_FALSE(order.AddKingdomToGameOrder(K::Queens, 4));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].type, engine::LogType::Error);
  EXPECT_EQ(log.Lines()[0].text, "GameEnd");
}

TEST_F(GameOrderTest, RepeatedOrNoneChoiceIsRefusedAndNotRecorded) {
  order.Initialize(0);
  EXPECT_TRUE(order.AddKingdomToGameOrder(K::Queens, 4));
  for (K refused : {K::Queens, K::None}) {
    engine::LogCapture log;
    EXPECT_FALSE(order.AddKingdomToGameOrder(refused, 4));
    EXPECT_EQ(log.Count("Same KingdomType Again or none"), 1);
  }
  EXPECT_EQ(GameConstatnts::PastKingdoms, (std::vector<K>{K::None, K::Queens}));
  EXPECT_EQ(order.Rounds().back().KingdomsOrdered(), std::vector<K>{K::Queens});
}

TEST_F(GameOrderTest, FirstChoiceOfAGameClearsThePreviousGamesContracts) {
  GameConstatnts::PastKingdoms = {K::None, K::Queens, K::Trix};
  EXPECT_TRUE(order.AddKingdomToGameOrder(K::Trix, 4));
  EXPECT_EQ(GameConstatnts::PastKingdoms, (std::vector<K>{K::None, K::Trix}));
}

TEST_F(GameOrderTest, ResultsShowTheCurrentRoundFirstInChoiceOrderUpToTwenty) {
  order.Initialize(1);
  EXPECT_TRUE(order.GetMatchResult().empty());
  int next = 0;
  auto scores = [&] {
    std::vector<int> four = {next, next + 1, next + 2, next + 3};
    next += 4;
    return four;
  };
  for (K type : kRound) PlayContract(type, scores()); // round 1: numbers 0..19
  PlayContract(K::Trix, scores());                    // round 2: 20..23
  PlayContract(K::Latches, scores());                 // 24..27

  std::vector<int> expected = {20, 21, 22, 23, 24, 25, 26, 27};
  for (int n = 0; n < 12; ++n) expected.push_back(n);
  EXPECT_EQ(order.GetMatchResult(), expected);

  // A later result for the same contract replaces it; a chosen contract without a result adds nothing.
  order.AddMatchResult({-1, -2, -3, -4}, K::Trix);
  order.AddMatchResult({9, 9, 9, 9}, K::None);
  EXPECT_TRUE(order.AddKingdomToGameOrder(K::Queens, 4));
  expected[0] = -1, expected[1] = -2, expected[2] = -3, expected[3] = -4;
  EXPECT_EQ(order.GetMatchResult(), expected);
}

TEST_F(GameOrderTest, ChooserBeforeAnyRoundIsTheFirstPlayer) {
  EXPECT_EQ(order.CurrentPlayer(4), -1); // not recorded yet
  order.Initialize(3);
  EXPECT_EQ(order.CurrentPlayer(4), 3);
  EXPECT_FALSE(order.Maintain(4)); // nothing to maintain without a round
  EXPECT_TRUE(order.IsFirstGame());
}

} // namespace
} // namespace trix
