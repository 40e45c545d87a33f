// Choosing the contract (the panel, the label in both languages, the computer's choice) and
// doubling the King of Hearts and the queens.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/media/Localization.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "table/Player.h"
#include "tests/table/TableFixture.h"

namespace trix::testing {
namespace {

// Plays the opening of a round: who picks the contract, what that choice opens, and which cards
// end up doubled. Each test first looks for a seed whose deal meets a condition, then opens the
// table with it, so it knows who holds what. The holder of the 7 of Hearts is the chooser; with it
// at seat 0 the local player decides, otherwise a computer seat does. The tests then click buttons
// and read the result from the table, the seats' markers and the log. Those that loop over cases
// call ResetWorld before each new table.
constexpr int kJack = 11;
constexpr int kQueen = 12;
constexpr int kKing = 13;

// A null button counts as not shown, so a missing one fails a check for true instead of crashing
// the test.
bool Shown(engine::Button* button) { return button && button->GetObject().IsActiveSelf(); }
bool Shown(engine::SceneObject* marker) { return marker && marker->IsActiveSelf(); }
// The colour is how a doubling button shows that it is pressed. Unlike Shown, this needs a button
// that exists.
bool IsYellow(engine::Button* button) {
  return button->GetObject().GetComponentInChildren<engine::Picture>(true)->Color() == engine::Color::Yellow();
}

class ContractChoiceTest : public TableFixture {
 protected:
  // Collects from all four seats. The loop must go by reference, because the pointers lead into
  // the table's own deck and are later compared by address.
  std::vector<CardData*> Doubled() {
    std::vector<CardData*> doubled;
    for (CardData& card : Table().Deck().Cards()) {
      if (card.IsDoubled) doubled.push_back(&card);
    }
    return doubled;
  }
  CardData* DeckCard(CardType suit, int rank) { return Table().Deck().GetCard(suit, rank); }
};

TEST_F(ContractChoiceTest, ThePanelOffersOnlyTheContractsNotYetChosenInTheRound) {
  const auto seed = SeedWhere([](const CardManager& deck) { return Holds(deck, 0, CardType::Hearts, 7); });
  OpenTable(seed);
  // Has to be in place before StartGame, as the panel's offer depends on it. Queens and Trix are
  // the two false entries below, at 1 and 3; None takes no button away.
  GameConstatnts::PastKingdoms = {KingdomType::None, KingdomType::Queens, KingdomType::Trix};
  Step();
  Table().StartGame();
  // A seed of 0 or more is the sign that the cards have been dealt.
  ASSERT_TRUE(RunUntil([&] { return Table().DealSeed() >= 0; }, 2.0));

  EXPECT_TRUE(Table().KingdomsPanel()->IsActiveSelf());
  EXPECT_TRUE(Table().IsInputLocked());
  const std::array<bool, 5> expected{true, false, true, false, true}; // in contract value order
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Shown(Table().KingdomButtons()[i]), expected[i]) << ToString(AllKingdoms[i]);
  }
}

TEST_F(ContractChoiceTest, TheLocalChoiceSetsTheContractMarksTheChooserAndOpensPlay) {
  const auto seed = SeedWhere([](const CardManager& deck) { return Holds(deck, 0, CardType::Hearts, 7); });
  OpenDealtTable(seed);
  const std::string name = Table().Players()[0]->NameText->Text();
  // The buttons are indexed by the contract's own value.
  Table().KingdomButtons()[static_cast<std::size_t>(KingdomType::Latches)]->Click();

  EXPECT_EQ(Table().CardLogic()->KingdomType, KingdomType::Latches);
  EXPECT_FALSE(Table().KingdomsPanel()->IsActiveSelf());
  EXPECT_FALSE(Table().IsInputLocked());
  EXPECT_FALSE(Table().DoublesDialog()->IsActiveSelf()) << "nobody can double in Latches";
  // Must be an ASSERT: it proves that the line exists, so the search below cannot return the end,
  // which is then dereferenced.
  ASSERT_EQ(log.Count("SetKingDomType GameOrder.IsFirstPlayer = true"), 1);
  const auto line = std::find_if(log.Lines().begin(), log.Lines().end(), [](const auto& l) {
    return l.text == "SetKingDomType GameOrder.IsFirstPlayer = true";
  });
  EXPECT_EQ(line->type, engine::LogType::Error);
  // The chooser is marked beside its name, not in it.
  EXPECT_EQ(Table().Players()[0]->NameText->Text(), name);
  EXPECT_TRUE(Table().Players()[0]->IsChooser);
  EXPECT_EQ(Table().KingdomText()->Text(), "Latches");
  // The choice is added at the end of the same list that decides what the panel offers.
  EXPECT_EQ(GameConstatnts::PastKingdoms.back(), KingdomType::Latches);
  EXPECT_TRUE(Doubled().empty());
}

