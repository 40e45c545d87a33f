// The contract rules: playable cards, trick winners and scores, the Trix layout and finishing
// order, the end of a contract, doubling, and the computer's choice of contract.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "rules/CardManager.h"
#include "rules/PlayRefusal.h"
#include "rules/TrixLogic.h"
#include "tests/rules/CardFixture.h"

namespace trix {
namespace {

using testing::CardPool;
using testing::Texts;
using K = KingdomType;

// Checks the contract rules by running tables of cases against one rules object and comparing its
// answers with short card texts such as "S7" or "H13". Most tests set the contract on logic, build
// cards from the pool, mark some played or doubled, then ask for the playable cards, the trick
// result or the contract choice. The end-of-contract test marks cards in the deck instead, since
// that question takes no cards as arguments. The deck must stay declared before logic, because
// members are constructed in declaration order and logic is built from it.
class TrixLogicTest : public ::testing::Test {
 protected:
  CardManager deck;
  TrixLogic logic{deck};
  CardPool pool;
};

TEST_F(TrixLogicTest, TrickContractsFollowSuitWhenPossibleAndAllowAnythingOtherwise) {
  // The expected cards keep the order of the hand, so a change that returned the right cards in
  // another order would fail here too.
  struct Case {
    const char* name;
    const char* hand;
    const char* played; // cards of the hand already played
    const char* lead;   // empty: the seat leads
    const char* offered;
  };
  const Case cases[] = {
      {"follows the led suit", "S4 S9 H2 H13 D5", "", "S7", "S4 S9"},
      {"void: anything available", "H2 H13 D5 T9", "D5", "S7", "H2 H13 T9"},
      {"played cards of the suit do not count", "S4 H2 D5", "S4", "S7", "H2 D5"},
      {"leading: every card, hearts included", "S4 H2 H13", "", "", "S4 H2 H13"},
      {"nothing left", "S4 H2", "S4 H2", "S7", ""},
  };
  // The four trick contracts share one table because the contract must make no difference to what
  // may be played; Trix has its own layout rules and its own test.
  for (K contract : {K::King_Of_Hearts, K::Queens, K::Latches, K::Diamond}) {
    logic.KingdomType = contract;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << ToString(contract) << ": " << c.name);
      auto hand = pool.Hand(c.hand);
      testing::Play(hand, c.played);
      // A seat that leads has no lead card, so it passes a null lead together with an empty trick.
      // The lead belongs to seat 1 and is not part of the hand under test.
      CardData* lead = *c.lead ? pool.Card(c.lead, 1) : nullptr;
      std::vector<CardData*> trick;
      if (lead) trick.push_back(lead);
      EXPECT_EQ(Texts(logic.GetHighLightedCards(trick, hand, lead)), c.offered);
    }
  }
}

// A row grows outward from its jack, one rank at a time at either end. With H10 H11 H12 laid, H9
// and H13 fit, while H8 and H14 must wait for their neighbours. An available jack overrides this:
// holding S11 and D11 with H11 laid, the seat may not play H10 or H12.
TEST_F(TrixLogicTest, TrixOffersJacksFirstThenTheEndsOfEachRow) {
  struct Case {
    const char* name;
    const char* laid;
    const char* hand;
    const char* played;
    const char* offered;
  };
  const Case cases[] = {
      {"first play: the jacks", "", "S2 H11 D7 T11", "", "H11 T11"},
      {"first play without a jack: pass", "", "S2 H10 D7", "", ""},
      {"a jack in hand must be laid even if others fit", "H11", "H10 H12 S11 D11", "", "S11 D11"},
      {"10, jack and queen laid: the 9 and the king", "H10 H11 H12", "H9 H13 H8 H14 S5", "", "H9 H13"},
      {"rows never join across suits", "S11 S12 S13 S14", "H2 D10", "", ""},
      {"both ends of two rows", "S11 D11 D10", "S10 S12 D9 D12 D13", "", "S10 S12 D9 D12"},
      {"laid everything: nothing", "H11 H12", "H13 S11", "H13 S11", ""},
  };
  logic.KingdomType = K::Trix;
  engine::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto laid = pool.Cards(c.laid, 1);
    auto hand = pool.Hand(c.hand);
    testing::Play(hand, c.played);
    const auto offered = logic.GetHighLightedCards(laid, hand, laid.empty() ? nullptr : laid.back());
    EXPECT_EQ(Texts(offered), c.offered);
    // Callers mark the returned card as played, so the list must point into the hand; an equal
    // copy would leave the hand unchanged.
    for (CardData* card : offered) EXPECT_EQ(testing::Find(hand, card->ToString()), card); // the hand's own objects
    // The computer takes the first of the same cards, or passes.
    EXPECT_EQ(logic.GetAINextCard(laid, hand, laid.empty() ? nullptr : laid.back()),
              offered.empty() ? nullptr : offered.front());
  }
}

