// The computer player: the heuristics of following in each contract, the random lead among
// the lowest ranks, and Trix plays and passes.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "rules/CardManager.h"
#include "rules/TrixLogic.h"
#include "tests/rules/CardFixture.h"

namespace trix {
namespace {

using testing::CardPool;
using K = KingdomType;

// The tests write hands and tricks as card texts, set the contract on the logic, ask it for the
// computer's next card and compare the answer with the expected text. Most also compare the
// captured log, because different rules can pick the same card and only the log tells which one
// ran. LogOf flattens that log, marking errors with E and every other type with L. Cards come from
// the pool and not from the deck, which is there only because the logic is built on one.
std::vector<std::string> LogOf(const engine::LogCapture& log) {
  std::vector<std::string> lines;
  for (const auto& line : log.Lines()) lines.push_back((line.type == engine::LogType::Error ? "E " : "L ") + line.text);
  return lines;
}

class ComputerPlayerTest : public ::testing::Test {
 protected:
  // Reseeded before each test, so the random leads do not depend on which tests ran earlier.
  void SetUp() override { engine::Random::InitState(5); }
  // Must stay above logic, which takes it in its initialiser; members are built in declaration
  // order.
  CardManager deck;
  TrixLogic logic{deck};
  CardPool pool;
};

struct FollowCase {
  const char* name;
  K contract;
  const char* hand;    // seat 2
  // Each text here and in doubled must name a card of the hand: Find gives null for any other, and
  // the result is dereferenced unchecked.
  const char* played;  // of the hand, earlier in the contract
  const char* doubled; // of the hand
  const char* trick;   // most recent first; the last is the lead
  const char* card;
  // Empty for the queen rules that choose a card without logging anything more.
  std::vector<std::string> log; // after the "PlayerIndex: 2" line
};

TEST_F(ComputerPlayerTest, FollowingTakesTheFirstHeuristicThatApplies) {
  // Hand sorts by card number, so suits run S, H, D, T and "first" means first in that order. In
  // the second case S4 H3 H2 D14 becomes S4 H2 H3 D14; with S4 played and no T to follow, H2 is
  // the first card left. In the Queens case with S3 already played, the seat is out of spades, but
  // the played S3 still shows it was dealt one, so the queen is not shed and the default rule
  // gives H2.
  const FollowCase cases[] = {
      {"lowest of the led suit", K::Latches, "S4 S9 H2 D14", "", "", "S7", "S4", {"L nearestCardToFirstDealer"}},
      {"void: first available in suit order",
       K::Latches,
       "S4 H3 H2 D14",
       "S4",
       "",
       "T7",
       "H2",
       {"L else nearestCardToFirstDealer"}},
      {"diamond contract: default rule",
       K::Diamond,
       "D4 D9 H2",
       "",
       "",
       "D14 D7",
       "D4",
       {"L nearestCardToFirstDealer"}},
      {"Q: never dealt the led suit, sheds a queen", K::Queens, "H12 H2 D5 T12", "", "", "S7", "H12", {}},
      {"Q: a played card of the led suit still counts as dealt",
       K::Queens,
       "S3 H12 H2 D5",
       "S3",
       "",
       "S7",
       "H2",
       {"L else nearestCardToFirstDealer"}},
      {"Q: doubled queen under a played king", K::Queens, "D3 D12 S2", "", "D12", "D13 D7", "D12", {}},
      {"Q: first card of a suit with a king or ace in the trick", K::Queens, "S2 D3 D12", "", "", "D14 D7", "D3", {}},
      {"Q: an ace of another suit in the trick: still follows the led suit",
       K::Queens,
       "S3 H5 H12",
       "",
       "",
       "H14 S7",
       "S3",
       {"L nearestCardToFirstDealer"}},
      {"Q: a doubled queen of that suit may not be played either",
       K::Queens,
       "S3 H5 H12",
       "",
       "H12",
       "H14 S7",
       "S3",
       {"L nearestCardToFirstDealer"}},
      {"Q: out of the led suit now: that suit's doubled queen",
       K::Queens,
       "S3 H5 H12",
       "S3",
       "H12",
       "H14 S7",
       "H12",
       {}},
      {"Q: the strong suits' first doubled card is off suit: default, not the next candidate",
       K::Queens,
       "S12 D3 D9",
       "",
       "S12",
       "S14 D13 D7",
       "D3",
       {"L nearestCardToFirstDealer"}},
      {"Q: no king or ace in the trick: default",
       K::Queens,
       "D3 D12 S2",
       "",
       "",
       "D10 D7",
       "D3",
       {"L nearestCardToFirstDealer"}},
      {"Q: no queen: default", K::Queens, "D3 D11 S2", "", "", "D13 D7", "D3", {"L nearestCardToFirstDealer"}},
      {"KH: void in the led suit, discards the King",
       K::King_Of_Hearts,
       "S3 H13 D5",
       "",
       "",
       "T7",
       "H13",
       {"L KingOfHearts start", "L kingOfHearts != null && kingOfHearts.IsAvailable",
        "L kingOfHearts is not the same type as the first dealer and it is played"}},
      {"KH: ace of hearts in the trick, plays the King",
       K::King_Of_Hearts,
       "H5 H13 D5",
       "",
       "",
       "H14 H7",
       "H13",
       {"L KingOfHearts start", "L kingOfHearts != null && kingOfHearts.IsAvailable",
        "L FoundAceOfHearts, return the king"}},
      {"KH: holds the ace too, spade lead: follows spades",
       K::King_Of_Hearts,
       "S3 S9 H13 H14",
       "",
       "",
       "S7",
       "S3",
       {"L KingOfHearts start", "L kingOfHearts != null && kingOfHearts.IsAvailable", "L nearestCardToFirstDealer"}},
      {"KH: holds the ace too, heart lead: the ace",
       K::King_Of_Hearts,
       "S3 H5 H13 H14",
       "",
       "",
       "H7",
       "H14",
       {"L KingOfHearts start", "L kingOfHearts != null && kingOfHearts.IsAvailable",
        "L FoundAceOfHearts in my cards, return the ace"}},
      {"KH: ace of hearts elsewhere, spade lead: follows spades, keeps the King",
       K::King_Of_Hearts,
       "S3 H13",
       "",
       "",
       "H14 S7",
       "S3",
       {"L KingOfHearts start", "L kingOfHearts != null && kingOfHearts.IsAvailable", "L nearestCardToFirstDealer"}},
      {"KH: heart lead without the ace: default",
       K::King_Of_Hearts,
       "H5 H13 D5",
       "",
       "",
       "H7",
       "H5",
       {"L KingOfHearts start", "L kingOfHearts != null && kingOfHearts.IsAvailable", "L nearestCardToFirstDealer"}},
      {"KH: King already played: default",
       K::King_Of_Hearts,
       "H5 H13 D5",
       "H13",
       "",
       "T7",
       "H5",
       {"L KingOfHearts start", "L else nearestCardToFirstDealer"}},
      {"KH: no King: default",
       K::King_Of_Hearts,
       "H5 D5",
       "",
       "",
       "D7",
       "D5",
       {"L KingOfHearts start", "L nearestCardToFirstDealer"}},
      {"nothing left", K::Latches, "S4", "S4", "", "S7", "null", {"L else nearestCardToFirstDealer"}},
  };
  for (const FollowCase& c : cases) {
    SCOPED_TRACE(c.name);
    logic.KingdomType = c.contract;
    auto hand = pool.Hand(c.hand, 2);
    testing::Play(hand, c.played);
    std::istringstream doubled{std::string(c.doubled)};
    for (std::string text; doubled >> text;) testing::Find(hand, text)->IsDoubled = true;
    // The lead is taken from the back, so no case may have an empty trick.
    auto trick = pool.Cards(c.trick, 1);
    // Opened after the setup and anew for each case, so it holds only what this one choice logs.
    engine::LogCapture log;
    CardData* card = logic.GetAINextCard(trick, hand, trick.back());
    EXPECT_EQ(card ? card->ToString() : "null", c.card);
    if (card) {
      // The same object is required, not just the same face: the caller must get a card of this
      // hand.
      EXPECT_EQ(testing::Find(hand, c.card), card);
    }
    std::vector<std::string> expected = {"E PlayerIndex: 2"};
    expected.insert(expected.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(LogOf(log), expected);
  }
}

TEST_F(ComputerPlayerTest, LeadIsDrawnAmongTheFourLowestRanks) {
  struct Case {
    const char* hand;
    const char* played;
    std::set<std::string> allowed;
  };
  // In the first hand the ranks in order are 2, 2, 3, 5, 6 and up, so T6 just misses the four. The
  // last hand sorts to S2 S3 H3 D3 T3, where the tie among the threes leaves out T3.
  const Case cases[] = {
      {"S2 H2 D3 T5 S9 H10 D14 T6", "", {"S2", "H2", "D3", "T5"}},
      {"S2 H2 D3 T5 S9", "S2 T5", {"H2", "D3", "S9"}}, // three cards left: those three
      {"S3 H3 D3 T3 S14", "", {"S3", "H3", "D3", "T3"}},
      {"T3 D3 H3 S3 S2", "", {"S2", "S3", "H3", "D3"}}, // equal ranks keep hand order
  };
  // Trix is absent because there an opening seat needs a jack or passes, as the last test shows.
  for (K contract : {K::King_Of_Hearts, K::Queens, K::Latches, K::Diamond}) {
    logic.KingdomType = contract;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << ToString(contract) << " " << c.hand);
      auto hand = pool.Hand(c.hand, 3);
      testing::Play(hand, c.played);
      std::set<std::string> drawn;
      // With an even draw among four cards, the chance that a given one never shows up in 100
      // tries is 0.75^100, about 3 in 10^13.
      for (int draw = 0; draw < 100; ++draw) {
        engine::LogCapture log;
        drawn.insert(logic.GetAINextCard({}, hand, nullptr)->ToString());
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        ASSERT_EQ(LogOf(log), (std::vector<std::string>{"E PlayerIndex: 3", "L Ground Cards are none"}));
      }
      // Equality checks both directions: no card outside the set was drawn, and every card in it
      // was.
      EXPECT_EQ(drawn, c.allowed);
    }
  }
}

TEST_F(ComputerPlayerTest, LeadWithoutCardsLogsDefaultAndReturnsNull) {
  logic.KingdomType = K::Latches;
  auto hand = pool.Hand("S2 H2", 1);
  // The hand still holds its two cards, but neither is available, so the choice finds no candidate
  // and adds the Default line.
  testing::Play(hand, "S2 H2");
  engine::LogCapture log;
  EXPECT_EQ(logic.GetAINextCard({}, hand, nullptr), nullptr);
  EXPECT_EQ(LogOf(log), (std::vector<std::string>{"E PlayerIndex: 1", "L Ground Cards are none", "L Default"}));
}

// Whether the seat leads is read from the trick; a lead argument that disagrees with it is not trusted.
TEST_F(ComputerPlayerTest, LeadingOrFollowingIsDecidedByTheTrick) {
  struct Case {
    const char* name;
    const char* trick;            // most recent first
    const char* leadArg;          // the lead passed in; "" for null
    const char* card;             // "" when drawn at random
    std::vector<std::string> log; // after the "PlayerIndex: 2" line
  };
  // In the second case following the newest card, H5, would give H2, so S4 proves that the oldest,
  // S7, counts. In the third both readings give S4, and only the "else" in the log shows that the
  // seat was taken as void in T.
  const Case cases[] = {
      {"empty trick with a stale lead: leads", "", "D7", "", {"L Ground Cards are none"}},
      {"cards in the trick, no lead given: follows the oldest", "H5 S7", "", "S4", {"L nearestCardToFirstDealer"}},
      {"void in the oldest card's suit", "S5 T7", "", "S4", {"L else nearestCardToFirstDealer"}},
  };
  logic.KingdomType = K::Latches;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hand = pool.Hand("S4 S9 H2 D14", 2);
    auto trick = pool.Cards(c.trick, 1);
    // Card reads the first character of its text, so an empty string must become null before it
    // gets there.
    CardData* lead = *c.leadArg ? pool.Card(c.leadArg, 1) : nullptr;
    engine::LogCapture log;
    CardData* card = logic.GetAINextCard(trick, hand, lead);
    ASSERT_NE(card, nullptr);
    // The leading case draws among all four cards of the hand, so only its log is fixed.
    if (*c.card) {
      EXPECT_EQ(card->ToString(), c.card);
    }
    std::vector<std::string> expected = {"E PlayerIndex: 2"};
    expected.insert(expected.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(LogOf(log), expected);
  }
}

TEST_F(ComputerPlayerTest, TrixPlaysTheFirstPlayableCardOrPasses) {
  logic.KingdomType = K::Trix;
  struct Case {
    // Everything on the table so far, not a single trick.
    const char* laid;
    const char* hand;
    const char* card;
  };
  // In the third case H9 and H13 both fit next to the laid row, and H9 wins by coming first in the
  // sorted hand. In the fourth H10 fits under H11 and sorts before D11, yet the jack goes first,
  // so jacks are looked for before fitting cards.
  const Case cases[] = {
      {"", "S2 H10 D7 T13", "null"},        // first play without a jack: pass
      {"", "S2 H11 D7 T11", "H11"},         // the jack of the lowest suit
      {"H10 H11 H12", "H9 H13 S2", "H9"},   // below the row before above it
      {"H11", "H10 D11", "D11"},            // a jack is laid before a fitting card
      {"S11 S12 S13 S14", "H2 D5", "null"}, // no fit across suits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.laid << " / " << c.hand);
    auto laid = pool.Cards(c.laid, 0);
    auto hand = pool.Hand(c.hand, 1);
    engine::LogCapture log;
    // back() on an empty vector is undefined, so an untouched table passes null.
    CardData* card = logic.GetAINextCard(laid, hand, laid.empty() ? nullptr : laid.back());
    EXPECT_EQ(card ? card->ToString() : "null", c.card);
    // Trix choices, passes included, log nothing beyond the seat.
    EXPECT_EQ(LogOf(log), std::vector<std::string>{"E PlayerIndex: 1"});
  }
}

} // namespace
} // namespace trix
