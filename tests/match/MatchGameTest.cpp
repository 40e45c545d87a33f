// The game server's copy of the game: fed every move of whole offline games, it takes each
// one and scores every contract as the table did; and the moves that do not fit are refused
// with their reason and change nothing.
#include "match/MatchGame.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "presentation/OfflineGame.h"
#include "rules/HeuristicPlayer.h"
#include "table/TableObserver.h"

namespace trix {
namespace {

// The built-in player, held to the rules: a card they do not allow gives way to the first
// one they do (the offline table does not check its computer seats).
class LegalPlayer final : public ComputerPlayer {
 public:
  LegalPlayer() : _rules(_deck) {}
  const CardData* ChooseCard(const SeatView& view) override {
    const CardData* chosen = _inner.ChooseCard(view);
    std::vector<CardData> mine = view.MyCards;
    std::vector<CardData> played = view.PlayedMostRecentFirst();
    if (view.Kingdom != KingdomType::Trix) played.resize(std::min(played.size(), std::size_t(view.TrickCards)));
    std::vector<CardData*> hand, ground;
    for (CardData& card : mine) hand.push_back(&card);
    for (CardData& card : played) ground.push_back(&card);
    _rules.KingdomType = view.Kingdom;
    const std::vector<CardData*> legal =
        _rules.GetHighLightedCards(ground, hand, ground.empty() ? nullptr : ground.back());
    if (legal.empty()) return nullptr;
    for (const CardData* card : legal) {
      if (chosen && card->CardNumber == chosen->CardNumber) return chosen;
    }
    for (const CardData& own : view.MyCards) {
      if (own.CardNumber == legal.front()->CardNumber) return &own;
    }
    return nullptr;
  }
  KingdomType ChooseContract(const SeatView& view) override { return _inner.ChooseContract(view); }
  std::vector<int> ChooseDoubles(const SeatView& view, std::span<const CardData> possible) override {
    return _inner.ChooseDoubles(view, possible);
  }

 private:
  HeuristicPlayer _inner;
  CardManager _deck;
  TrixLogic _rules;
};

// Hands every move the table makes to the server's copy and checks that it takes it.
class Follower final : public TableObserver {
 public:
  void OnDeal(int seed) override { game.Deal(static_cast<std::int16_t>(seed)); }
  void OnContractChosen(int chooser, KingdomType kingdom) override {
    EXPECT_EQ(chooser, game.Chooser()) << "contract " << game.Played().size() + 1;
    Expect(game.ChooseKingdom(chooser, static_cast<int>(kingdom)));
  }
  void OnDoubled(int seat, const std::vector<const CardData*>& cards) override {
    std::vector<CardData> copies;
    for (const CardData* card : cards) copies.push_back(*card);
    Expect(game.Double(seat, copies));
  }
  void OnCardPlayed(int seat, const CardData& card) override { Expect(game.Play(seat, card.CardIndex, false)); }
  void OnPass(int seat) override { Expect(game.Play(seat, kPassCard, true)); }
  void OnContractEnded(KingdomType kingdom, const std::vector<int>& scores) override {
    ASSERT_TRUE(game.IsContractOver());
    const PlayedContract& played = game.Played().back();
    EXPECT_EQ(played.Kingdom, static_cast<int>(kingdom));
    EXPECT_EQ(std::vector<int>(played.Scores.begin(), played.Scores.end()), scores)
        << "contract " << game.Played().size() << " " << ToString(kingdom);
    ++contracts;
  }

  MatchGame game;
  int contracts = 0;