// One trick: texts with seats, most recent first; the lead is the last.
struct TrickCase {
  const char* name;
  K contract;
  // Seats are written out because the actions name seats, not cards: each pair is the card's text
  // and the seat that played it.
  std::vector<std::pair<const char*, int>> trick;
  // Cards of the trick to mark as doubled before scoring.
  std::vector<const char*> doubled;
  // The expected actions in order: the trick winner's score first, then any bonus for another
  // seat. A trick that costs nothing still yields one action with 0, which names the winner.
  std::vector<CardAction> actions;
};

// Doubling raises the winner's penalty but not the bonus: a doubled King under the ace costs 150
// and still pays 75. For two queens, one doubled, the winner loses 25 + 50 = 75 and each queen's
// player gets 25. A penalty card that wins its own trick pays the bonus to the leader. If the
// leader wins with it, there is a single action: -75 for the doubled King, -50 for the doubled
// queen.
TEST_F(TrixLogicTest, TrickScoresEveryRow) {
  const TrickCase cases[] = {
      {"KH: no King", K::King_Of_Hearts, {{"H14", 3}, {"H5", 2}, {"S2", 1}, {"H9", 0}}, {}, {{3, 0}}},
      {"KH: King under the ace",
       K::King_Of_Hearts,
       {{"H2", 3}, {"H14", 2}, {"H13", 1}, {"H5", 0}},
       {},
       {{2, -75}, {1, 75}}},
      {"KH: doubled King under the ace",
       K::King_Of_Hearts,
       {{"H2", 3}, {"H14", 2}, {"H13", 1}, {"H5", 0}},
       {"H13"},
       {{2, -150}, {1, 75}}},
      {"KH: King discarded on a spade trick",
       K::King_Of_Hearts,
       {{"S3", 3}, {"H13", 2}, {"S12", 1}, {"S5", 0}},
       {},
       {{1, -75}, {2, 75}}},
      {"KH: King wins, not led: the leader gets the bonus",
       K::King_Of_Hearts,
       {{"H2", 3}, {"H13", 2}, {"S12", 1}, {"H5", 0}},
       {"H13"},
       {{2, -150}, {0, 75}}},
      {"KH: King led and kept, doubled",
       K::King_Of_Hearts,
       {{"H2", 3}, {"H3", 2}, {"S12", 1}, {"H13", 0}},
       {"H13"},
       {{0, -75}}},
      {"Q: ace wins two queens, one doubled",
       K::Queens,
       {{"S12", 3}, {"S14", 2}, {"H12", 1}, {"S5", 0}},
       {"H12"},
       {{2, -75}, {3, 25}, {1, 25}}},
      {"Q: queen wins, not led", K::Queens, {{"D3", 3}, {"S2", 2}, {"S12", 1}, {"S5", 0}}, {}, {{1, -25}, {0, 25}}},
      {"Q: doubled queen led and kept", K::Queens, {{"S3", 3}, {"H2", 2}, {"S2", 1}, {"S12", 0}}, {"S12"}, {{0, -50}}},
      {"Q: no queen", K::Queens, {{"S3", 3}, {"H2", 2}, {"S2", 1}, {"S11", 0}}, {}, {{0, 0}}},
      {"L: every trick", K::Latches, {{"D3", 3}, {"D14", 2}, {"S14", 1}, {"D5", 0}}, {}, {{2, -15}}},
      {"D: each diamond", K::Diamond, {{"D3", 3}, {"T14", 2}, {"D13", 1}, {"D5", 0}}, {}, {{1, -30}}},
      {"D: an off-suit ace never wins", K::Diamond, {{"D14", 3}, {"S14", 2}, {"S13", 1}, {"S5", 0}}, {}, {{2, -10}}},
      {"T: tricks do not score", K::Trix, {{"D3", 3}, {"D14", 2}, {"S14", 1}, {"D5", 0}}, {}, {{2, 0}}},
  };
  for (const TrickCase& c : cases) {
    SCOPED_TRACE(c.name);
    logic.KingdomType = c.contract;
    std::vector<CardData*> trick;
    for (auto [text, seat] : c.trick) trick.push_back(pool.Card(text, seat));
    // Marks must be set before the trick is scored. Later rows use the same texts undoubled, so
    // they rely on the pool handing out cards that carry no mark from an earlier row.
    for (const char* text : c.doubled) testing::Find(trick, text)->IsDoubled = true;
    EXPECT_EQ(logic.DoRoundLogic(trick, trick.back()), c.actions);
  }
}

