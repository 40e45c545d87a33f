// The strong player: legal at every turn of whole games, the plain wins it must not miss,
// and decisions that depend only on what its seat has seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/Knowledge.h"
#include "ai/LevelPlayer.h"
#include "ai/StrongPlayer.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "presentation/OfflineGame.h"
#include "rules/CardManager.h"
#include "rules/HeuristicPlayer.h"
#include "rules/TrixLogic.h"

namespace trix::ai {
namespace {

using K = KingdomType;

StrongOptions Deterministic(int deals = 6, std::uint64_t seed = 7) {
  return {.thinkMs = 0.0, .maxDeals = deals, .seed = seed};
}

int Number(std::string_view text) {
  const int suit = static_cast<int>(std::string_view("SHDT").find(text.front()));
  return 13 * suit + std::stoi(std::string(text.substr(1))) - 2;
}

CardData Card(std::string_view text, int seat) {
  CardData card = CardData::FromNumber(Number(text));
  card.PlayerIndex = seat;
  return card;
}

// Checks every decision of the player it wraps against the rules, from the view alone.
class Checked final : public ComputerPlayer {
 public:
  explicit Checked(StrongOptions options) : _player(options) {}
  const CardData* ChooseCard(const SeatView& view) override {
    std::vector<CardData> mine = view.MyCards;
    std::vector<CardData> ground = view.PlayedMostRecentFirst();
    if (view.Kingdom != K::Trix) ground.resize(std::min(ground.size(), static_cast<std::size_t>(view.TrickCards)));
    std::vector<CardData*> myCards;
    std::vector<CardData*> groundCards;
    for (CardData& card : mine) myCards.push_back(&card);
    for (CardData& card : ground) groundCards.push_back(&card);
    CardManager deck;
    TrixLogic rules(deck);
    rules.KingdomType = view.Kingdom;
    const auto legal =
        rules.GetHighLightedCards(groundCards, myCards, groundCards.empty() ? nullptr : groundCards.back());
    const CardData* card = _player.ChooseCard(view);
    ++cards;
    if (!card) {
      EXPECT_TRUE(legal.empty()) << "passed with a card to play in " << ToString(view.Kingdom);
    } else {
      EXPECT_TRUE(
          std::any_of(legal.begin(), legal.end(), [&](const CardData* c) { return c->CardNumber == card->CardNumber; }))
          << card->ToString() << " is not playable in " << ToString(view.Kingdom);
      EXPECT_TRUE(card->IsAvailable);
    }
    return card;
  }
  KingdomType ChooseContract(const SeatView& view) override {
    const KingdomType kingdom = _player.ChooseContract(view);
    EXPECT_EQ(std::count(view.PastKingdoms.begin(), view.PastKingdoms.end(), kingdom), 0) << ToString(kingdom);
    contracts[static_cast<std::size_t>(kingdom)]++;
    return kingdom;
  }
  std::vector<int> ChooseDoubles(const SeatView& view, std::span<const CardData> possible) override {
    const std::vector<int> doubles = _player.ChooseDoubles(view, possible);
    for (int number : doubles) {
      EXPECT_TRUE(
          std::any_of(possible.begin(), possible.end(), [&](const CardData& c) { return c.CardNumber == number; }));
    }
    return doubles;
  }
  int cards = 0;
  std::array<int, 5> contracts{};

 private:
  StrongPlayer _player;
};

class QuietLog : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  }
  void TearDown() override { engine::Debug::SetSink({}); }
};

using StrongPlayerTest = QuietLog;

