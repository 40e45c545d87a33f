#pragma once
// A table scene on a manual clock, as the menu opens it for an offline game.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/media/AudioSource.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "presentation/TableScene.h"
#include "rules/CardManager.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/SFXManager.h"
#include "table/SceneNames.h"
#include "table/TableCard.h"

namespace trix::testing {

class TableFixture : public ::testing::Test {
 public:
  static constexpr double kFrame = 1.0 / 120.0;
  static constexpr double kBeat = 60.0 / 91.0;

  // beforeLoad may fill the fresh game order, as earlier contracts of the game would have.
  void OpenTable(std::uint64_t randomSeed, TableSceneOptions options = {},
                 const std::function<void(GameOrder&)>& beforeLoad = {}) {
    engine::Random::InitState(randomSeed);
    engine::Input::Of(world());
    RegisterTableScene(world().GetScenes(), options);
    world().GetScenes().Register(trix::kMenuScene, [this](engine::Scene&) { menuLoads++; });
    GameConstatnts::IsNetwork = false;
    GameManager::InitializeGameOrder();
    if (beforeLoad) beforeLoad(*GameManager::GameOrder);
    world().GetScenes().LoadScene(trix::kTableScene);
  }

  GameManager& Table() {
    engine::SceneObject* object = world().GetScenes().FindWithTag(GameManager::kTag);
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<GameManager>();
  }

  void Step(double seconds = kFrame) { world().GetLoop().StepFrame(seconds); }
  void Advance(double seconds) {
    const double end = world().GetTime().time + seconds - 1e-9;
    while (world().GetTime().time < end) Step(std::min(kFrame, end - world().GetTime().time + 1e-9));
  }
  // Steps frames until done() or maxSeconds of game time passed; returns done().
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 600.0) {
    const double end = world().GetTime().time + maxSeconds;
    while (!done() && world().GetTime().time < end) Step();
    return done();
  }
  double Now() { return world().GetTime().time; }

  // ---- choosing the deal ----

  // The table's first random draw is its deal seed.
  static std::int16_t DealSeedAfter(std::uint64_t randomSeed) {
    engine::Random::InitState(randomSeed);
    return static_cast<std::int16_t>(engine::Random::Range(0, 32767));
  }
  static bool Holds(const CardManager& deck, int seat, CardType suit, int rank) {
    const CardData* card = deck.GetCard(suit, rank);
    return card && card->PlayerIndex == seat;
  }
  static int Holder(const CardManager& deck, CardType suit, int rank) { return deck.GetCard(suit, rank)->PlayerIndex; }
  // The first random seed whose deal satisfies wanted.
  static std::uint64_t SeedWhere(const std::function<bool(CardManager&)>& wanted) {
    CardManager deck;
    for (std::uint64_t seed = 1; seed < 50000; ++seed) {
      deck.Initialize(DealSeedAfter(seed));
      if (wanted(deck)) return seed;
    }
    ADD_FAILURE() << "no deal found";
    return 1;
  }

  // Opens the first table of a game, skips the opening camera move and runs to the deal.
  void OpenDealtTable(std::uint64_t randomSeed, TableSceneOptions options = {}) {
    OpenTable(randomSeed, options);
    Step();
    Table().StartGame();
    ASSERT_TRUE(RunUntil([&] { return Table().DealSeed() >= 0; }, 2.0));
    ASSERT_EQ(Table().DealSeed(), DealSeedAfter(randomSeed));
  }
  // As above, with the local seat choosing (it holds the 7 of Hearts), and presses the contract.
  void OpenLocallyChosenTable(std::uint64_t randomSeed, KingdomType kingdom, TableSceneOptions options = {}) {
    OpenDealtTable(randomSeed, options);
    ASSERT_TRUE(Table().KingdomsPanel()->IsActiveSelf());
    Table().KingdomButtons()[static_cast<std::size_t>(kingdom)]->Click();
  }

  // ---- the local seat ----

  TableCard* LocalCard(CardType suit, int rank) {
    for (TableCard* card : Table().Cards()) {
      if (card->Data && card->Data->PlayerIndex == 0 && card->Data->Is(suit, rank)) return card;
    }
    return nullptr;
  }
  // A card seat 0 may play now: the first lit one, or any when nothing is lit.
  TableCard* PlayableLocalCard() {
    const auto& lit = Table().HighLightedCards();
    if (lit) return lit->empty() ? nullptr : lit->front();
    for (TableCard* card : Table().Cards()) {
      if (card->Data && card->Data->PlayerIndex == 0 && card->Data->IsAvailable) return card;
    }
    return nullptr;
  }
  // One frame; seat 0 plays a legal card when it is its turn.
  void StepPlayingLocal() {
    if (Table().IsLocalTurn()) {
      if (TableCard* card = PlayableLocalCard()) Table().CardSelectedWithIndex(0, card->Data->CardIndex, false, false);
    }
    Step();
  }
  bool RunPlayingLocal(const std::function<bool()>& done, double maxSeconds = 600.0) {
    const double end = world().GetTime().time + maxSeconds;
    while (!done() && world().GetTime().time < end) StepPlayingLocal();
    return done();
  }

  int LinesStartingWith(std::string_view prefix) const {
    return static_cast<int>(std::count_if(log.Lines().begin(), log.Lines().end(),
                                          [&](const auto& line) { return line.text.starts_with(prefix); }));
  }
  int PlayedCount() { return static_cast<int>(Table().PlayedCards().size()); }
  long long ClipsPlayed(std::string_view name) {
    const auto& history = GameConstatnts::SFXManager->Source()->History();
    return std::count_if(history.begin(), history.end(), [&](const auto& p) { return p.clip.name == name; });
  }

  engine::World& world() { return *_world; }
  // A new world for the next case of a table of cases; the old table goes with its world.
  void ResetWorld() {
    _world.reset();
    EXPECT_EQ(GameConstatnts::StaticInstance, nullptr);
    EXPECT_EQ(GameConstatnts::SFXManager, nullptr);
    _world = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>());
    menuLoads = 0;
    log.Clear();
  }

  engine::LogCapture log;
  std::unique_ptr<engine::World> _world = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>());
  int menuLoads = 0;
};

} // namespace trix::testing
