// The networked table on one device, driven as the match client addon drives it: the seat
// the server gives it, the deal from the match's seed, the contract and doubles of other
// devices, remote moves and passes, and what it sends back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TableFixture.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "match/NetworkInterfaces.h"
#include "table/Player.h"
#include "table/SceneNames.h"

namespace trix::testing {
namespace {

class FakeSender final : public INetworkRequest {
 public:
  void RegisterPlayer(const std::string& name, const std::string& image, int previousIndex) override {
    calls.push_back("register " + name + " " + image + " " + std::to_string(previousIndex));
  }
  void ChooseACard(int playerIndex, int choosenCard, bool isPass) override {
    calls.push_back("card " + std::to_string(playerIndex) + " " + std::to_string(choosenCard) +
                    (isPass ? " pass" : ""));
  }
  void SyncKingdoms(int playerIndex, int KingdomIndex) override {
    calls.push_back("kingdom " + std::to_string(playerIndex) + " " + std::to_string(KingdomIndex));
  }
  void SyncDoubles(int playerIndex, const std::vector<CardData>& doubles) override {
    calls.push_back("doubles " + std::to_string(playerIndex) + " " + std::to_string(doubles.size()));
  }
  std::vector<std::string> calls;
};

int Next(int seat) { return (seat + 1) % 4; }

class NetworkTable : public TableFixture {
 protected:
  void OpenNetworkTable() {
    engine::Random::InitState(7);
    engine::Input::Of(world());
    RegisterTableScene(world().GetScenes(), {});
    world().GetScenes().Register(trix::kMenuScene, [this](engine::Scene&) { menuLoads++; });
    GameConstatnts::IsNetwork = true;
    GameManager::InitializeGameOrder();
    world().GetScenes().LoadScene(trix::kTableScene);
    Step();
    Table().SetNetworkHandler(&sender);
  }
  void TearDown() override { GameConstatnts::IsNetwork = false; }

  // The server seats this device at mySeat and deals from seed.
  void Ready(int mySeat, std::int16_t seed, const std::vector<std::string>& names = {}) {
    MatchPlayer me;
    me.PlayerIndex = mySeat;
    Table().OnPlayerRegistered(me);
    GameMatch match;
    match.RandomSeed = seed;
    match.IsMatchStarted = true;
    for (int s = 0; s < 4; ++s) {
      MatchPlayer player;
      player.PlayerIndex = s;
      player.Name = names.empty() ? "P" + std::to_string(s) : names[static_cast<std::size_t>(s)];
      player.Image = std::to_string(s);
      match.Players.push_back(player);
    }
    Table().OnMatchReady(match);
    Step();
  }

  // The first seed whose deal satisfies wanted (deck seats are the server's).
  static std::int16_t MatchSeedWhere(const std::function<bool(CardManager&)>& wanted) {
    CardManager deck;
    for (int seed = 1; seed < 32767; ++seed) {
      deck.Initialize(static_cast<std::int16_t>(seed));
      if (wanted(deck)) return static_cast<std::int16_t>(seed);
    }
    ADD_FAILURE() << "no deal found";
    return 1;
  }
  static int Chooser(const CardManager& deck) { return Holder(deck, CardType::Hearts, 7); }
  static bool HoldsJack(const CardManager& deck, int seat) {
    for (int suit = 0; suit < 4; ++suit) {
      if (Holds(deck, seat, static_cast<CardType>(suit), 11)) return true;
    }
    return false;
  }
  const CardData* DeckCard(CardType suit, int rank) { return Table().Deck().GetCard(suit, rank); }
  // A card of seat that follows the lead suit if it can.
  int CardToFollow(int seat, const CardData* lead) {
    int any = -1;
    for (int i = 0; i < 13; ++i) {
      const CardData* card = Table().GetCard(seat, i)->Data;
      if (!card->IsAvailable) continue;
      if (!lead || card->CardType == lead->CardType) return i;
      if (any < 0) any = i;
    }
    return any;
  }