// The lead is H5, so H13 wins although S14 ranks higher. In the second trick no card matches the
// suit of D2, and the lead itself is returned even though it is not in the list. Without a lead
// there is no winner and no action.
TEST_F(TrixLogicTest, TrickWinnerIsTheHighestOfTheLedSuitOrTheLeadItself) {
  auto trick = pool.Cards("S14 H13 D2 H5");
  EXPECT_EQ(logic.GetHighestPlayedCard(trick, trick[3]), trick[1]);
  auto alone = pool.Cards("S14 H13");
  CardData* lead = pool.Card("D2");
  EXPECT_EQ(logic.GetHighestPlayedCard(alone, lead), lead);
  EXPECT_EQ(logic.GetHighestPlayedCard(alone, nullptr), nullptr);
  EXPECT_TRUE(logic.DoRoundLogic(alone, nullptr).empty());
}

// The list holds seats in the order they finished, and each place is worth 50 less than the one
// before, from 200 down to 50.
TEST_F(TrixLogicTest, TrixFinishingOrderScores) {
  const std::vector<int> order = {2, 0, 3, 1};
  EXPECT_EQ(logic.CalculateTrixScore(order), (std::vector<CardAction>{{2, 200}, {0, 150}, {3, 100}, {1, 50}}));
}

TEST_F(TrixLogicTest, ContractEndsWhenItsLastPenaltyCardIsPlayed) {
  struct Case {
    K contract;
    // A card number is suit * 13 + rank - 2. For example 24 is suit 1, rank 13, the King of
    // Hearts, and the queens are 10, 23, 36 and 49.
    std::vector<int> allButLast; // CardNumbers played first: the contract is not over yet
    int last;                    // then this one ends it
  };
  std::vector<int> all51;
  for (int n = 0; n < 51; ++n) all51.push_back(n);
  std::vector<int> allButLastDiamond = {0, 1, 25, 51}; // other suits never matter
  // Diamonds are numbers 26 to 38, so this adds twelve of them and leaves 38, the ace, to end the
  // contract.
  for (int n = 26; n < 38; ++n) allButLastDiamond.push_back(n);
  const Case cases[] = {
      {K::King_Of_Hearts, {0, 23, 25, 10}, 24},
      {K::Queens, {10, 23, 36}, 49},
      {K::Latches, all51, 51},
      {K::Trix, all51, 51},
      {K::Diamond, allButLastDiamond, 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.contract));
    // Dealing again makes the cards marked in the previous case available, which the first
    // expectation below depends on. Cards are looked up by suit and rank, so who holds them does
    // not matter.
    deck.Initialize(3);
    logic.KingdomType = c.contract;
    EXPECT_FALSE(logic.IsShouldEndGame());
    for (int n : c.allButLast) deck.GetCard(static_cast<CardType>(n / 13), n % 13 + 2)->IsAvailable = false;
    EXPECT_FALSE(logic.IsShouldEndGame());
    deck.GetCard(static_cast<CardType>(c.last / 13), c.last % 13 + 2)->IsAvailable = false;
    EXPECT_TRUE(logic.IsShouldEndGame());
  }
  // With no contract set the answer is false, even though the thirteen diamonds from the last case
  // are still marked as played.
  logic.KingdomType = K::None;
  EXPECT_FALSE(logic.IsShouldEndGame()); // every card is played now
}

