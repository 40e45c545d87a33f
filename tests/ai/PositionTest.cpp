// The search's open-hand rules against the rules engine itself: whole contracts on real
// deals, every card checked for what may be played, what the built-in player picks, the
// trick scores and the end of the contract.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ai/Position.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "rules/CardManager.h"
#include "rules/TrixLogic.h"

namespace trix::ai {
namespace {

Mask MaskOf(const std::vector<CardData*>& cards) {
  Mask mask = 0;
  for (const CardData* card : cards) mask |= Bit(card->CardNumber);
  return mask;
}

class PositionTest : public ::testing::TestWithParam<KingdomType> {
 protected:
  void SetUp() override {
    engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  }
  void TearDown() override { engine::Debug::SetSink({}); }
};

TEST_P(PositionTest, WholeContractsAgreeWithTheRulesEngine) {
  const KingdomType kingdom = GetParam();
  engine::Random::InitState(11);
  Rng unused(1);
  for (int seed = 0; seed < 60; ++seed) {
    CardManager deck;
    deck.Initialize(static_cast<std::int16_t>(seed * 523));
    TrixLogic logic(deck);
    logic.KingdomType = kingdom;
    Position p;
    p.kingdom = kingdom;
    for (int s = 0; s < 4; ++s) {
      for (CardData* card : deck.GetPlayerCards(s)) p.hand[static_cast<std::size_t>(s)] |= Bit(card->CardNumber);
      p.dealt[static_cast<std::size_t>(s)] = p.hand[static_cast<std::size_t>(s)];
    }
    // Every other deal doubles the penalty cards, as a table of computers would.
    if (seed % 2 == 0 && (kingdom == KingdomType::King_Of_Hearts || kingdom == KingdomType::Queens)) {
      for (CardData& card : deck.Cards()) {
        if (logic.IsVIPCard(&card)) {
          card.IsDoubled = true;
          p.doubled |= Bit(card.CardNumber);
        }
      }
    }
    const int first = seed % 4;
    p.turn = p.leader = first;
    std::vector<CardData*> played; // most recent first
    std::vector<int> finished;
    std::array<int, 4> scores{};
    int trickCards = 0;
    int turn = first;
    bool over = false;
    for (int step = 0; step < 400 && !over; ++step) {
      ASSERT_EQ(p.turn, turn) << "seed " << seed << " step " << step;
      const std::array<CardData*, 13> mine = deck.GetPlayerCards(turn);
      std::vector<CardData*> ground(played.begin(),
                                    played.begin() + (kingdom == KingdomType::Trix ? played.size() : trickCards));
      CardData* lead = ground.empty() ? nullptr : ground.back();
      EXPECT_EQ(p.Legal(), MaskOf(logic.GetHighLightedCards(ground, mine, lead))) << "seed " << seed;
      CardData* card = logic.GetAINextCard(ground, mine, lead);
      if (kingdom != KingdomType::Trix && ground.empty()) {
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(HeuristicLeads(p.hand[static_cast<std::size_t>(turn)]) & Bit(card->CardNumber));
      } else {
        EXPECT_EQ(HeuristicCard(p, unused), card ? card->CardNumber : kNoCard) << "seed " << seed << " step " << step;
      }
      p.Play(card ? card->CardNumber : kNoCard);
      if (card) {
        card->IsAvailable = false;
        played.insert(played.begin(), card);
        if (kingdom == KingdomType::Trix) {
          bool out = true;
          for (CardData* own : mine) out = out && !own->IsAvailable;
          if (out) finished.push_back(turn);
        } else if (++trickCards == 4) {
          trickCards = 0;
          std::vector<CardData*> trick(played.begin(), played.begin() + 4);
          const std::vector<CardAction> actions = logic.DoRoundLogic(trick, trick.back());
          for (const CardAction& action : actions) scores[static_cast<std::size_t>(action.LatcheIndex)] += action.Score;
          turn = actions.front().LatcheIndex - 1;
          EXPECT_EQ(p.score, scores) << "seed " << seed;
        }
        if ((kingdom != KingdomType::Trix && trickCards == 0) ||
            (kingdom == KingdomType::Trix && played.size() % 4 == 0)) {
          over = logic.IsShouldEndGame();
        }
      }
      turn = (turn + 1) & 3;
      if (!over) {
        EXPECT_FALSE(p.over) << "seed " << seed;
      }
    }
    ASSERT_TRUE(over);
    EXPECT_TRUE(p.over);
    if (kingdom == KingdomType::Trix) {
      for (const CardAction& action : logic.CalculateTrixScore(finished)) {
        scores[static_cast<std::size_t>(action.LatcheIndex)] += action.Score;
      }
    }
    EXPECT_EQ(p.score, scores) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryContract, PositionTest,
                         ::testing::Values(KingdomType::King_Of_Hearts, KingdomType::Queens, KingdomType::Latches,
                                           KingdomType::Trix, KingdomType::Diamond),
                         [](const auto& info) { return ToString(info.param); });

TEST(CardsTest, AdjacentStaysInsideASuit) {
  // The ace of spades (12) and the 2 of hearts (13) are neighbours as numbers only.
  EXPECT_EQ(Adjacent(Bit(12)), Bit(11));
  EXPECT_EQ(Adjacent(Bit(13)), Bit(14));
  EXPECT_EQ(Adjacent(Bit(22)), Bit(21) | Bit(23));
}

TEST(CardsTest, HeuristicLeadsAreTheFourLowestByRankThenSuit) {
  // S2, H2, D3, T5 and higher cards: exactly the first four; with three cards, those three.
  const Mask hand = Bit(0) | Bit(13) | Bit(27) | Bit(42) | Bit(43) | Bit(12);
  EXPECT_EQ(HeuristicLeads(hand), Bit(0) | Bit(13) | Bit(27) | Bit(42));
  EXPECT_EQ(HeuristicLeads(Bit(5) | Bit(30) | Bit(51)), Bit(5) | Bit(30) | Bit(51));
}

TEST(CardsTest, DistinctCardsKeepOneOfEachRunThatPlaysAlike) {
  // Rank indices: 0 is the 2, 9 the jack, 10 the queen. Seat 0 to play in Latches.
  struct Case {
    const char* what;
    Mask hand;
    Mask finished;          // cards of finished tricks
    std::vector<int> trick; // the trick in progress, led by seat 1
    Mask want;
  };
  const Case cases[] = {
      {"neighbours play alike", Bit(2) | Bit(3) | Bit(7), 0, {}, Bit(2) | Bit(7)},
      {"a finished trick's card between joins them", Bit(2) | Bit(4), Bit(3), {}, Bit(2)},
      {"a card of this trick between parts them", Bit(2) | Bit(4), 0, {3}, Bit(2) | Bit(4)},
      {"an unseen card between parts them", Bit(2) | Bit(5), Bit(3), {}, Bit(2) | Bit(5)},
      {"queens and above are each their own", Bit(9) | Bit(10) | Bit(11), 0, {}, Bit(9) | Bit(10) | Bit(11)},
      {"other suits stay apart", Bit(12) | Bit(13), 0, {}, Bit(12) | Bit(13)},
  };
  for (const Case& c : cases) {
    Position p;
    p.kingdom = KingdomType::Latches;
    p.hand[0] = c.hand;
    p.played = c.finished;
    p.leader = 1;
    p.turn = 1;
    for (const int card : c.trick) {
      p.hand[static_cast<std::size_t>(p.turn)] |= Bit(card);
      p.Play(card);
    }
    for (int s = 1; s < 4 && p.turn != 0; ++s) {
      const Mask other = Bit(48 + s); // a club each, off the led suit
      p.hand[static_cast<std::size_t>(p.turn)] |= other;
      p.Play(Lowest(other));
    }
    ASSERT_EQ(p.turn, 0) << c.what;
    EXPECT_EQ(DistinctCards(p, p.Legal()), c.want) << c.what;
  }
  // The first searches took a card of the trick in progress for a played one.
  Position p;
  p.kingdom = KingdomType::Latches;
  p.hand = {Bit(2) | Bit(4), Bit(3), Bit(50), Bit(51)};
  p.turn = p.leader = 1;
  p.Play(3);
  p.Play(50);
  p.Play(51);
  EXPECT_EQ(DistinctCards(p, p.Legal(), false), Bit(2));
}

} // namespace
} // namespace trix::ai