  FakeSender sender;
};

TEST_F(NetworkTable, ServerSeatTwoOwnsEntryTwoAndCardsTwentySixToThirtyEight) {
  const std::int16_t seed = MatchSeedWhere([](CardManager& deck) { return Chooser(deck) != 2; });
  OpenNetworkTable();
  const std::vector<TableCard*> sceneCards = Table().Cards();
  Player* localSeat = Table().Players()[0];
  Ready(2, seed);

  EXPECT_EQ(Table().DealSeed(), seed);
  EXPECT_EQ(Table().Players()[2], localSeat);
  EXPECT_EQ(Table().Players()[2]->Index, 0);
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(Table().Cards()[static_cast<std::size_t>(26 + i)], sceneCards[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Table().Cards()[static_cast<std::size_t>(26 + i)]->Data->PlayerIndex, 2);
  }
  EXPECT_EQ(Table().ConvertToNetworkedIndex(0), 2);
  EXPECT_EQ(Table().ConvertToNetworkedIndex(1), 3);
  EXPECT_EQ(Table().ConvertToNetworkedIndex(3), 1);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(Table().Players()[static_cast<std::size_t>(s)]->Name, "P" + std::to_string(s));
  // The chooser's turn, not mine: a tap is refused and nothing is sent.
  EXPECT_EQ(Table().PlayerTurn(), Chooser(Table().Deck()));
  EXPECT_FALSE(Table().CardSelectedWithIndex(0, 0, false, false));
  EXPECT_EQ(LinesStartingWith("IsNetworkGameAndLocalPlayerInvalidTurn"), 1);
  EXPECT_TRUE(sender.calls.empty());
}

// Until the match is ready the other seats are people still to come, not computers; then
// every seat and every results column names its player, guests of one name told apart.
TEST_F(NetworkTable, SeatsWaitForPeopleThenNameThemDistinctlyInTheResultsToo) {
  OpenNetworkTable();
  for (int s = 1; s < 4; ++s) EXPECT_EQ(Table().Players()[static_cast<std::size_t>(s)]->Name, "Waiting\u2026");
  Ready(2, 11, {"Mona", "Mona", "Ali", "Mona"});
  const std::vector<std::string> shown{"Mona", "Mona (2)", "Ali", "Mona (3)"};
  for (std::size_t s = 0; s < 4; ++s) {
    EXPECT_EQ(Table().Players()[s]->Name, shown[s]);
    ASSERT_NE(Table().ResultHeaders()[s], nullptr);
    EXPECT_EQ(Table().ResultHeaders()[s]->Text(), shown[s]);
  }
}

TEST_F(NetworkTable, ALocalPlaySendsMySeatAndTheHandPosition) {
  const std::int16_t seed = MatchSeedWhere([](CardManager& deck) { return Chooser(deck) == 1; });
  OpenNetworkTable();
  Ready(1, seed);
  ASSERT_TRUE(Table().KingdomsPanel()->IsActiveSelf());
  Table().KingdomButtons()[static_cast<std::size_t>(KingdomType::Latches)]->Click();
  EXPECT_TRUE(Table().IsLocalTurn());
  ASSERT_TRUE(Table().CardSelectedWithIndex(0, 4, false, false));
  EXPECT_EQ(sender.calls, (std::vector<std::string>{"kingdom 1 2", "card 1 4"}));
  EXPECT_EQ(Table().PlayerTurn(), 2);
  EXPECT_EQ(Table().PlayedCards().front()->Data->PlayerIndex, 1);
}

TEST_F(NetworkTable, TheChooserWithoutAJackPicksTrixThenPassesAtOnce) {
  const std::int16_t seed = MatchSeedWhere([](CardManager& deck) { return !HoldsJack(deck, Chooser(deck)); });
  OpenNetworkTable();
  CardManager deck;
  deck.Initialize(seed);
  const int me = Chooser(deck);
  Ready(me, seed);
  ASSERT_TRUE(Table().KingdomsPanel()->IsActiveSelf());
  Table().KingdomButtons()[static_cast<std::size_t>(KingdomType::Trix)]->Click();
  EXPECT_EQ(sender.calls, (std::vector<std::string>{"kingdom " + std::to_string(me) + " 3",
                                                    "card " + std::to_string(me) + " -10 pass"}));
  EXPECT_EQ(Table().PlayerTurn(), Next(me));
  EXPECT_GE(ClipsPlayed("pass"), 1);
}

TEST_F(NetworkTable, ARemoteTrixMoveThatLeavesMeWithoutACardPassesForMe) {
  // The chooser lays a jack; I come next and hold no jack and nothing beside that jack.
  int jackSuit = -1;
  const std::int16_t seed = MatchSeedWhere([&](CardManager& deck) {
    const int c = Chooser(deck), me = Next(c);
    if (HoldsJack(deck, me)) return false;
    for (int suit = 0; suit < 4; ++suit) {
      const auto s = static_cast<CardType>(suit);
      if (Holds(deck, c, s, 11) && !Holds(deck, me, s, 10) && !Holds(deck, me, s, 12)) {
        jackSuit = suit;
        return true;
      }
    }
    return false;
  });
  OpenNetworkTable();
  CardManager deck;
  deck.Initialize(seed);
  const int chooser = Chooser(deck), me = Next(chooser);
  Ready(me, seed);
  Table().OnSyncedKingdoms(chooser, static_cast<int>(KingdomType::Trix));
  const long long passesBefore = ClipsPlayed("pass");
  Table().OnCardChoosen(chooser, DeckCard(static_cast<CardType>(jackSuit), 11)->CardIndex, false);

  EXPECT_EQ(PlayedCount(), 1);
  EXPECT_EQ(sender.calls, (std::vector<std::string>{"card " + std::to_string(me) + " -10 pass"}));
  EXPECT_EQ(Table().PlayerTurn(), Next(me));
  EXPECT_EQ(ClipsPlayed("pass"), passesBefore + 1);
}

// A remote pass: when the next turn is not mine it is refused at the guard (and, as after
// every remote Trix move that leaves the turn elsewhere, the pass sound plays here too);
// when it is mine, at the card lookup. Either way only the turn moves.
TEST_F(NetworkTable, ARemotePassMovesOnlyTheTurn) {
  struct Case {
    int seatsAfterChooser;
    const char* logged;
    long long passSounds;
  };
  for (const Case& c : {Case{2, "Gaurd pass and invalid turn", 1}, Case{1, "Card is null && ispass = True", 0}}) {
    ResetWorld();
    sender.calls.clear();
    // When it becomes my turn I hold a jack, so no pass of my own follows.
    const std::int16_t seed =
        MatchSeedWhere([&](CardManager& deck) { return HoldsJack(deck, (Chooser(deck) + c.seatsAfterChooser) % 4); });
    OpenNetworkTable();
    CardManager deck;
    deck.Initialize(seed);
    const int chooser = Chooser(deck), me = (chooser + c.seatsAfterChooser) % 4;
    Ready(me, seed);
    Table().OnSyncedKingdoms(chooser, static_cast<int>(KingdomType::Trix));
    const long long passSounds = ClipsPlayed("pass");
    EXPECT_FALSE(Table().CardSelectedWithIndex(chooser, kPassCard, true, true));
    EXPECT_EQ(ClipsPlayed("pass") - passSounds, c.passSounds) << c.logged;
    EXPECT_EQ(LinesStartingWith(c.logged), 1) << c.logged;
    EXPECT_EQ(Table().PlayerTurn(), Next(chooser)) << c.logged;
    EXPECT_EQ(PlayedCount(), 0) << c.logged;
    EXPECT_TRUE(sender.calls.empty()) << c.logged;
  }
}

TEST_F(NetworkTable, MyHighlightFollowsTheLeadSuitAfterTheSeatBeforeMeDiscarded) {
  // The chooser leads a spade, the next seat plays a heart, and I hold spades and hearts.
  const std::int16_t seed = MatchSeedWhere([](CardManager& deck) {
    const int c = Chooser(deck), me = (c + 2) % 4;
    auto holdsSuit = [&](int seat, CardType suit) {
      for (int rank = 2; rank <= 14; ++rank) {
        if (Holds(deck, seat, suit, rank)) return true;
      }
      return false;
    };
    return holdsSuit(c, CardType::Spades) && holdsSuit(Next(c), CardType::Hearts) && holdsSuit(me, CardType::Spades) &&
           holdsSuit(me, CardType::Hearts);
  });
  OpenNetworkTable();
  CardManager deck;
  deck.Initialize(seed);
  const int chooser = Chooser(deck), me = (chooser + 2) % 4;
  Ready(me, seed);
  Table().OnSyncedKingdoms(chooser, static_cast<int>(KingdomType::Latches));
  auto firstOf = [&](int seat, CardType suit) {
    for (int i = 0; i < 13; ++i) {
      if (Table().GetCard(seat, i)->Data->CardType == suit) return i;
    }
    return -1;
  };
  Table().OnCardChoosen(chooser, firstOf(chooser, CardType::Spades), false);
  Table().OnCardChoosen(Next(chooser), firstOf(Next(chooser), CardType::Hearts), false);
  ASSERT_TRUE(Table().HighLightedCards().has_value());
  ASSERT_FALSE(Table().HighLightedCards()->empty());
  for (TableCard* card : *Table().HighLightedCards()) {
    EXPECT_EQ(card->Data->CardType, CardType::Spades);
    EXPECT_EQ(card->Data->PlayerIndex, me);
  }
}

// Whatever seat the server gives this device, its own turn shows on its own frame and its
// playable cards stand up; the other frames stay dark.
TEST_F(NetworkTable, MyTurnLightsMyFrameAndLiftsMyCardsAtEverySeat) {
  for (const int me : {0, 1, 2, 3}) {
    SCOPED_TRACE("seat " + std::to_string(me));
    // The seat before mine chooses and leads, so the turn comes to me next.
    const std::int16_t seed = MatchSeedWhere([me](CardManager& deck) { return Next(Chooser(deck)) == me; });
    OpenNetworkTable();
    Ready(me, seed);
    const int chooser = (me + 3) % 4;
    Table().OnSyncedKingdoms(chooser, static_cast<int>(KingdomType::Latches));
    Table().OnCardChoosen(chooser, 0, false);
    Advance(1.0);
    ASSERT_TRUE(Table().IsLocalTurn());

    for (int seat = 0; seat < 4; ++seat) {
      engine::SceneObject* hud = Table().Players()[static_cast<std::size_t>(seat)]->NameText->GetObject().GetParent();
      engine::SceneObject* ring = hud ? hud->FindChild("TurnRing") : nullptr;
      ASSERT_NE(ring, nullptr);
      EXPECT_EQ(ring->IsActiveSelf(), seat == me) << "ring of seat " << seat;
    }
    ASSERT_TRUE(Table().HighLightedCards().has_value());
    int lifted = 0;
    for (TableCard* card : Table().Cards()) {
      const float y = card->FaceRenderer()->GetObject().GetTransform().LocalPosition().y;
      const bool playable = std::find(Table().HighLightedCards()->begin(), Table().HighLightedCards()->end(), card) !=
                            Table().HighLightedCards()->end();
      if (card->Data->PlayerIndex == me && card->Data->IsAvailable) {
        EXPECT_EQ(y > 0.0f, playable);
        lifted += y > 0.0f ? 1 : 0;
      }
    }
    EXPECT_GT(lifted, 0);
  }
}

TEST_F(NetworkTable, TheNextContractRegistersWithTheSeatOfThisOne) {
  OpenNetworkTable();
  Table().CallGameServer();
  MatchPlayer me;
  me.PlayerIndex = 3;
  Table().OnPlayerRegistered(me);
  EXPECT_EQ(GameManager::GameOrder->PreviousIndex, 3);
  world().GetScenes().LoadScene(trix::kTableScene);
  Step();
  Table().SetNetworkHandler(&sender);
  Table().CallGameServer();
  EXPECT_EQ(sender.calls, (std::vector<std::string>{"register Guest 0 -1", "register Guest 0 3"}));
}

// Another device's doubles double the deck's own cards of that seat, from that seat's next
// move on (the point every device reaches alike), so every table scores the same tricks;
// cards the seat does not hold are not touched.
TEST_F(NetworkTable, RemoteDoublesDoubleTheDecksCardsOfThatSeatOnly) {
  const std::int16_t seed = MatchSeedWhere([](CardManager& deck) {
    const int c = Chooser(deck);
    return Holds(deck, Next(c), CardType::Spades, 12) && !Holds(deck, Next(c), CardType::Hearts, 12);
  });
  OpenNetworkTable();
  CardManager deck;
  deck.Initialize(seed);
  const int chooser = Chooser(deck), doubler = Next(chooser), me = Next(doubler);
  Ready(me, seed);
  Table().OnSyncedKingdoms(chooser, static_cast<int>(KingdomType::Queens));
  const CardData spades = *DeckCard(CardType::Spades, 12);
  const CardData hearts = *DeckCard(CardType::Hearts, 12);
  Table().OnSyncedDoubles(doubler, {spades, hearts});
  EXPECT_TRUE(Table().Seat(doubler).QueenDoubleMarker(0)->IsActiveSelf());
  Table().OnCardChoosen(chooser, 0, false);
  EXPECT_FALSE(DeckCard(CardType::Spades, 12)->IsDoubled);
  Table().OnCardChoosen(doubler, 0, false);
  EXPECT_TRUE(DeckCard(CardType::Spades, 12)->IsDoubled);
  EXPECT_FALSE(DeckCard(CardType::Hearts, 12)->IsDoubled);
  // My own seat's doubles are never taken from the network.
  Table().OnSyncedDoubles(me, {hearts});
  EXPECT_FALSE(DeckCard(CardType::Hearts, 12)->IsDoubled);
}

// The winner's device may lead the next trick before this one has scored the last: the
// trick is scored first, with its own four cards.
TEST_F(NetworkTable, ALeadThatArrivesBeforeTheTrickIsScoredWaitsForTheScore) {
  for (std::int16_t seed = 1; seed < 200; ++seed) {
    ResetWorld();
    sender.calls.clear();
    CardManager deck;
    deck.Initialize(seed);
    const int chooser = Chooser(deck), me = (chooser + 3) % 4;
    OpenNetworkTable();
    Ready(me, seed);
    Table().OnSyncedKingdoms(chooser, static_cast<int>(KingdomType::Latches));
    const CardData* lead = Table().GetCard(chooser, 0)->Data;
    Table().OnCardChoosen(chooser, 0, false);
    for (int seat : {Next(chooser), Next(Next(chooser))}) Table().OnCardChoosen(seat, CardToFollow(seat, lead), false);
    ASSERT_TRUE(Table().IsLocalTurn());
    TableCard* mine = PlayableLocalCard();
    ASSERT_TRUE(Table().CardSelectedWithIndex(0, mine->Data->CardIndex, false, false));
    int winner = lead->PlayerIndex, best = lead->CardPrintedNumber;
    for (TableCard* card : Table().PlayedCards()) {
      if (card->Data->CardType == lead->CardType && card->Data->CardPrintedNumber > best) {
        best = card->Data->CardPrintedNumber;
        winner = card->Data->PlayerIndex;
      }
    }
    if (winner == me) continue;
    ASSERT_FALSE(Table().IsLocalTurn()); // the trick waits for its score
    const int next = CardToFollow(winner, nullptr);
    Table().OnCardChoosen(winner, next, false);
    EXPECT_EQ(Table().Seat(winner).Score, -15);
    EXPECT_EQ(Table().RoundTurn(), 1);
    EXPECT_EQ(Table().PlayedCards().front(), Table().GetCard(winner, next));
    EXPECT_EQ(Table().PlayerTurn(), Next(winner));
    Advance(5.0);
    int total = 0;
    for (Player* player : Table().Players()) total += player->Score;
    EXPECT_EQ(total, -15); // one trick scored, once
    return;
  }
  FAIL() << "no deal where another seat takes the first trick";
}

} // namespace
} // namespace trix::testing