TEST_F(StrongPlayerTest, PlaysOnlyLegalCardsAndPassesOnlyWhenItMustInWholeGames) {
  // Strong players in every seat: seat 0 through the stand-in's taps, the others as the
  // table's computer seats; every contract type is chosen four times a game.
  std::array<std::unique_ptr<Checked>, 4> players;
  std::array<ComputerPlayer*, 4> seats{};
  for (std::size_t s = 0; s < 4; ++s) {
    players[s] = std::make_unique<Checked>(Deterministic(4, 10 + s));
    seats[s] = players[s].get();
  }
  engine::Random::InitState(3);
  engine::World world(std::make_unique<engine::ManualClock>());
  OfflineGame table(world, {.fast = true, .players = seats});
  table.StartGame();
  ASSERT_TRUE(table.RunToMenu(6.0 * 3600.0));
  int cards = 0;
  std::array<int, 5> contracts{};
  for (const auto& player : players) {
    cards += player->cards;
    for (std::size_t k = 0; k < 5; ++k) contracts[k] += player->contracts[k];
  }
  EXPECT_GE(cards, 4 * 5 * 4); // at least a trick of every contract
  EXPECT_EQ(contracts, (std::array<int, 5>{4, 4, 4, 4, 4}));
}

// A trick in progress for seat 3: the view as the table would give it.
struct TrickCase {
  const char* name;
  K kingdom;
  std::vector<const char*> hand;    // seat 3
  std::vector<const char*> trick;   // led by seat 0, in play order
  std::vector<const char*> doubled; // on show: text and holder
  const char* want;
};

TEST_F(StrongPlayerTest, TakesThePlainWins) {
  const TrickCase cases[] = {
      {"King of Hearts: shed the King on a void",
       K::King_Of_Hearts,
       {"S2", "S5", "H13", "D9", "D10"},
       {"T9", "T13", "T4"},
       {},
       "H13"},
      {"Diamonds: shed the ace of diamonds on a void, not the lowest card",
       K::Diamond,
       {"S2", "S3", "D14", "H4"},
       {"T9", "T13", "T4"},
       {},
       "D14"},
      {"Queens: the queen under a king already in the trick",
       K::Queens,
       {"S3", "S12", "H4", "D5"},
       {"S9", "S13", "S4"},
       {},
       "S12"},
      {"Latches, last to play: duck with the highest card under the winner",
       K::Latches,
       {"S3", "S8", "S14", "D5"},
       {"S9", "S4", "S6"},
       {},
       "S8"},
  };
  for (const TrickCase& c : cases) {
    SeatView view;
    view.Seat = 3;
    view.Kingdom = c.kingdom;
    view.FirstSeat = 0;
    for (const char* text : c.hand) view.MyCards.push_back(Card(text, 3));
    // A short hand, as late in a contract; the rest of the deck is unseen.
    std::sort(view.MyCards.begin(), view.MyCards.end(),
              [](const CardData& a, const CardData& b) { return a.CardNumber < b.CardNumber; });
    for (std::size_t i = 0; i < view.MyCards.size(); ++i) view.MyCards[i].CardIndex = static_cast<int>(i);
    for (std::size_t i = 0; i < c.trick.size(); ++i) {
      CardData card = Card(c.trick[i], static_cast<int>(i));
      card.IsAvailable = false;
      view.Events.push_back({static_cast<int>(i), card});
    }
    view.TrickCards = static_cast<int>(c.trick.size());
    StrongPlayer player(Deterministic(64));
    const CardData* card = player.ChooseCard(view);
    ASSERT_NE(card, nullptr) << c.name;
    EXPECT_EQ(card->ToString(), c.want) << c.name;
  }
}