TEST_F(ContractChoiceTest, TheContractLabelSpellsTheNameWithSpacesInTheTablesLanguage) {
  const auto seed = SeedWhere([](const CardManager& deck) { return Holds(deck, 0, CardType::Hearts, 7); });
  const engine::Localization arabic(engine::Language::Arabic);
  const std::string arabicKing = arabic.GetDisplayText("King Of Hearts");
  // If the lookup just gave the key back, the Arabic cases would prove nothing about translation.
  ASSERT_NE(arabicKing, "King Of Hearts");
  struct Case {
    engine::Language language;
    KingdomType kingdom;
    std::string label;
  };
  const Case cases[] = {
      {engine::Language::English, KingdomType::King_Of_Hearts, "King of Hearts"},
      {engine::Language::English, KingdomType::Diamond, "Diamonds"},
      {engine::Language::Arabic, KingdomType::King_Of_Hearts, arabicKing},
      {engine::Language::Arabic, KingdomType::Queens, arabic.GetDisplayText("Queens")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetWorld();
    // Belongs between the reset and the opening of the table, so that the table is built with this
    // language in place.
    world().AddService(std::make_unique<engine::Localization>(c.language));
    OpenLocallyChosenTable(seed, c.kingdom);
    EXPECT_EQ(Table().KingdomText()->Text(), c.label);
  }
}

// The local seat answers the doubling dialog; the computer seats double all they may.
struct LocalDoublingCase {
  const char* name;
  KingdomType kingdom;
  std::function<bool(const CardManager&)> deal; // besides seat 0 holding the 7 of Hearts
  // Each press toggles the button, so only an odd number leaves the king chosen.
  int kingPresses;
  // Suit numbers, which are also the indexes of the queen buttons and markers: 0 Spades, 1 Hearts,
  // 2 Diamond, 3 Caro.
  std::vector<int> queenPresses;
  bool kingShown;
  // By suit number, true for the queens that seat 0 holds when the contract is Queens.
  std::array<bool, 4> queensShown;
  // Of seat 0's cards, those doubled after confirming.
  std::vector<std::pair<CardType, int>> localDoubled;
  // Whether seat 0 shows the king as doubled after the confirm. It differs from kingShown, which
  // is about the button on offer: two presses give true there and false here.
  bool kingMarker;
  std::array<bool, 4> queenMarkers;
};

TEST_F(ContractChoiceTest, DoublingPathsOfTheLocalAndTheComputerSeats) {
  const std::vector<LocalDoublingCase> cases{
      {"queens of hearts and clubs, only clubs chosen",
       KingdomType::Queens,
       [](const CardManager& d) {
         // One computer seat holds both other queens.
         return Holds(d, 0, CardType::Hearts, kQueen) && Holds(d, 0, CardType::Caro, kQueen) &&
                !Holds(d, 0, CardType::Spades, kQueen) &&
                Holder(d, CardType::Spades, kQueen) == Holder(d, CardType::Diamond, kQueen);
       },
       0,
       {3},
       false,
       {false, true, false, true},
       {{CardType::Caro, kQueen}},
       false,
       {false, false, false, true}},
      {"king pressed twice is white again and doubles nothing",
       KingdomType::King_Of_Hearts,
       [](const CardManager& d) { return Holds(d, 0, CardType::Hearts, kKing); },
       2,
       {},
       true,
       {false, false, false, false},
       {},
       false,
       {false, false, false, false}},
      {"king pressed once",
       KingdomType::King_Of_Hearts,
       [](const CardManager& d) { return Holds(d, 0, CardType::Hearts, kKing); },
       1,
       {},
       true,
       {false, false, false, false},
       {{CardType::Hearts, kKing}},
       true,
       {false, false, false, false}},
      {"all four queens, two chosen",
       KingdomType::Queens,
       [](const CardManager& d) {
         // With all four queens at seat 0 no computer seat has anything to double, so each doubled
         // card comes from the two presses.
         return Holds(d, 0, CardType::Spades, kQueen) && Holds(d, 0, CardType::Hearts, kQueen) &&
                Holds(d, 0, CardType::Diamond, kQueen) && Holds(d, 0, CardType::Caro, kQueen);
       },
       0,
       {0, 2},
       false,
       {true, true, true, true},
       {{CardType::Spades, kQueen}, {CardType::Diamond, kQueen}},
       false,
       {true, false, true, false}},
  };
  for (const LocalDoublingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    // The 7 of Hearts makes seat 0 the chooser, and the case adds what else the deal must hold.
    const auto seed =
        SeedWhere([&](const CardManager& deck) { return Holds(deck, 0, CardType::Hearts, 7) && c.deal(deck); });
    OpenLocallyChosenTable(seed, c.kingdom);

    GameManager& table = Table();
    ASSERT_TRUE(table.DoublesDialog()->IsActiveSelf());
    EXPECT_TRUE(table.IsInputLocked());
    EXPECT_EQ(Shown(table.KingHeartsDoubleButton()), c.kingShown);
    for (std::size_t q = 0; q < 4; ++q) EXPECT_EQ(Shown(table.QueenDoubleButtons()[q]), c.queensShown[q]) << q;

    // The computer seats have doubled everything they may, and show it.
    for (int seat = 1; seat < 4; ++seat) {
      const Player& player = *table.Players()[static_cast<std::size_t>(seat)];
      const bool king =
          c.kingdom == KingdomType::King_Of_Hearts && DeckCard(CardType::Hearts, kKing)->PlayerIndex == seat;
      EXPECT_EQ(Shown(player.KingHeartsDoubleMarker()), king) << "seat " << seat;
      for (int q = 0; q < 4; ++q) {
        CardData* queen = DeckCard(static_cast<CardType>(q), kQueen);
        // A queen's marker belongs at the seat that holds her, and only in the Queens contract. In
        // the first case one computer seat therefore shows two markers, Spades and Diamond, and
        // the other two show none.
        const bool held = c.kingdom == KingdomType::Queens && queen->PlayerIndex == seat;
        EXPECT_EQ(Shown(player.QueenDoubleMarker(q)), held) << "seat " << seat << " queen " << q;
        // Queens in other hands are left out, since seat 0 has not confirmed yet and its queens
        // are checked further down. In the king's contract held is false, so a queen here must
        // stay undoubled.
        if (queen->PlayerIndex == seat) {
          EXPECT_EQ(queen->IsDoubled, held);
        }
      }
      if (king) {
        EXPECT_TRUE(DeckCard(CardType::Hearts, kKing)->IsDoubled);
      }
    }

    for (int i = 0; i < c.kingPresses; ++i) table.KingHeartsDoubleButton()->Click();
    for (int q : c.queenPresses) table.QueenDoubleButtons()[static_cast<std::size_t>(q)]->Click();
    // In the Queens cases the king's button is not on offer, so its colour says nothing.
    if (c.kingShown) {
      // Two presses give 2 % 2 = 0, so the button must not be yellow; one press gives 1 and it
      // must be.
      EXPECT_EQ(IsYellow(table.KingHeartsDoubleButton()), c.kingPresses % 2 == 1);
    }
    table.SubmitDoublesButton()->Click();

    EXPECT_FALSE(table.DoublesDialog()->IsActiveSelf());
    EXPECT_FALSE(table.IsInputLocked());
    std::vector<CardData*> expected;
    for (const auto& [suit, rank] : c.localDoubled) expected.push_back(DeckCard(suit, rank));
    std::vector<CardData*> localDoubled;
    for (CardData* card : Doubled()) {
      // The computer seats doubled their cards before the dialog was answered, so they have to be
      // left out here.
      if (card->PlayerIndex == 0) localDoubled.push_back(card);
    }
    // Both lists point into the same deck, so sorting by address makes them equal whenever they
    // name the same cards, in whatever order the case lists them.
    std::sort(expected.begin(), expected.end());
    std::sort(localDoubled.begin(), localDoubled.end());
    EXPECT_EQ(localDoubled, expected);
    const Player& me = *table.Players()[0];
    EXPECT_EQ(Shown(me.KingHeartsDoubleMarker()), c.kingMarker);
    for (int q = 0; q < 4; ++q) EXPECT_EQ(Shown(me.QueenDoubleMarker(q)), c.queenMarkers[static_cast<std::size_t>(q)]);
  }
}

TEST_F(ContractChoiceTest, DecliningOnlyUnlocksAndAConfirmWithoutRightsOnlyCloses) {
  const auto seed = SeedWhere([](const CardManager& deck) {
    return Holds(deck, 0, CardType::Hearts, 7) && Holds(deck, 0, CardType::Hearts, kKing);
  });
  OpenLocallyChosenTable(seed, KingdomType::King_Of_Hearts);
  GameManager& table = Table();
  ASSERT_TRUE(table.DoublesDialog()->IsActiveSelf());
  table.KingHeartsDoubleButton()->Click();
  // Called directly and not through a button, so only the method's own effect is seen: input is
  // unlocked and the dialog stays open.
  table.CancelDoubles();
  EXPECT_FALSE(table.IsInputLocked());
  EXPECT_TRUE(table.DoublesDialog()->IsActiveSelf()) << "the dialog's own wiring hides it";
  // The king was pressed before the cancel, so this shows that a press alone doubles nothing; the
  // doubling waits for the confirm.
  EXPECT_TRUE(Doubled().empty());

  // In a contract without doubling rights the confirm just closes the dialog.
  table.CardLogic()->KingdomType = KingdomType::Latches;
  // Opens the dialog by hand, since a Latches contract does not open it by itself.
  table.ShowDoubles({}, true);
  table.KingHeartsDoubleButton()->Click();
  table.SubmitDoubles();
  EXPECT_FALSE(table.DoublesDialog()->IsActiveSelf());
  EXPECT_FALSE(table.IsInputLocked());
  EXPECT_TRUE(Doubled().empty());
}

TEST_F(ContractChoiceTest, TheLocalChooserOfTrixWithoutAJackPassesItsFirstPlay) {
  const auto seed = SeedWhere([](const CardManager& deck) {
    if (!Holds(deck, 0, CardType::Hearts, 7)) return false;
    for (int suit = 0; suit < 4; ++suit) {
      // One jack in any suit rules the deal out, because seat 0 could then lay a card instead of
      // passing.
      if (Holds(deck, 0, static_cast<CardType>(suit), kJack)) return false;
    }
    return true;
  });
  OpenDealtTable(seed);
  Step(); // a phase that is not zero
  // Read before the click, since the expected delay at the end is counted from this moment.
  const double phase = Table().Phase();
  const double pressedAt = Now();
  Table().KingdomButtons()[static_cast<std::size_t>(KingdomType::Trix)]->Click();

  // A list that is there but empty means that no card may be laid, which is not the same as having
  // no list.
  ASSERT_TRUE(Table().HighLightedCards().has_value());
  EXPECT_TRUE(Table().HighLightedCards()->empty());
  EXPECT_EQ(log.Count("Pass"), 1);
  Step();
  EXPECT_EQ(ClipsPlayed("pass"), 1);
  // The pass is logged and heard at once, but the turn stays with seat 0 until the delay is over.
  EXPECT_EQ(Table().PlayerTurn(), 0);
  ASSERT_TRUE(RunUntil([&] { return Table().PlayerTurn() == 1; }, 5.0));
  // One frame of tolerance, because the change of turn is noticed only from frame to frame; the
  // tiny rest is for rounding.
  EXPECT_NEAR(Now() - pressedAt, phase + 2.0 * kBeat, kFrame + 1e-6);
}

TEST_F(ContractChoiceTest, TheLocalChooserOfTrixMayLayOnlyItsJacks) {
  const auto seed = SeedWhere([](const CardManager& deck) {
    // The jacks of Hearts and Caro are left open, so the number of highlighted cards depends on
    // the seed.
    return Holds(deck, 0, CardType::Hearts, 7) && Holds(deck, 0, CardType::Spades, kJack) &&
           !Holds(deck, 0, CardType::Diamond, kJack);
  });
  OpenLocallyChosenTable(seed, KingdomType::Trix);
  ASSERT_TRUE(Table().HighLightedCards().has_value());
  // This alone would pass on an empty list; the accepted Jack of Spades at the end shows that
  // there is something to lay.
  for (TableCard* card : *Table().HighLightedCards()) EXPECT_EQ(card->Data->CardPrintedNumber, kJack);
  // The refused card is tried first, so the turn is still seat 0's when the jack follows.
  EXPECT_FALSE(Table().CardSelectedWithIndex(0, LocalCard(CardType::Hearts, 7)->Data->CardIndex, false, false));
  EXPECT_TRUE(log.Contains("PlayerDoesnotHaveAValidHighlightedCard"));
  EXPECT_TRUE(Table().CardSelectedWithIndex(0, LocalCard(CardType::Spades, kJack)->Data->CardIndex, false, false));
}

// A computer chooser: its own choice, its own doubles, and the others' doubling.
struct ComputerChoiceCase {
  const char* name;
  // The contract the computer must arrive at by itself; the seed search drops deals that lead to
  // another.
  KingdomType picks;
  std::function<bool(const CardManager&)> deal;
  // Whether seat 0 is asked to double, which needs a doubling contract and a card of its own to
  // double.
  bool dialog;
};

TEST_F(ContractChoiceTest, AComputerChooserDecidesAndOnlyDoublingContractsOpenTheDialog) {
  const std::vector<ComputerChoiceCase> cases{
      // Seat 0 holds the King of Hearts, but nobody doubles in Latches.
      {"Latches", KingdomType::Latches, [](const CardManager& d) { return Holds(d, 0, CardType::Hearts, kKing); },
       false},
      {"King_Of_Hearts, seat 0 without the king", KingdomType::King_Of_Hearts, [](const CardManager&) { return true; },
       false},
      {"Queens, seat 0 with a queen", KingdomType::Queens,
       [](const CardManager& d) { return Holds(d, 0, CardType::Diamond, kQueen); }, true},
  };
  for (const ComputerChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    int chooser = -1;
    const auto seed = SeedWhere([&](CardManager& deck) {
      chooser = Holder(deck, CardType::Hearts, 7);
      // Seat 0 as chooser would open the panel instead of letting a computer decide.
      if (chooser == 0 || !c.deal(deck)) return false;
      // What the chooser will pick, worked out on a copy of the deal.
      TrixLogic scratch(deck);
      std::vector<CardData*> hand;
      for (CardData* card : deck.GetPlayerCards(chooser)) hand.push_back(card);
      // The same history as in a first round. If it differed from the table's list, the table
      // could pick another contract than the one worked out here.
      const std::vector<KingdomType> past{KingdomType::None};
      return scratch.DetermineKingdoms(hand, past) == c.picks;
    });
    OpenDealtTable(seed);
    GameManager& table = Table();
    // Looked up again in the cards actually dealt, so the checks do not rest on what the search
    // left in the variable.
    chooser = Holder(table.Deck(), CardType::Hearts, 7);
    EXPECT_EQ(table.CardLogic()->KingdomType, c.picks);
    EXPECT_EQ(table.DoublesDialog()->IsActiveSelf(), c.dialog);
    EXPECT_FALSE(table.KingdomsPanel()->IsActiveSelf());
    for (std::size_t seat = 0; seat < 4; ++seat) {
      EXPECT_EQ(table.Players()[seat]->IsChooser, static_cast<int>(seat) == chooser) << seat;
    }
    // The chooser's penalty cards are doubled by its own choice.
    for (CardData& card : table.Deck().Cards()) {
      // All four queens in Queens, one card in King_Of_Hearts, and none in Latches, where each
      // card must stay undoubled.
      const bool penalty = (c.picks == KingdomType::Queens && card.CardPrintedNumber == kQueen) ||
                           (c.picks == KingdomType::King_Of_Hearts && card.Is(CardType::Hearts, kKing));
      // Seat 0's cards are left out because its dialog has not been answered at this point.
      if (card.PlayerIndex != 0) {
        EXPECT_EQ(card.IsDoubled, penalty) << card.ToString();
      }
    }
    EXPECT_TRUE(log.Contains("GameOrder.CurrentPlayer(_playersCount) = " + std::to_string(chooser)));
    EXPECT_TRUE(log.Contains("SetKingDomType GameOrder.IsFirstPlayer oooops false"));
  }
}

} // namespace
} // namespace trix::testing
