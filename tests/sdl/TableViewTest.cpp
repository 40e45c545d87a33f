// What the windowed table adds, headless: the fader fades from black and hides itself, the
// playable cards stand higher than the others, played cards lie turned by a few degrees, the
// seats' people show the table's Throw, Win and Lose triggers; the results name their
// contracts and stay until tapped, the chooser wears the crown, a refused tap says why, the
// last trick shows on request, and the back key asks before leaving.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/media/Animator.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "presentation/OnClickScript.h"
#include "presentation/TableHudViews.h"
#include "presentation/TableView.h"
#include "rules/GameConstatnts.h"
#include "table/Player.h"
#include "tests/table/TableFixture.h"

namespace trix::testing {
namespace {

class TableViewTest : public TableFixture {};

TEST_F(TableViewTest, TheFaderFadesFromBlackAndHidesItselfWhenDone) {
  OpenTable(3);
  engine::SceneObject* fader = world().GetScenes().FindObject("Fader", true);
  ASSERT_NE(fader, nullptr);
  ASSERT_TRUE(RunUntil([&] { return fader->IsActiveSelf(); }, 30.0));
  auto* picture = fader->GetComponent<engine::Picture>();
  float last = picture->Color().a;
  EXPECT_FLOAT_EQ(last, 1.0f);
  const double shown = Now();
  while (fader->IsActiveSelf() && Now() - shown < 2.0) {
    Step();
    if (!fader->IsActiveSelf()) break;
    EXPECT_LE(picture->Color().a, last);
    EXPECT_EQ(picture->Color().r, 0.0f);
    last = picture->Color().a;
  }
  EXPECT_FALSE(fader->IsActiveSelf());
  EXPECT_NEAR(Now() - shown, FadeFromBlack::kSeconds, 2 * kFrame);
}

TEST_F(TableViewTest, PlayableCardsStandHigherAndPlayedOnesLieTurned) {
  // The local seat holds the 7 of hearts, so it chooses the first contract.
  OpenLocallyChosenTable(SeedWhere([](const CardManager& deck) { return Holds(deck, 0, CardType::Hearts, 7); }),
                         KingdomType::Latches);
  ASSERT_TRUE(RunUntil([&] { return Table().IsLocalTurn(); }, 60.0));
  Advance(0.3);
  const auto& playable = Table().HighLightedCards();
  int lifted = 0;
  int resting = 0;
  for (int i = 0; i < 13; ++i) {
    TableCard* card = Table().GetCard(0, i);
    const float y = card->FaceRenderer()->GetObject().GetTransform().LocalPosition().y;
    const bool mayPlay = !playable || std::find(playable->begin(), playable->end(), card) != playable->end();
    EXPECT_EQ(y > 0.0f, mayPlay) << i;
    (mayPlay ? lifted : resting)++;
  }
  EXPECT_GT(lifted, 0);

  // Let the trick run: the cards on the table lie turned, never more than four degrees.
  ASSERT_TRUE(RunPlayingLocal([&] { return Table().PlayedCards().size() >= 3; }, 60.0));
  Step();
  for (TableCard* card : Table().PlayedCards()) {
    const glm::vec3 angles = card->FaceRenderer()->GetObject().GetTransform().LocalEulerAngles();
    const float roll = std::remainder(angles.z, 360.0f);
    EXPECT_LE(std::abs(roll), 4.01f);
  }
}

// The people at the table, and the local seat's own person in its frame.
TEST_F(TableViewTest, SeatPeopleShowTheirTriggers) {
  OpenDealtTable(9);
  Player& across = *Table().Players()[2];
  Player& local = *Table().Players()[0];
  ASSERT_NE(local.Animator, nullptr) << "the local seat has no person";
  auto* person = across.Animator->GetObject().GetComponent<SeatCharacter>();
  ASSERT_NE(person, nullptr);
  auto* framed = local.NameText->GetObject().GetParent()->FindChild("Avatar")->GetComponent<FramedCharacter>();
  ASSERT_NE(framed, nullptr);
  EXPECT_EQ(framed->Avatar(), GameConstatnts::AvatarDebugIndex % 10);
  auto* body = person->GetObject().FindChild("Body")->GetComponent<engine::SpriteRenderer>();
  auto* framedBody = framed->GetObject().FindChild("Body")->GetComponent<engine::Picture>();
  struct Seat {
    Player* player;
    std::function<std::string()> pose;
    std::function<std::string()> sprite;
  };
  const Seat seats[] = {{&across, [&] { return person->Pose(); }, [&] { return body->Sprite(); }},
                        {&local, [&] { return framed->Pose(); }, [&] { return framedBody->Sprite(); }}};
  struct Case {
    const char* trigger;
    const char* pose;
  };
  for (const Seat& seat : seats) {
    for (const Case& c : {Case{"Throw", "throw"}, Case{"Win", "win"}, Case{"Lose", "lose"}}) {
      seat.player->Animator->SetTrigger(c.trigger);
      Step();
      EXPECT_EQ(seat.pose(), c.pose) << seat.player->Name;
      EXPECT_TRUE(seat.sprite().ends_with(std::string("_") + c.pose)) << seat.sprite();
    }
    // A throw is a short flick: back to rest within half a second.
    seat.player->Animator->SetTrigger("Throw");
    Step();
    Advance(0.5);
    EXPECT_EQ(seat.pose(), "idle") << seat.player->Name;
  }
}

engine::SceneObject* Find(engine::World& world, const char* name) { return world.GetScenes().FindObject(name, true); }

TEST_F(TableViewTest, ResultsNameTheirContractsAndStayUntilTappedAndTheChooserWearsTheCrown) {
  OpenLocallyChosenTable(SeedWhere([](const CardManager& deck) { return Holds(deck, 0, CardType::Hearts, 7); }),
                         KingdomType::King_Of_Hearts);
  Step();
  for (std::size_t seat = 0; seat < 4; ++seat) {
    Player& player = *Table().Players()[seat];
    ASSERT_NE(player.ChooserMark, nullptr);
    EXPECT_EQ(player.ChooserMark->IsActiveSelf(), seat == 0) << seat;
    EXPECT_EQ(player.NameText->Text().find('('), std::string::npos) << player.NameText->Text();
  }
  EXPECT_EQ(Table().Players()[0]->ChooserText->Text(), "chooses this round");
  engine::SceneObject* results = Find(world(), "Results");
  ASSERT_NE(results, nullptr);
  EXPECT_FALSE(results->IsActiveSelf()) << "nothing to show before the first contract ends";

  ASSERT_TRUE(RunPlayingLocal([&] { return Table().HasEnded(); }, 900.0));
  Step();
  ASSERT_TRUE(results->IsActiveSelf());
  EXPECT_EQ(Find(world(), "Row0")->GetComponent<engine::Label>()->Text(), "King of Hearts");
  EXPECT_EQ(Find(world(), "Row1")->GetComponent<engine::Label>()->Text(), "");
  EXPECT_FALSE(Find(world(), "Result4")->IsActiveSelf()) << "a row without a contract shows no zeros";
  // The game totals stand under the rows and beside each seat's name.
  const std::vector<int> scores = GameManager::GameOrder->GetMatchResult();
  for (int seat = 0; seat < 4; ++seat) {
    const std::string total = std::to_string(scores[static_cast<std::size_t>(seat)]);
    EXPECT_EQ(Find(world(), ("Total" + std::to_string(seat)).c_str())->GetComponent<engine::Label>()->Text(), total);
  }
  // A tap puts it away; it stays away for the rest of this table.
  results->GetComponent<engine::Button>()->Click();
  Step();
  EXPECT_FALSE(results->IsActiveSelf());
  Advance(1.0);
  EXPECT_FALSE(results->IsActiveSelf());
}

TEST_F(TableViewTest, TheNextTableShowsTheResultsUntilItsFirstCard) {
  OpenDealtTable(5);
  GameManager* first = &Table();
  ASSERT_TRUE(RunPlayingLocal([&] { return &Table() != first && Table().CardLogic(); }, 1800.0));
  engine::SceneObject* results = Find(world(), "Results");
  ASSERT_TRUE(RunPlayingLocal([&] { return results->IsActiveSelf(); }, 10.0)) << "shown when the table opens";
  ASSERT_TRUE(RunPlayingLocal([&] { return !Table().PlayedCards().empty(); }, 60.0));
  Step();
  EXPECT_FALSE(results->IsActiveInHierarchy());
}

TEST_F(TableViewTest, ARefusedTapSaysWhyOverTheHand) {
  // The local seat leads Latches; then, on the second trick's lead, it holds the led suit
  // and another one.
  OpenLocallyChosenTable(SeedWhere([](const CardManager& deck) { return Holds(deck, 0, CardType::Hearts, 7); }),
                         KingdomType::Latches);
  auto* hint = world().GetScenes().FindObjectOfType<PlayHint>(true);
  ASSERT_NE(hint, nullptr);
  // Out of turn: wait.
  ASSERT_TRUE(RunPlayingLocal([&] { return !Table().IsLocalTurn() && Table().PlayerTurn() != 0; }, 30.0));
  TableCard* any = PlayableLocalCard();
  ASSERT_NE(any, nullptr);
  any->GetComponent<OnClickScript>()->MouseDown();
  any->GetComponent<OnClickScript>()->MouseUp();
  EXPECT_EQ(hint->Shown(), "Wait for your turn");
  // At its turn with a lit suit: the others say which suit to follow.
  bool told = false;
  RunPlayingLocal(
      [&] {
        const auto& lit = Table().HighLightedCards();
        if (!Table().IsLocalTurn() || !lit || lit->empty() || Table().RoundTurn() == 0) return false;
        for (TableCard* card : Table().Cards()) {
          if (card->Data->PlayerIndex != 0 || !card->Data->IsAvailable) continue;
          if (std::find(lit->begin(), lit->end(), card) != lit->end()) continue;
          auto* tap = card->GetComponent<OnClickScript>();
          tap->MouseDown();
          tap->MouseUp();
          const CardData* lead = Table().LeadCard();
          static constexpr const char* kGlyphs[] = {"\u2660", "\u2665", "\u2666", "\u2663"};
          EXPECT_EQ(hint->Shown(), std::string("Follow ") + kGlyphs[static_cast<int>(lead->CardType)]);
          told = true;
          return true;
        }
        return false;
      },
      600.0);
  EXPECT_TRUE(told);
  Advance(PlayHint::kSeconds + 0.1);
  EXPECT_EQ(hint->Shown(), "");
}

TEST_F(TableViewTest, TheLastTrickShowsOnRequest) {
  OpenLocallyChosenTable(SeedWhere([](const CardManager& deck) { return Holds(deck, 0, CardType::Hearts, 7); }),
                         KingdomType::Latches);
  engine::SceneObject* button = Find(world(), "LastTrickButton");
  engine::SceneObject* panel = Find(world(), "LastTrick");
  ASSERT_NE(button, nullptr);
  Step();
  EXPECT_FALSE(button->IsActiveSelf()) << "no trick yet";
  ASSERT_TRUE(RunPlayingLocal([&] { return PlayedCount() == 5; }, 60.0));
  Step();
  ASSERT_TRUE(button->IsActiveSelf());
  button->GetComponent<engine::Button>()->Click();
  Step();
  ASSERT_TRUE(panel->IsActiveSelf());
  // The four cards of the first trick, oldest first.
  const auto& played = Table().PlayedCards();
  for (int i = 0; i < 4; ++i) {
    const CardData* card = played[static_cast<std::size_t>(4 - i)]->Data;
    EXPECT_EQ(Find(world(), ("Card" + std::to_string(i)).c_str())->GetComponent<engine::Picture>()->Sprite(),
              "card_" + card->ToString());
  }
  panel->GetComponent<engine::Button>()->Click();
  Step();
  EXPECT_FALSE(panel->IsActiveSelf());
}

TEST_F(TableViewTest, TheBackKeyAsksBeforeLeavingForTheMenu) {
  OpenDealtTable(5);
  auto* question = world().GetScenes().FindObjectOfType<LeaveQuestion>(true);
  ASSERT_NE(question, nullptr);
  engine::Input::Of(world()).PressBackKey();
  Step();
  Step();
  ASSERT_TRUE(question->IsAsking());
  EXPECT_EQ(Find(world(), "Detail")->GetComponent<engine::Label>()->Text(),
            "This game ends here; its scores are lost.");
  // The back key again, or Stay, keeps the game.
  engine::Input::Of(world()).PressBackKey();
  Step();
  Step();
  EXPECT_FALSE(question->IsAsking());
  question->Ask();
  Find(world(), "StayButton")->GetComponent<engine::Button>()->Click();
  EXPECT_FALSE(question->IsAsking());
  Advance(0.5);
  EXPECT_EQ(menuLoads, 0);
  question->Ask();
  Find(world(), "LeaveButton")->GetComponent<engine::Button>()->Click();
  Advance(0.5);
  EXPECT_EQ(menuLoads, 1);
}

} // namespace
} // namespace trix::testing