TEST_F(StrongPlayerTest, LaysTheCardThatLetsItFinishBeforeTheLastHand) {
  // Trix near the end: seats 2 and 3 are out, seat 1 holds the 2 of spades alone, and the
  // seat holds the 3 of spades and the ace of diamonds. The 3 first lets seat 1 out ahead
  // of it; the ace first keeps seat 1 waiting until the seat is out.
  SeatView view;
  view.Seat = 0;
  view.Kingdom = K::Trix;
  view.FirstSeat = 2;
  const Mask mine = Bit(Number("S3")) | Bit(Number("D14"));
  const Mask seat1 = Bit(Number("S2"));
  std::array<std::vector<int>, 4> laid;
  int next = 0;
  for (int card = 0; card < 52; ++card) {
    if ((mine | seat1) & Bit(card)) continue;
    // Seats 2 and 3 take 13 each, then seat 1 twelve and seat 0 eleven.
    const int seat = next < 13 ? 2 : next < 26 ? 3 : next < 38 ? 1 : 0;
    laid[static_cast<std::size_t>(seat)].push_back(card);
    ++next;
  }
  for (int card : {Number("S3"), Number("D14")}) view.MyCards.push_back(CardData::FromNumber(card));
  for (int card : laid[0]) {
    CardData c = CardData::FromNumber(card);
    c.IsAvailable = false;
    view.MyCards.push_back(c);
  }
  std::sort(view.MyCards.begin(), view.MyCards.end(),
            [](const CardData& a, const CardData& b) { return a.CardNumber < b.CardNumber; });
  for (int seat : {2, 3, 1, 0}) {
    for (int card : laid[static_cast<std::size_t>(seat)]) {
      CardData c = CardData::FromNumber(card);
      c.PlayerIndex = seat;
      c.IsAvailable = false;
      view.Events.push_back({seat, c});
    }
  }
  StrongPlayer player(Deterministic(16));
  const CardData* card = player.ChooseCard(view);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->ToString(), "D14");
}

// The table's own record of a contract in progress, on a real deal.
struct Table {
  CardManager deck;
  std::vector<SeatEvent> events;
  int trickCards = 0;
};

// Plays the built-in player for n cards from seat first on; returns the seat to play next.
int PlayHeuristic(Table& table, K kingdom, int first, int n) {
  TrixLogic logic(table.deck);
  logic.KingdomType = kingdom;
  std::vector<CardData*> played;
  int turn = first;
  for (int k = 0; k < n; ++k) {
    const std::array<CardData*, 13> mine = table.deck.GetPlayerCards(turn);
    std::vector<CardData*> ground(played.begin(), played.begin() + table.trickCards);
    CardData* card = logic.GetAINextCard(ground, mine, ground.empty() ? nullptr : ground.back());
    card->IsAvailable = false;
    played.insert(played.begin(), card);
    table.events.push_back({turn, *card});
    if (++table.trickCards == 4) {
      table.trickCards = 0;
      std::vector<CardData*> trick(played.begin(), played.begin() + 4);
      turn = logic.DoRoundLogic(trick, trick.back()).front().LatcheIndex;
    } else {
      turn = (turn + 1) & 3;
    }
  }
  return turn;
}