TEST_F(TrixLogicTest, DoublingAndPenaltyCardsPerContract) {
  auto withKingAndQueens = pool.Hand("H13 S12 T12 D5");
  auto plain = pool.Hand("S2 H14 D5");
  struct Case {
    K contract;
    bool canDoubleRich, canDoublePlain;
    // Three results are kept apart: no value when the contract has no doubling, an empty list for
    // Queens without a queen, and "null" for King of Hearts without the King.
    std::optional<std::string> richDoubles, plainDoubles;
    // Being a penalty card does not make a card doublable: D5 counts in Diamond, yet that contract
    // allows no doubling.
    const char* vip; // the rich hand's penalty cards
  };
  const Case cases[] = {
      {K::King_Of_Hearts, true, false, "H13", "null", "H13"},
      {K::Queens, true, false, "S12 T12", "", "S12 T12"},
      {K::Latches, false, false, std::nullopt, std::nullopt, ""},
      {K::Trix, false, false, std::nullopt, std::nullopt, ""},
      {K::Diamond, false, false, std::nullopt, std::nullopt, "D5"},
      {K::None, false, false, std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.contract));
    logic.KingdomType = c.contract;
    EXPECT_EQ(logic.CanDouble(withKingAndQueens), c.canDoubleRich);
    EXPECT_EQ(logic.CanDouble(plain), c.canDoublePlain);
    // Keeps a missing list distinct from an empty one, which would both read as empty text if they
    // were simply printed.
    auto asText = [](const std::optional<std::vector<CardData*>>& d) -> std::optional<std::string> {
      if (!d) return std::nullopt;
      return Texts(*d);
    };
    EXPECT_EQ(asText(logic.GetPossibleDoubles(withKingAndQueens)), c.richDoubles);
    EXPECT_EQ(asText(logic.GetPossibleDoubles(plain)), c.plainDoubles);
    std::vector<CardData*> vip;
    for (CardData* card : withKingAndQueens) {
      if (logic.IsVIPCard(card)) vip.push_back(card);
    }
    EXPECT_EQ(Texts(vip), c.vip);
  }
}

// Seeds the random generator before each test, so that a choice reached by the random draw is the
// same on every run.
class DetermineKingdomsTest : public TrixLogicTest {
 protected:
  void SetUp() override { engine::Random::InitState(11); }
};

// Ranks sum to 91 (average exactly 7): no King of Hearts, no queen, no diamond.
constexpr const char* kAverageSeven = "S2 S3 S4 S5 S6 S7 S8 S9 S10 S11 S13 T2 T11";

