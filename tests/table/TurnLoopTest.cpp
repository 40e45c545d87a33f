// The turn loop: refused plays, who leads after a trick, the end of a contract, Trix passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/TableObserver.h"
#include "tests/table/TableFixture.h"

namespace trix::testing {
namespace {

constexpr int kKing = 13;
// Start of the line logged when a head turn begins. Counting lines with this prefix counts head
// turns, so it must match the logged text exactly.
constexpr const char* kAim = "AnimateAimTargetToPlayer: PlayerIndex = ";

// The tests choose a deal by searching seeds for the hands they need, then drive seat 0 through
// the same call a tap ends in and let the table play the other seats.
class TurnLoopTest : public TableFixture {};

struct RefusedTapCase {
  const char* name;
  std::function<void(TurnLoopTest&)> arrange;
  // -1 names no card at all.
  int cardIndex;
  bool isPass;
  std::vector<std::string> lines; // exactly what the refusal logs
};

TEST_F(TurnLoopTest, RefusedPlaysChangeNothingAndLogOnlyWhatTheyMust) {
  // The search reseeds the shared random generator many times; that does no harm because OpenTable
  // seeds it again with the chosen value.
  const auto localChooses = SeedWhere(
      [](const CardManager& d) { return Holds(d, 0, CardType::Hearts, 7) && !Holds(d, 0, CardType::Hearts, kKing); });
  // With the king in hand, choosing King_Of_Hearts opens the doubling dialog for seat 0.
  const auto localChoosesWithKing = SeedWhere(
      [](const CardManager& d) { return Holds(d, 0, CardType::Hearts, 7) && Holds(d, 0, CardType::Hearts, kKing); });
  // Seat 0 holds nothing to double, so no dialog locks its input whatever seat 2 picks.
  const auto seatTwoChooses = SeedWhere([](const CardManager& d) {
    if (!Holds(d, 2, CardType::Hearts, 7) || Holds(d, 0, CardType::Hearts, kKing)) return false;
    // Rank 12 is checked in all four suits, which relies on the CardType values running from 0 to
    // 3.
    for (int suit = 0; suit < 4; ++suit) {
      if (Holds(d, 0, static_cast<CardType>(suit), 12)) return false;
    }
    return true;
  });

  const std::vector<RefusedTapCase> cases{
      {"waiting for the opening camera move",
       [&](TurnLoopTest& t) {
         // One second in, the table is still in its opening wait and no cards are dealt.
         t.OpenTable(localChooses);
         t.Advance(1.0);
       },
       3,
       false,
       {}},
      {"contract panel open", [&](TurnLoopTest& t) { t.OpenDealtTable(localChooses); }, 3, false, {}},
      {"doubling dialog open",
       [&](TurnLoopTest& t) { t.OpenLocallyChosenTable(localChoosesWithKing, KingdomType::King_Of_Hearts); },
       3,
       false,
       {}},
      {"own play still pending",
       [&](TurnLoopTest& t) {
         t.OpenLocallyChosenTable(localChooses, KingdomType::Latches);
         // The first play is accepted, so the tap under test arrives while that one is still being
         // carried out.
         ASSERT_TRUE(t.Table().CardSelectedWithIndex(0, 0, false, false));
       },
       3,
       false,
       {}},
      {"dealt, before the computer chooser leads",
       [&](TurnLoopTest& t) {
         t.OpenDealtTable(seatTwoChooses);
         // Input is open here, so the refusal must come from there being no turn for seat 0 yet,
         // and it logs nothing.
         ASSERT_FALSE(t.Table().IsInputLocked());
       },
       3,
       false,
       {}},
      {"seat 2's turn, input open after the dialog was declined",
       [&](TurnLoopTest& t) {
         t.OpenDealtTable(seatTwoChooses);
         ASSERT_TRUE(t.RunUntil([&] { return t.PlayedCount() == 1; }, 3.0));
         // PlayerTurn still names seat 2 after its card is down, so this tap is refused as out of
         // turn, and that refusal does log a line.
         ASSERT_EQ(t.Table().PlayerTurn(), 2);
         t.Table().CancelDoubles();
       },
       3,
       false,
       {"IsNormalGameplayAndInvalidTurn"}},
      {"no such card",
       [&](TurnLoopTest& t) { t.OpenLocallyChosenTable(localChooses, KingdomType::Latches); },
       -1,
       false,
       {"Card is null && ispass = False"}},
      {"no such card, as a pass",
       [&](TurnLoopTest& t) { t.OpenLocallyChosenTable(localChooses, KingdomType::Latches); },
       -1,
       true,
       {"Card is null && ispass = True"}},
  };
  for (const RefusedTapCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    c.arrange(*this);
    // A failed ASSERT inside arrange only leaves that lambda, so the test has to stop itself here
    // before using a half-prepared table.
    if (HasFatalFailure()) return;
    const int played = PlayedCount();
    const int turn = Table().PlayerTurn();
    const bool locked = Table().IsInputLocked();
    // Arranging the table logs lines of its own; they must go before the tap so that only the
    // refusal's lines are compared.
    log.Clear();
    EXPECT_FALSE(Table().CardSelectedWithIndex(0, c.cardIndex, false, c.isPass));
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) lines.push_back(line.text);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(PlayedCount(), played);
    EXPECT_EQ(Table().PlayerTurn(), turn);
    EXPECT_EQ(Table().IsInputLocked(), locked);
    if (c.cardIndex >= 0) {
      TableCard* card = Table().GetCard(0, c.cardIndex);
      // Data is null when nothing has been dealt; otherwise the refused card must still be in the
      // hand.
      EXPECT_TRUE(!card->Data || card->Data->IsAvailable);
    }
  }
}

// Records each turn's event with the number of head turns logged so far.
class TurnRecorder final : public TableObserver {
 public:
  // The aims callback runs at the moment of each event, so the count belongs to that event. Tests
  // that don't look at head turns pass one returning 0.
  TurnRecorder(TableFixture& fixture, std::function<int()> aims) : _aims(std::move(aims)) { (void)fixture; }
  struct Event {
    bool pass;
    int seat;
    int aimsSoFar;
  };
  void OnCardPlayed(int seat, const CardData&) override { events.push_back({false, seat, _aims()}); }
  void OnPass(int seat) override { events.push_back({true, seat, _aims()}); }
  void OnTrickScored(const std::vector<CardAction>& actions) override {
    // One winner and one turn are pushed per scored trick, so the two lists share indexes. -2
    // marks a trick without actions and -99 an unset table; neither can be mistaken for -1, a real
    // turn value.
    winners.push_back(actions.empty() ? -2 : actions.front().LatcheIndex);
    turnAfterScoring.push_back(table ? table->PlayerTurn() : -99);
  }
  void OnContractEnded(KingdomType, const std::vector<int>&) override { ended++; }