TEST_F(StrongPlayerTest, DecidesTheSameWhateverTheUnseenCardsAre) {
  // A seat's view of a contract in progress; then the same record with two unseen cards
  // of one suit swapped between two other seats that both still hold that suit, so that
  // nothing the seat has seen changes.
  int compared = 0;
  for (const K kingdom : {K::King_Of_Hearts, K::Queens, K::Latches, K::Diamond}) {
    for (int seed = 0; seed < 6; ++seed) {
      Table table;
      table.deck.Initialize(static_cast<std::int16_t>(100 + seed));
      engine::Random::InitState(static_cast<std::uint64_t>(seed));
      const int seat = PlayHeuristic(table, kingdom, 1, 6 + seed % 3);
      auto view = [&](const CardManager& deck) {
        return MakeSeatView(seat, deck.Cards(), kingdom, table.events, {}, std::vector<KingdomType>{K::None},
                            table.trickCards, 1);
      };
      const SeatView before = view(table.deck);
      const int x = (seat + 1) & 3;
      const int y = (seat + 2) & 3;
      CardData* a = nullptr;
      CardData* b = nullptr;
      for (CardData& one : table.deck.Cards()) {
        for (CardData& two : table.deck.Cards()) {
          if (!a && one.IsAvailable && two.IsAvailable && one.PlayerIndex == x && two.PlayerIndex == y &&
              one.CardType == two.CardType) {
            a = &one;
            b = &two;
          }
        }
      }
      ASSERT_TRUE(a && b);
      std::swap(a->PlayerIndex, b->PlayerIndex);
      const SeatView after = view(table.deck);
      StrongPlayer first(Deterministic(24, 5));
      StrongPlayer second(Deterministic(24, 5));
      const CardData* one = first.ChooseCard(before);
      const CardData* two = second.ChooseCard(after);
      ASSERT_TRUE(one && two);
      EXPECT_EQ(one->CardNumber, two->CardNumber) << ToString(kingdom) << " seed " << seed;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 24);
}

TEST_F(StrongPlayerTest, DecidesTheSameOnAnyNumberOfThreads) {
  // With a set number of deals the decision does not depend on the threads sharing them:
  // every deal has its own stream and the early stop looks at whole batches.
  for (const K kingdom : {K::King_Of_Hearts, K::Queens, K::Latches, K::Diamond}) {
    for (int seed = 0; seed < 3; ++seed) {
      Table table;
      table.deck.Initialize(static_cast<std::int16_t>(200 + seed));
      engine::Random::InitState(static_cast<std::uint64_t>(seed));
      const int seat = PlayHeuristic(table, kingdom, 1, 5 + 4 * seed);
      const SeatView view = MakeSeatView(seat, table.deck.Cards(), kingdom, table.events, {},
                                         std::vector<KingdomType>{K::None}, table.trickCards, 1);
      StrongOptions one = Deterministic(44, 3);
      one.stopEarly = true;
      StrongOptions three = one;
      three.threads = 3;
      StrongPlayer alone(one);
      StrongPlayer shared(three);
      const CardData* a = alone.ChooseCard(view);
      const CardData* b = shared.ChooseCard(view);
      ASSERT_TRUE(a && b);
      EXPECT_EQ(a->CardNumber, b->CardNumber) << ToString(kingdom) << " seed " << seed;
      SeatView choosing = MakeSeatView(seat, table.deck.Cards(), K::None, {}, {}, std::vector<K>{K::None}, 0, seat);
      EXPECT_EQ(alone.ChooseContract(choosing), shared.ChooseContract(choosing));
    }
  }
}

TEST_F(StrongPlayerTest, ContractAndDoublesDependOnlyOnTheOwnHand) {
  CardManager one;
  one.Initialize(42);
  CardManager other;
  other.Initialize(42);
  // Deal seats 1 and 2 a different split of their 26 cards.
  auto cards = other.Cards();
  for (int k = 0; k < 13; k += 2)
    std::swap(cards[static_cast<std::size_t>(13 + k)].PlayerIndex, cards[static_cast<std::size_t>(26 + k)].PlayerIndex);
  const std::vector<KingdomType> past{K::None, K::Latches};
  for (const int seat : {0, 3}) {
    const SeatView a = MakeSeatView(seat, one.Cards(), K::None, {}, {}, past, 0, seat);
    const SeatView b = MakeSeatView(seat, other.Cards(), K::None, {}, {}, past, 0, seat);
    StrongPlayer first(Deterministic(40, 9));
    StrongPlayer second(Deterministic(40, 9));
    const KingdomType kingdom = first.ChooseContract(a);
    EXPECT_EQ(kingdom, second.ChooseContract(b));
    EXPECT_NE(kingdom, K::Latches);
  }
}

TEST_F(StrongPlayerTest, ReadsTheBuiltInPlayerByItsHabitsAndAnyOtherSeatByTheRules) {
  // Seats of the built-in player never contradict what their habits let it guess: the
  // contract seat 2 chose, the doubling of all they may, their leads and follows.
  const std::vector<std::vector<K>> pasts = {{K::None},
                                             {K::None, K::Latches},
                                             {K::None, K::Latches, K::King_Of_Hearts},
                                             {K::None, K::King_Of_Hearts, K::Queens},
                                             {K::None, K::Latches, K::King_Of_Hearts, K::Queens}};
  int contracts = 0;
  for (const std::vector<K>& past : pasts) {
    for (int seed = 0; seed < 8; ++seed) {
      Table table;
      table.deck.Initialize(static_cast<std::int16_t>(300 + seed));
      engine::Random::InitState(static_cast<std::uint64_t>(seed));
      TrixLogic logic(table.deck);
      const K kingdom = logic.DetermineKingdoms(table.deck.GetPlayerCards(2), past);
      if (kingdom == K::Trix) continue;
      for (int s = 0; s < 4; ++s) {
        for (CardData* card : logic.GetPossibleDoubles(table.deck.GetPlayerCards(s)).value_or(std::vector<CardData*>{}))
          if (card) card->IsDoubled = true;
      }
      std::vector<K> seen = past;
      seen.push_back(kingdom); // the table's list holds the contract being played
      const int seat = PlayHeuristic(table, kingdom, 2, 31);
      const Knowledge knowledge(
          MakeSeatView(seat, table.deck.Cards(), kingdom, table.events, {}, seen, table.trickCards, 2));
      for (int other = 0; other < 4; ++other)
        EXPECT_FALSE(knowledge.Misread(other)) << ToString(kingdom) << " seed " << seed << " seat " << other;
      ++contracts;
    }
  }
  EXPECT_GE(contracts, 20);
  // Seat 1 follows a spade lead with the 9 while holding the 3 (the built-in player would
  // lay its lowest), and shows the 3 in the next spade trick: read by the rules from then.
  SeatView view;
  view.Seat = 0;
  view.Kingdom = K::Latches;
  view.FirstSeat = 0;
  for (const char* text : {"S2", "S4", "H5", "D6", "D7", "D8", "D9", "T2", "T3", "T4", "T5", "T6", "T7"})
    view.MyCards.push_back(Card(text, 0));
  std::sort(view.MyCards.begin(), view.MyCards.end(),
            [](const CardData& a, const CardData& b) { return a.CardNumber < b.CardNumber; });
  const std::pair<int, const char*> plays[] = {{0, "S4"}, {1, "S9"}, {2, "S10"}, {3, "S11"},
                                               {3, "S5"}, {0, "S2"}, {1, "S3"}};
  for (const auto& [seat, text] : plays) {
    CardData card = Card(text, seat);
    card.IsAvailable = false;
    view.Events.push_back({seat, card});
    if (seat == 0) {
      for (CardData& mine : view.MyCards) {
        if (mine.CardNumber == card.CardNumber) mine.IsAvailable = false;
      }
    }
  }
  view.TrickCards = 3;
  EXPECT_TRUE(Knowledge(view).Misread(1));
  EXPECT_FALSE(Knowledge(view).Misread(2));
  EXPECT_FALSE(Knowledge(view, StrongTuning::Version1()).Misread(1)); // the first player never tells them apart

  // Seat 1 against the other habits: each is told only with its own reading on.
  struct HabitCase {
    const char* what;
    K kingdom;
    int chooser;
    std::vector<std::pair<int, const char*>> plays;
    void (*withoutIt)(StrongTuning&);
  };
  const HabitCase habits[] = {
      {"sheds a queen it did not double",
       K::Queens,
       0,
       {{0, "S4"}, {1, "H12"}},
       [](StrongTuning& t) { t.readChoices = false; }},
      {"chose Diamonds holding a queen, Queens open",
       K::Diamond,
       1,
       {{1, "S3"}, {2, "S5"}, {3, "S6"}, {0, "S4"}, {2, "T8"}, {3, "T9"}, {0, "T2"}, {1, "H12"}},
       [](StrongTuning& t) { t.readChoices = false; }},
      {"led its ace, then showed four lower cards",
       K::Latches,
       1,
       {{1, "H14"}, {2, "H2"}, {3, "H3"}, {0, "H5"}, {2, "S5"}, {3, "S6"}, {0, "S4"}, {1, "S3"}, {3, "D2"}, {0, "D6"},
        {1, "D3"},  {2, "D4"}, {2, "H7"}, {3, "H8"}, {0, "T2"}, {1, "H6"}, {2, "T8"}, {3, "T9"}, {0, "T3"}, {1, "T10"}},
       [](StrongTuning& t) {
         t.checkLeads = false;
         t.probeTries = 0;
       }},
  };
  for (const HabitCase& habit : habits) {
    SeatView seen;
    seen.Seat = 0;
    seen.Kingdom = habit.kingdom;
    seen.FirstSeat = habit.chooser;
    seen.PastKingdoms = {K::None, habit.kingdom};
    seen.MyCards = view.MyCards;
    for (CardData& mine : seen.MyCards) mine.IsAvailable = true;
    for (const auto& [seat, text] : habit.plays) {
      CardData card = Card(text, seat);
      card.IsAvailable = false;
      seen.Events.push_back({seat, card});
    }
    EXPECT_TRUE(Knowledge(seen).Misread(1)) << habit.what;
    EXPECT_FALSE(Knowledge(seen).Misread(2)) << habit.what;
    StrongTuning without;
    habit.withoutIt(without);
    EXPECT_FALSE(Knowledge(seen, without).Misread(1)) << habit.what;
  }
  // Every deal it makes still keeps to the rules: seat 1 is out of nothing, the others'
  // counts hold, and seat 1's hand may now hold spades below the 9 (it did).
  Rng rng(3);
  const Knowledge knowledge(view);
  bool lowSpade = false;
  for (int k = 0; k < 64; ++k) {
    const Position p = knowledge.Sample(rng);
    EXPECT_EQ(Count(p.hand[1]), 11);
    EXPECT_EQ(Count(p.hand[2]), 12);
    EXPECT_EQ(Count(p.hand[3]), 11);
    lowSpade = lowSpade || (p.hand[1] & SuitMask(0) & Below(Number("S9"))) != 0;
  }
  EXPECT_TRUE(lowSpade);
}

TEST_F(StrongPlayerTest, DealsSpreadByCardSwapsStillExplainEveryPlayAndKeepToTheRules) {
  // Built-in seats part-way through each trick contract: every deal, swaps and all, keeps
  // the counts, the suits shown out, the doubled cards on show with their holders, and
  // explains the built-in seats' plays as the deal first found did.
  const K kingdoms[] = {K::King_Of_Hearts, K::Queens, K::Latches, K::Diamond};
  int unexplained = 0;
  int deals = 0;
  for (const K kingdom : kingdoms) {
    for (int seed = 0; seed < 6; ++seed) {
      Table table;
      table.deck.Initialize(static_cast<std::int16_t>(500 + seed));
      engine::Random::InitState(static_cast<std::uint64_t>(seed));
      TrixLogic logic(table.deck);
      logic.KingdomType = kingdom;
      for (int s = 0; s < 4; ++s) {
        for (CardData* card : logic.GetPossibleDoubles(table.deck.GetPlayerCards(s)).value_or(std::vector<CardData*>{}))
          if (card) card->IsDoubled = true;
      }
      // The viewing seat chose, so only the plays are read.
      const int seat = PlayHeuristic(table, kingdom, 1, 9 + 5 * (seed % 4));
      const SeatView view = MakeSeatView(seat, table.deck.Cards(), kingdom, table.events, {},
                                         std::vector<K>{K::None, kingdom}, table.trickCards, seat);
      for (const StrongTuning& tuning :
           {StrongTuning{.rejuvenateSteps = 0}, StrongTuning{}, StrongTuning{.rejuvenateSteps = 64}}) {
        const Knowledge knowledge(view, tuning);
        Rng rng(static_cast<std::uint64_t>(seed));
        for (int k = 0; k < 16; ++k) {
          const Position p = knowledge.Sample(rng);
          Mask all = 0;
          for (int s = 0; s < 4; ++s) {
            const auto at = static_cast<std::size_t>(s);
            EXPECT_EQ(all & p.hand[at], 0u);
            all |= p.hand[at];
            EXPECT_EQ(p.hand[at] & p.shownOut[at], 0u) << "seat " << s << " holds a suit it showed out of";
            int held = 0;
            for (const CardData* card : table.deck.GetPlayerCards(s)) {
              held += card->IsAvailable ? 1 : 0;
              if (card->IsAvailable && card->IsDoubled) {
                EXPECT_TRUE(p.hand[at] & Bit(card->CardNumber)) << "a doubled card left its holder";
              }
            }
            EXPECT_EQ(Count(p.hand[at]), held);
          }
          EXPECT_EQ(all, knowledge.Unseen() | knowledge.MyHand());
          unexplained += knowledge.Surprises(p.hand) > 0 ? 1 : 0;
          ++deals;
        }
      }
    }
  }
  EXPECT_LE(unexplained, deals / 50) << "of " << deals;
}

TEST_F(StrongPlayerTest, AContractTheChooserWouldHaveDrawnAtRandomWeighsAsTheDraw) {
  // Seat 1 chose Trix with Latches gone: with a hand above 7 on average (and no King,
  // queen or five diamonds) by the rule, otherwise by a draw among four. We hold the King,
  // the queens and most high cards, so low hands are the most, but a draw of one in four
  // makes them four times less likely than counting them plainly.
  SeatView view;
  view.Seat = 0;
  view.Kingdom = K::Trix;
  view.FirstSeat = 1;
  view.PastKingdoms = {K::None, K::Latches, K::Trix};
  for (const char* text : {"S12", "H12", "D12", "T12", "H13", "S14", "H14", "D14", "T14", "S13", "D13", "T13", "S11"})
    view.MyCards.push_back(Card(text, 0));
  std::sort(view.MyCards.begin(), view.MyCards.end(),
            [](const CardData& a, const CardData& b) { return a.CardNumber < b.CardNumber; });
  auto odds = [&view](const StrongTuning& tuning) {
    const Knowledge knowledge(view, tuning);
    Rng rng(5);
    int low = 0;
    constexpr int kDeals = 600;
    for (int k = 0; k < kDeals; ++k) {
      const Mask hand = knowledge.Sample(rng).hand[1];
      int ranks = 0;
      for (Mask rest = hand; rest; rest &= rest - 1) ranks += RankOf(Lowest(rest)) + 2;
      low += ranks <= 7 * 13 ? 1 : 0;
    }
    return static_cast<double>(low) / std::max(1, kDeals - low);
  };
  const double plain = odds(StrongTuning::Version2());
  const double weighed = odds(StrongTuning{});
  EXPECT_GT(plain, 1.0);
  EXPECT_LT(weighed, 0.5 * plain) << "plain odds " << plain;
  EXPECT_GT(weighed, 0.1 * plain) << "plain odds " << plain;
}

TEST_F(StrongPlayerTest, TheLevelChosenAtEachDecisionDecides) {
  // Diamonds, void in the led suit: the built-in player sheds its first card (the 2 of
  // spades), the search the ace of diamonds. An unknown level plays as the built-in one.
  SeatView view;
  view.Seat = 3;
  view.Kingdom = K::Diamond;
  view.FirstSeat = 0;
  for (const char* text : {"S2", "S3", "H4", "D14"}) view.MyCards.push_back(Card(text, 3));
  for (std::size_t i = 0; i < view.MyCards.size(); ++i) view.MyCards[i].CardIndex = static_cast<int>(i);
  const char* trick[] = {"T9", "T13", "T4"};
  for (int i = 0; i < 3; ++i) {
    CardData card = Card(trick[i], i);
    card.IsAvailable = false;
    view.Events.push_back({i, card});
  }
  view.TrickCards = 3;
  std::string level;
  LevelPlayer player([&level] { return level; }, 7);
  const std::pair<const char*, const char*> cases[] = {
      {"easy", "S2"}, {"hard", "D14"}, {"normal", "D14"}, {"no such level", "S2"}, {"hard", "D14"}};
  for (const auto& [name, want] : cases) {
    level = name;
    const CardData* card = player.ChooseCard(view);
    ASSERT_NE(card, nullptr) << name;
    EXPECT_EQ(card->ToString(), want) << name;
  }
}

} // namespace
} // namespace trix::ai