// The rules are tried in order: average rank below 7, King of Hearts, a queen, five diamonds,
// average above 7, then a random draw. A rule whose contract is already past is skipped. Ranks
// summing to 90 over 13 cards average about 6.9 and give Latches, while 92 gives Trix. Only the
// rule that decides marks doubles, so a King of Hearts stays undoubled when Latches is chosen.
TEST_F(DetermineKingdomsTest, FirstMatchingRuleDecidesAndMarksTheComputersDoubles) {
  struct Case {
    const char* name;
    const char* hand;
    std::vector<K> past;
    K chosen;
    const char* doubled;
  };
  const Case cases[] = {
      {"average below 7: Latches", "S2 S3 S4 S5 S6 S7 S8 S9 S10 S11 S13 T2 T10", {K::None}, K::Latches, ""},
      {"King of Hearts, doubled",
       "S2 S3 S4 S5 S6 S7 S8 S9 S10 S11 H13 T2 T10",
       {K::None, K::Latches},
       K::King_Of_Hearts,
       "H13"},
      {"queens, all doubled",
       "S2 S3 S4 S5 S6 S7 S8 S9 S10 S12 H13 T2 T12",
       {K::None, K::Latches, K::King_Of_Hearts},
       K::Queens,
       "S12 T12"},
      {"five diamonds",
       "D2 D3 D4 D5 D6 S7 S8 S9 S10 S12 H13 T2 T12",
       {K::None, K::Latches, K::King_Of_Hearts, K::Queens},
       K::Diamond,
       ""},
      {"average above 7: Trix", "S2 S3 S4 S5 S6 S7 S8 S9 S10 S11 S13 T3 T11", {K::None}, K::Trix, ""},
      {"the only contract left, with four diamonds",
       "D2 D3 D4 D5 S7 S8 S9 S10 S11 S13 H2 T2 T11",
       {K::None, K::Latches, K::King_Of_Hearts, K::Queens, K::Trix},
       K::Diamond,
       ""},
      // Two rules fit and neither contract is played yet: the earlier rule decides.
      {"below 7 with the King of Hearts: Latches, nothing doubled",
       "S2 S3 S4 S5 S6 S7 S8 S9 S10 S11 H13 T2 T10",
       {K::None},
       K::Latches,
       ""},
      {"King of Hearts and a queen: King of Hearts, only the King doubled",
       "S2 S3 S4 S5 S6 S7 S8 S9 S12 H13 H14 D14 T14",
       {K::None},
       K::King_Of_Hearts,
       "H13"},
      {"a queen and five diamonds: Queens",
       "D2 D3 D4 D5 D6 S12 S13 S14 H10 H11 H14 T13 T14",
       {K::None},
       K::Queens,
       "S12"},
      {"five diamonds above 7: Diamond", "D2 D3 D4 D5 D6 S11 S13 S14 H11 H14 T11 T13 T14", {K::None}, K::Diamond, ""},
      {"every contract chosen",
       kAverageSeven,
       {K::None, K::Latches, K::King_Of_Hearts, K::Queens, K::Trix, K::Diamond},
       K::None,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hand = pool.Hand(c.hand);
    engine::LogCapture log;
    EXPECT_EQ(logic.DetermineKingdoms(hand, c.past), c.chosen);
    // The choice is stored in the rules object as well as returned, so later calls on it work
    // under the new contract.
    EXPECT_EQ(logic.KingdomType, c.chosen);
    // A fresh capture for each case lets this require exactly one line per decision, naming the
    // contract.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, ToString(c.chosen));
    std::vector<CardData*> doubled;
    for (CardData* card : hand) {
      if (card->IsDoubled) doubled.push_back(card);
    }
    EXPECT_EQ(Texts(doubled), c.doubled);
  }
}

// The hand sums to 91, an average of exactly 7, and fits no earlier rule, so each call reaches the
// draw. Comparing the whole set shows both that the four contracts left all turn up within 200
// draws and that neither Queens nor None does.
TEST_F(DetermineKingdomsTest, AverageOfExactlySevenFallsToTheRandomDrawAmongContractsLeft) {
  const std::vector<K> past = {K::None, K::Queens};
  engine::LogCapture log;
  std::set<K> seen;
  for (int draw = 0; draw < 200; ++draw) {
    auto hand = pool.Hand(kAverageSeven);
    seen.insert(logic.DetermineKingdoms(hand, past));
    for (CardData* card : hand) EXPECT_FALSE(card->IsDoubled);
  }
  EXPECT_EQ(seen, (std::set<K>{K::King_Of_Hearts, K::Latches, K::Trix, K::Diamond}));
}

} // namespace
} // namespace trix