  // Set after the table is open, because the observer is handed over before the GameManager
  // exists.
  GameManager* table = nullptr;
  std::vector<Event> events;
  std::vector<int> winners;
  std::vector<int> turnAfterScoring;
  int ended = 0;

 private:
  std::function<int()> _aims;
};

TEST_F(TurnLoopTest, ATrickWonBySeatZeroLetsItLeadTheNext) {
  const auto seed = SeedWhere([](const CardManager& d) { return Holds(d, 0, CardType::Hearts, 7); });
  TurnRecorder recorder(*this, [] { return 0; });
  OpenLocallyChosenTable(seed, KingdomType::Latches, {.observer = &recorder});
  recorder.table = &Table();
  // Nothing is lit for the chooser's first lead: any card goes.
  EXPECT_FALSE(Table().HighLightedCards().has_value());
  // Seat 0 leads any card here; what matters is only that play gets going.
  ASSERT_TRUE(Table().CardSelectedWithIndex(0, 12, false, false));

  const auto wonByZero = [&] {
    return std::find(recorder.winners.begin(), recorder.winners.end(), 0) != recorder.winners.end();
  };
  ASSERT_TRUE(RunPlayingLocal(wonByZero, 200.0)) << "seat 0 never took a trick";
  const auto k = static_cast<std::size_t>(std::find(recorder.winners.begin(), recorder.winners.end(), 0) -
                                          recorder.winners.begin());
  // After scoring, the turn rests one before the winner so that the next advance lands on it. For
  // seat 0 that is -1 and not a wrapped 3; for seat 3 it is 2.
  EXPECT_EQ(recorder.turnAfterScoring[k], -1);
  for (std::size_t i = 0; i < recorder.winners.size(); ++i) {
    EXPECT_EQ(recorder.turnAfterScoring[i], recorder.winners[i] - 1);
  }
  // Steps without playing for seat 0, so its turn is still open when the checks below read it.
  ASSERT_TRUE(RunUntil([&] { return Table().IsLocalTurn(); }, 5.0));
  EXPECT_EQ(Table().PlayerTurn(), 0);
  EXPECT_EQ(Table().RoundTurn(), 0) << "seat 0 leads the next trick";
}

TEST_F(TurnLoopTest, AContractEndingMidDealCancelsThePendingTurnAndEndsThreeSecondsLater) {
  // King of Hearts ends when the king falls, usually well before the last trick.
  const auto seed = SeedWhere(
      [](const CardManager& d) { return Holds(d, 0, CardType::Hearts, 7) && !Holds(d, 0, CardType::Hearts, kKing); });
  TurnRecorder recorder(*this, [] { return 0; });
  OpenLocallyChosenTable(seed, KingdomType::King_Of_Hearts, {.observer = &recorder});
  ASSERT_TRUE(RunPlayingLocal([&] { return log.Contains("GaurdEnd"); }, 300.0));

  // The turn already scheduled must be gone, otherwise another card would fall during the wait for
  // the end.
  EXPECT_FALSE(Table().IsInvoking("ExecuteNextTurnAutomatic"));
  EXPECT_TRUE(Table().IsInvoking("EndGame"));
  const int played = PlayedCount();
  // If the king fell in the last trick there would be no further turn to cancel, and the test
  // would prove nothing.
  ASSERT_LT(played, 52) << "pick a deal whose king falls before the last trick";
  const double endAt = Now();

  Advance(3.0 - 2 * kFrame);
  EXPECT_EQ(recorder.ended, 0);
  // Starting two frames early with a limit of four brackets the due time, so an end that comes too
  // early or too late fails.
  ASSERT_TRUE(RunUntil([&] { return recorder.ended == 1; }, 4 * kFrame));
  EXPECT_NEAR(Now() - endAt, 3.0, kFrame + 1e-6);
  EXPECT_EQ(PlayedCount(), played) << "no turn after the end";
  int inHands = 0;
  for (TableCard* card : Table().Cards()) inHands += card->Data->IsAvailable ? 1 : 0;
  // A card is either played or still available, so the two counts must add up to 52.
  EXPECT_EQ(inHands, 52 - played);
  EXPECT_TRUE(Table().TrixFinishedOrder().empty()) << "only Trix keeps a finishing order";
}

TEST_F(TurnLoopTest, TrixPassesSoundButOnlyTheLocalSeatsPassTurnsTheHeads) {
  const auto seed = SeedWhere(
      [](const CardManager& d) { return Holds(d, 0, CardType::Hearts, 7) && Holds(d, 0, CardType::Spades, 11); });
  // The log is not cleared during this test, so the count only grows and differences between
  // events are meaningful.
  TurnRecorder recorder(*this, [this] { return LinesStartingWith(kAim); });
  OpenLocallyChosenTable(seed, KingdomType::Trix, {.observer = &recorder});
  std::vector<bool> passSounded;
  const auto passes = [&] {
    return std::count_if(recorder.events.begin(), recorder.events.end(), [](const auto& e) { return e.pass; });
  };
  long long seenPasses = 0;
  ASSERT_TRUE(RunPlayingLocal(
      [&] {
        // The end condition is evaluated once per frame, so it doubles as a probe: a new pass is
        // seen before the next frame can play another clip. Passes in the same frame share one
        // entry.
        if (passes() > seenPasses) {
          seenPasses = passes();
          const auto* last = GameConstatnts::SFXManager->Source()->LastPlayed();
          passSounded.push_back(last && last->clip.name == "pass");
        }
        return recorder.ended == 1;
      },
      900.0));

  ASSERT_GT(seenPasses, 0) << "pick a deal with passes";
  for (bool sounded : passSounded) EXPECT_TRUE(sounded);
  const auto& events = recorder.events;
  int computerPasses = 0;
  // The chooser's opening play comes without a turn start; every turn after it has one.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    const bool computerPass = events[i].pass && events[i].seat != 0;
    computerPasses += computerPass ? 1 : 0;
    // The difference is the number of head turns begun between two events. If seat 1 plays at
    // count 5, the next event reads 6; if seat 2 then passes at 6, the following event still reads
    // 6.
    EXPECT_EQ(events[i + 1].aimsSoFar - events[i].aimsSoFar, computerPass ? 0 : 1)
        << "turn " << i << (events[i].pass ? " pass" : " play") << " of seat " << events[i].seat;
  }
  // Without a computer pass the expected 0 above would never have been tested.
  EXPECT_GT(computerPasses, 0);
  ASSERT_EQ(Table().TrixFinishedOrder().size(), 4u);
}

} // namespace
} // namespace trix::testing
