// A table taking its seat back from the game server's history: it stands where the server's
// copy of the game stands (the cards played, whose turn, the trick, the scores, the doubles,
// the game order of the contracts before), sends nothing of what it replays, and asks the
// local seat for what it still owes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableFixture.h"
#include "match/MatchGame.h"
#include "match/NetworkInterfaces.h"
#include "table/Player.h"
#include "table/SceneNames.h"

namespace trix::testing {
namespace {

class CountingSender final : public INetworkRequest {
 public:
  void RegisterPlayer(const std::string&, const std::string&, int) override { ++sent; }
  void ChooseACard(int, int, bool) override { ++sent; }
  void SyncKingdoms(int, int) override { ++sent; }
  void SyncDoubles(int, const std::vector<CardData>&) override { ++sent; }
  int sent = 0;
};

class RejoinTable : public TableFixture {
 protected:
  void OpenNetworkTable() {
    engine::Random::InitState(7);
    engine::Input::Of(world());
    RegisterTableScene(world().GetScenes(), {});
    world().GetScenes().Register(trix::kMenuScene, [](engine::Scene&) {});
    GameConstatnts::IsNetwork = true;
    GameManager::InitializeGameOrder();
    world().GetScenes().LoadScene(trix::kTableScene);
    Step();
    Table().SetNetworkHandler(&sender);
  }
  void TearDown() override { GameConstatnts::IsNetwork = false; }

  // The server's copy: Queens chosen, every seat doubling its queens, then cards cards
  // played, each the first the rules allow.
  void PlayOnServer(std::int16_t seed, int cards) {
    game.Deal(seed);
    ASSERT_FALSE(game.ChooseKingdom(game.Chooser(), static_cast<int>(KingdomType::Queens)));
    for (int seat = 0; seat < 4; ++seat) {
      if (game.OwesDoubles(seat)) {
        ASSERT_FALSE(game.Double(seat, game.PossibleDoubles(seat)));
      }
    }
    for (int card = 0; card < cards; ++card) {
      const int seat = game.Turn();
      int position = 0;
      while (position < 13 && game.Play(seat, position, false)) ++position;
      ASSERT_LT(position, 13);
    }
  }

  PendingRejoin Rejoin(int mySeat, std::vector<PlayedContract> before = {}, int firstChooser = -1) {
    PendingRejoin rejoin;
    rejoin.CurrentPlayer.PlayerIndex = mySeat;
    rejoin.Match.RandomSeed = game.Seed();
    rejoin.Match.IsMatchStarted = true;
    for (int s = 0; s < 4; ++s) {
      MatchPlayer player;
      player.PlayerIndex = s;
      player.Name = "P" + std::to_string(s);
      player.Image = std::to_string(s);
      rejoin.Match.Players.push_back(player);
    }
    rejoin.History.FirstChooser = firstChooser >= 0 ? firstChooser : game.FirstChooser();
    rejoin.History.Contracts = std::move(before);
    rejoin.History.Chooser = game.Chooser();
    rejoin.History.Kingdom = static_cast<int>(game.Kingdom());
    rejoin.History.Moves = game.Moves();
    return rejoin;
  }

  MatchGame game;
  CountingSender sender;
};

TEST_F(RejoinTable, StandsWhereTheServersGameStandsAndSendsNothingItReplays) {
  OpenNetworkTable();
  // 22 cards: five whole tricks and two cards of the sixth.
  PlayOnServer(321, 22);
  const int mine = (game.Turn() + 1) % 4; // not this seat's turn: nothing is owed
  Table().Rejoin(Rejoin(mine));
  Step();
  GameManager& table = Table();
  ASSERT_TRUE(table.IsMatchReady());
  EXPECT_EQ(table.LocalSeat(), mine);
  EXPECT_EQ(table.PlayedCards().size(), 22u);
  EXPECT_EQ(table.RoundTurn(), 2);
  EXPECT_EQ(table.PlayerTurn(), game.Turn());
  EXPECT_EQ(table.CardLogic()->KingdomType, KingdomType::Queens);
  for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(table.Seat(seat).Score, game.Scores()[seat]) << seat;
  // The doubles the server has applied (from each seat's first card on) are applied here too.
  const SeatView server = game.ViewOf(mine);
  for (const CardData& card : table.Deck().Cards()) {
    const bool doubled = std::any_of(server.Doubled.begin(), server.Doubled.end(),
                                     [&](const CardData& d) { return d.CardNumber == card.CardNumber; });
    EXPECT_EQ(card.IsDoubled, doubled) << card.ToString();
  }
  EXPECT_EQ(sender.sent, 0);
  EXPECT_FALSE(table.DoublesDialog() && table.DoublesDialog()->IsActiveInHierarchy());
  // The table plays on: the next remote card is taken as on any table.
  const int next = game.Turn();
  int position = 0;
  while (position < 13 && game.Play(next, position, false)) ++position;
  table.OnCardChoosen(next, position, false);
  EXPECT_EQ(table.PlayedCards().size(), 23u);
}

TEST_F(RejoinTable, RebuildsTheGameOrderAndOffersTheDoublesTheSeatStillOwes) {
  OpenNetworkTable();
  game.Deal(77);
  ASSERT_FALSE(game.ChooseKingdom(game.Chooser(), static_cast<int>(KingdomType::Queens)));
  // A seat that holds a queen and has not said what it doubles is asked.
  int owing = -1;
  for (int seat = 0; seat < 4; ++seat) {
    if (game.OwesDoubles(seat)) owing = seat;
  }
  ASSERT_GE(owing, 0);
  // Four contracts of this round played before, chosen by the same seat.
  const int chooser = game.Chooser();
  std::vector<PlayedContract> before;
  for (int kingdom : {0, 2, 3, 4}) before.push_back({kingdom, chooser, 100 + kingdom, {-10, 0, 10, 0}});
  Table().Rejoin(Rejoin(owing, before, chooser));
  Step();
  GameManager& table = Table();
  ASSERT_TRUE(table.IsMatchReady());
  EXPECT_EQ(GameManager::GameOrder->CurrentPlayer(4), chooser);
  EXPECT_EQ(GameManager::GameOrder->Rounds().size(), 1u);
  EXPECT_EQ(GameManager::GameOrder->Rounds()[0].KingdomsOrdered().size(), 5u);
  EXPECT_EQ(GameManager::GameOrder->GetMatchResult().size(), 16u);
  ASSERT_NE(table.DoublesDialog(), nullptr);
  EXPECT_TRUE(table.DoublesDialog()->IsActiveInHierarchy());
  EXPECT_EQ(sender.sent, 0);
}

} // namespace
} // namespace trix::testing