namespace trix {
namespace {

// Parsing ignores case, treats underscores like spaces, tolerates extra spaces and accepts a
// prefix. The match starts at the beginning of the name, so "hearts" names nothing, and neither
// does text longer than the name, such as "Latchess".
TEST(KingdomNamesTest, PeopleReadAndWriteContractsByTheirNames) {
  EXPECT_EQ(DisplayName(KingdomType::King_Of_Hearts), "King of Hearts");
  EXPECT_EQ(DisplayName(KingdomType::Diamond), "Diamonds");
  struct Case {
    const char* text;
    KingdomType parsed;
  };
  const Case cases[] = {
      {"Diamonds", KingdomType::Diamond},
      {"diamond", KingdomType::Diamond},
      {"King of Hearts", KingdomType::King_Of_Hearts},
      {"king_of_hearts", KingdomType::King_Of_Hearts},
      {"  KING   of h", KingdomType::King_Of_Hearts},
      {"t", KingdomType::Trix},
      {"q", KingdomType::Queens},
      {"", KingdomType::None},
      {"hearts", KingdomType::None},
      {"Latchess", KingdomType::None},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseKingdomName(c.text), c.parsed) << c.text;
  // Among the contracts left a prefix that named two may name one.
  const std::array<KingdomType, 2> left{KingdomType::Latches, KingdomType::Diamond};
  // A full, correct name is still refused when its contract is not among those left.
  EXPECT_EQ(ParseKingdomName("trix", left), KingdomType::None);
  EXPECT_EQ(ParseKingdomName("l", left), KingdomType::Latches);
}

// When several rules refuse a card, one reason is reported: a played H5 gives Played although S3
// could follow suit, and S5 gives JackFirst although its row is also closed.
TEST(PlayRefusalTest, ACardThatMayNotBePlayedNamesTheRuleThatRefusesIt) {
  using R = PlayRefusal::Reason;
  struct Case {
    const char* name;
    KingdomType kingdom;
    const char* hand;
    const char* played; // of the hand
    const char* ground; // trick (most recent first) or the Trix layout
    const char* card;
    R reason;
    // The led suit for FollowSuit, otherwise the suit of the refused card. Rows that leave it out
    // expect Spades.
    CardType suit = CardType::Spades;
    // The ranks that would fit next at each end of the row, for NotNextInRow. With 10 to 12 laid
    // they are 9 and 13; once the ace is laid nothing fits above, and above is 0.
    int below = 0;
    int above = 0;
  };
  const Case cases[] = {
      {"holds the led suit", KingdomType::Queens, "S3 H5", "", "S7", "H5", R::FollowSuit, CardType::Spades},
      {"follows", KingdomType::Queens, "S3 H5", "", "S7", "S3", R::None},
      {"void in the led suit", KingdomType::Latches, "H5 D2", "", "S7", "H5", R::None},
      {"leads: anything", KingdomType::Diamond, "S3 H5", "", "", "H5", R::None},
      {"already played", KingdomType::Latches, "S3 H5", "H5", "S7", "H5", R::Played, CardType::Hearts},
      {"Trix: a jack first", KingdomType::Trix, "H11 S5", "", "D11", "S5", R::JackFirst, CardType::Spades},
      {"Trix: a row without its jack", KingdomType::Trix, "S5 H9", "", "D11", "S5", R::SuitNotOpen},
      {"Trix: a gap in the row", KingdomType::Trix, "H7 H2", "", "H10 H11 H12", "H7", R::NotNextInRow, CardType::Hearts,
       9, 13},
      {"Trix: the row reaches the ace", KingdomType::Trix, "H2", "", "H11 H12 H13 H14", "H2", R::NotNextInRow,
       CardType::Hearts, 10, 0},
      {"Trix: fits", KingdomType::Trix, "H10 S2", "", "H11", "H10", R::None},
  };
  CardManager deck;
  TrixLogic logic(deck);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardPool pool;
    auto hand = pool.Hand(c.hand, 0);
    testing::Play(hand, c.played);
    auto ground = pool.Cards(c.ground, 1);
    // A Trix layout has no led suit, so the lead is null there, as it is when the seat leads a
    // trick.
    const PlayRefusal why = WhyNotPlayable(c.kingdom, ground, hand,
                                           c.kingdom == KingdomType::Trix || ground.empty() ? nullptr : ground.back(),
                                           *testing::Find(hand, c.card));
    EXPECT_EQ(why.reason, c.reason);
    // For a playable card only the reason is checked; the other fields are left open.
    if (c.reason != R::None) {
      EXPECT_EQ(why.suit, c.suit);
      EXPECT_EQ(why.below, c.below);
      EXPECT_EQ(why.above, c.above);
    }
    // The rules' own list agrees: a card is refused exactly when it is not offered.
    logic.KingdomType = c.kingdom;
    const auto offered = logic.GetHighLightedCards(ground, hand, ground.empty() ? nullptr : ground.back());
    // Compares pointers, which works because both the offered list and the lookup refer to the
    // hand's own cards.
    const bool isOffered = std::find(offered.begin(), offered.end(), testing::Find(hand, c.card)) != offered.end();
    EXPECT_EQ(isOffered, c.reason == R::None);
  }
}

} // namespace
} // namespace trix