 private:
  void Expect(const std::optional<std::string>& refused) {
    EXPECT_FALSE(refused.has_value()) << *refused << " (contract " << game.Played().size() + 1 << ")";
  }
};

TEST(MatchGame, TakesEveryMoveOfWholeGamesAndScoresEachContractAsTheTable) {
  for (std::uint64_t seed : {3u, 11u}) {
    engine::LogCapture quiet;
    engine::Random::InitState(seed);
    Follower follower;
    engine::World world(std::make_unique<engine::ManualClock>());
    LegalPlayer legal;
    OfflineGame table(world, {.fast = true, .observer = &follower, .players = {&legal, &legal, &legal, &legal}});
    table.StartGame();
    ASSERT_TRUE(table.RunToMenu(6.0 * 3600.0));
    EXPECT_EQ(follower.contracts, MatchGame::kContracts) << "seed " << seed;
    EXPECT_TRUE(follower.game.IsGameOver());
    EXPECT_EQ(follower.game.Turn(), -1);
  }
}

// A deal with its contract chosen by its chooser.
struct Dealt {
  explicit Dealt(KingdomType kingdom, std::int16_t seed = 5) {
    game.Deal(seed);
    chooser = game.Chooser();
    EXPECT_FALSE(game.ChooseKingdom(chooser, static_cast<int>(kingdom)));
  }
  // The hand position of the seat's first card that the rules let it play, or of one they do not.
  int Position(int seat, bool legal) {
    const SeatView view = game.ViewOf(seat);
    for (const CardData& card : view.MyCards) {
      if (!card.IsAvailable) continue;
      if (Legal(seat, card.CardIndex) == legal) return card.CardIndex;
    }
    return -1;
  }
  bool Legal(int seat, int position) {
    // Asked on a twin game, so this one is not changed.
    MatchGame twin;
    twin.Deal(game.Seed());
    twin.ChooseKingdom(chooser, static_cast<int>(game.Kingdom()));
    for (std::int32_t move : game.Moves()) {
      if (move < HistoryMove::kPass) twin.Play(move / 16, move % 16, false);
    }
    return !twin.Play(seat, position, false);
  }
  MatchGame game;
  int chooser = 0;
};

TEST(MatchGame, RefusesMovesThatDoNotFitAndChangesNothing) {
  {
    MatchGame game;
    EXPECT_EQ(game.Play(0, 0, false), "no contract is chosen yet");
    game.Deal(5);
    const int chooser = game.Chooser();
    const int other = (chooser + 1) % 4;
    EXPECT_NE(game.ChooseKingdom(other, 0), std::nullopt);
    EXPECT_EQ(game.Play(chooser, 0, false), "no contract is chosen yet");
    EXPECT_FALSE(game.ChooseKingdom(chooser, static_cast<int>(KingdomType::Latches)));
    EXPECT_EQ(game.ChooseKingdom(chooser, static_cast<int>(KingdomType::Queens)), "the contract is chosen already");
  }
  {
    Dealt latches(KingdomType::Latches);
    MatchGame& game = latches.game;
    const int lead = latches.chooser;
    const int next = (lead + 1) % 4;
    EXPECT_EQ(game.Play(next, 0, false), "out of turn (seat " + std::to_string(lead) + " is to play)");
    EXPECT_EQ(game.Play(lead, kPassCard, true), "a pass outside the Trix contract");
    EXPECT_EQ(game.Play(lead, 0, true), "the pass flag does not match the card");
    EXPECT_EQ(game.Double(lead, {}), "no doubling in this contract");
    EXPECT_TRUE(game.Moves().empty());
    ASSERT_FALSE(game.Play(lead, 0, false));
    // The next seat must follow the lead's suit when it can.
    const int wrong = latches.Position(next, false);
    if (wrong >= 0) {
      EXPECT_NE(game.Play(next, wrong, false), std::nullopt);
    }
    EXPECT_EQ(game.Moves().size(), 1u);
    EXPECT_EQ(game.Turn(), next);
  }
  {
    Dealt trix(KingdomType::Trix);
    MatchGame& game = trix.game;
    const int seat = trix.chooser;
    const bool hasJack = trix.Position(seat, true) >= 0;
    if (hasJack) {
      EXPECT_EQ(game.Play(seat, kPassCard, true), "a pass while it holds a card to lay");
    } else {
      EXPECT_FALSE(game.Play(seat, kPassCard, true));
    }
  }
  {
    Dealt queens(KingdomType::Queens);
    MatchGame& game = queens.game;
    for (int seat = 0; seat < 4; ++seat) {
      const std::vector<CardData> possible = game.PossibleDoubles(seat);
      // A card of another seat's hand, and a card that is no queen, may not be doubled.
      const SeatView view = game.ViewOf(seat);
      for (const CardData& card : view.MyCards) {
        if (card.CardPrintedNumber != 12) {
          EXPECT_NE(game.Double(seat, {card}), std::nullopt);
          break;
        }
      }
      const SeatView next = game.ViewOf((seat + 1) % 4);
      for (const CardData& card : next.MyCards) {
        if (card.CardPrintedNumber == 12) {
          EXPECT_NE(game.Double(seat, {card}), std::nullopt);
        }
      }
      EXPECT_EQ(game.OwesDoubles(seat), !possible.empty());
      EXPECT_FALSE(game.Double(seat, possible));
      EXPECT_FALSE(game.OwesDoubles(seat));
      EXPECT_EQ(game.Double(seat, {}), "its doubles were sent already");
    }
  }
}

TEST(MatchGame, AContractIsNotChosenTwiceInARound) {
  MatchGame game;
  game.Deal(9);
  const int chooser = game.Chooser();
  ASSERT_FALSE(game.ChooseKingdom(chooser, static_cast<int>(KingdomType::Diamond)));
  // Play the contract out with the first legal move every time.
  while (!game.IsContractOver()) {
    const int seat = game.Turn();
    bool moved = false;
    for (int position = 0; position < 13 && !moved; ++position) moved = !game.Play(seat, position, false);
    ASSERT_TRUE(moved);
  }
  game.Deal(10);
  EXPECT_EQ(game.Chooser(), chooser);
  EXPECT_EQ(game.ChooseKingdom(chooser, static_cast<int>(KingdomType::Diamond)),
            "Diamond was played in this round already");
}

} // namespace
} // namespace trix
