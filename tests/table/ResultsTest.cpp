// The end of a contract: its winners (ties included), the scores recorded and shown in the
// results table, the characters' reactions, the turn of heads and camera, and the next table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/media/Animator.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Label.h"
#include "table/Player.h"
#include "table/SceneNames.h"
#include "tests/table/TableFixture.h"

namespace trix::testing {
namespace {

class ResultsTest : public TableFixture {
 protected:
  void SetScores(const std::vector<int>& scores) {
    for (std::size_t s = 0; s < scores.size(); ++s) Table().Players()[s]->Score = scores[s];
  }
  std::vector<std::string> Labels() {
    std::vector<std::string> texts;
    for (engine::Label* label : Table().RoundTexts()) texts.push_back(label->Text());
    return texts;
  }
  // Twenty labels: the given numbers, then "0".
  static std::vector<std::string> Shown(const std::vector<int>& numbers) {
    std::vector<std::string> texts;
    for (int n : numbers) texts.push_back(std::to_string(n));
    texts.resize(20, "0");
    return texts;
  }
  static std::uint64_t ComputerChooses() {
    return SeedWhere([](CardManager& deck) { return Holder(deck, CardType::Hearts, 7) != 0; });
  }
};

TEST_F(ResultsTest, WinnersAreEverySeatWithTheHighestScoreInSeatOrder) {
  struct Case {
    std::vector<int> scores;
    std::vector<int> winners;
  };
  const Case cases[] = {
      {{-45, -60, -75, -15}, {3}},          {{0, -50, 0, -80}, {0, 2}},  {{100, 200, 50, 150}, {1}},
      {{-25, -25, -25, -25}, {0, 1, 2, 3}}, {{-100, 25, 25, 0}, {1, 2}},
  };
  OpenDealtTable(ComputerChooses());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.scores));
    SetScores(c.scores);
    std::vector<int> winners;
    for (const Player* player : Table().DetermineWinner()) winners.push_back(player->Index);
    EXPECT_EQ(winners, c.winners);
  }
}

TEST_F(ResultsTest, EndGameRecordsShowsReactsTurnsToSeatTwoAndReloadsTheTable) {
  OpenDealtTable(ComputerChooses());
  GameManager* table = &Table();
  const KingdomType kingdom = table->CardLogic()->KingdomType;
  ASSERT_NE(kingdom, KingdomType::None);
  // Seat 0 gets a character here only to show that the reactions leave it alone.
  engine::SceneObject& localCharacter = world().GetScenes().CreateObject("LocalCharacter");
  engine::Rig& localRig = world().GetScenes().CreateObject("LocalRig", &localCharacter).AddComponent<engine::Rig>();
  engine::SceneObject& localBack = world().GetScenes().CreateObject("LocalCardBack");
  Player& local = *table->Players()[0];
  local.Animator = &localCharacter.AddComponent<engine::Animator>();
  local.CardBack = &localBack;
  for (Player* player : table->Players()) {
    if (player->Animator) player->Animator->ClearTriggers();
  }

  // As when the rules end the contract: nothing of the turn loop is pending any more.
  table->CancelInvoke();
  table->StopAllSequences();
  Advance(1.5);

  SetScores({0, -50, 0, -80});
  log.Clear();
  table->EndGame();
  const double endedAt = Now();

  EXPECT_EQ(GameManager::GameOrder->GetMatchResult(), (std::vector<int>{0, -50, 0, -80}));
  EXPECT_EQ(Labels(), Shown({0, -50, 0, -80}));

  const char* reactions[] = {"", "Lose", "Win", "Lose"};
  for (Player* player : table->Players()) {
    SCOPED_TRACE("seat " + std::to_string(player->Index));
    if (player->Index == 0) {
      EXPECT_TRUE(local.Animator->Triggers().empty());
      EXPECT_EQ(localRig.Weight(), 1.0f);
      EXPECT_TRUE(localBack.IsActiveSelf());
      continue;
    }
    ASSERT_NE(player->Animator, nullptr);
    EXPECT_EQ(player->Animator->Triggers(), std::vector<std::string>{reactions[player->Index]});
    for (engine::Rig* rig : player->Animator->Rigs()) EXPECT_EQ(rig->Weight(), 0.0f);
    ASSERT_NE(player->CardBack, nullptr);
    EXPECT_FALSE(player->CardBack->IsActiveSelf());
  }

  // Heads and camera turn to the seat object at list position 2, from 1/6 s on, for 1 s.
  const Player& aimed = *table->Players()[2];
  const glm::vec3 target = aimed.AimTargetTransformHelper->GetTransform().Position();
  Advance(1.0 / 6.0 + 1.0 + 2 * kFrame);
  EXPECT_EQ(log.Count("AnimateAimTargetToPlayer: PlayerIndex = 2"), 1);
  EXPECT_LT(glm::length(table->HeadAimTarget()->GetTransform().Position() - target), 1e-3f);

  // Four seconds after the end the table scene is loaded again, with the new results.
  Advance(endedAt + 4.0 - kFrame - Now());
  EXPECT_EQ(&Table(), table) << "still the old table just before the 4 s";
  Advance(2 * kFrame);
  engine::SceneObject* next = world().GetScenes().FindWithTag(GameManager::kTag);
  ASSERT_NE(next, nullptr) << "a table again, not the menu";
  EXPECT_NE(next->GetComponent<GameManager>(), table);
  EXPECT_EQ(world().GetScenes().GetActiveScene().Name(), trix::kTableScene);
  EXPECT_EQ(world().GetScenes().GetSceneCount(), 1);
  Step();
  EXPECT_EQ(Labels(), Shown({0, -50, 0, -80}));
  EXPECT_EQ(menuLoads, 0);
}

TEST_F(ResultsTest, TheResultsTableShowsTheCurrentRoundFirstAndFillsTheRestWithZero) {
  // Round one (chosen by seat 1) played in full, and the first contract of round two.
  using K = KingdomType;
  const K kRound[] = {K::Queens, K::Latches, K::King_Of_Hearts, K::Diamond, K::Trix};
  auto play = [](GameOrder& order, K kingdom, int base) {
    ASSERT_TRUE(order.AddKingdomToGameOrder(kingdom, 4));
    order.AddMatchResult({base, base + 1, base + 2, base + 3}, kingdom);
    order.Maintain(4);
  };
  OpenTable(3, {}, [&](GameOrder& order) {
    order.Initialize(1);
    for (int c = 0; c < 5; ++c) play(order, kRound[c], 10 * (c + 1));
    play(order, K::Latches, 90);
  });
  Step(); // the table start shows the results
  EXPECT_EQ(Labels(), Shown({90, 91, 92, 93, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33, 40, 41, 42, 43}));

  // A shorter list leaves "0" in the labels it does not reach, whatever they showed before.
  GameManager::GameOrder = std::make_unique<GameOrder>();
  GameManager::GameOrder->Initialize(0);
  play(*GameManager::GameOrder, K::Diamond, -5);
  for (engine::Label* label : Table().RoundTexts()) label->SetText("?");
  Table().DisplayLastResultsOnScreen();
  EXPECT_EQ(Labels(), Shown({-5, -4, -3, -2}));

  // Without a game order it makes one first.
  GameManager::GameOrder.reset();
  Table().DisplayLastResultsOnScreen();
  ASSERT_NE(GameManager::GameOrder, nullptr);
  EXPECT_EQ(Labels(), Shown({}));
}

} // namespace
} // namespace trix::testing
