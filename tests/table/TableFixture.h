#pragma once
// A table scene on a manual clock, as the menu opens it for an offline game.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "presentation/TableScene.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"

namespace trix::testing {

class TableFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 120.0;

  void OpenTable(std::uint64_t randomSeed, TableSceneOptions options = {}) {
    engine::Random::InitState(randomSeed);
    engine::Input::Of(world);
    RegisterTableScene(world.Scenes(), options);
    world.Scenes().Register(GameManager::kMenuScene, [this](engine::Scene&) { menuLoads++; });
    GameConstatnts::IsNetwork = false;
    GameManager::InitializeGameOrder();
    world.Scenes().LoadScene(kTableSceneName);
  }

  GameManager& Table() {
    engine::SceneObject* object = world.Scenes().FindWithTag(GameManager::kTag);
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<GameManager>();
  }

  void Step(double seconds = kFrame) { world.Loop().StepFrame(seconds); }
  void Advance(double seconds) {
    const double end = world.GetTime().time + seconds - 1e-9;
    while (world.GetTime().time < end) Step(std::min(kFrame, end - world.GetTime().time + 1e-9));
  }
  // Steps frames until done() or maxSeconds of game time passed; returns done().
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 600.0) {
    const double end = world.GetTime().time + maxSeconds;
    while (!done() && world.GetTime().time < end) Step();
    return done();
  }
  double Now() { return world.GetTime().time; }

  engine::LogCapture log;
  engine::World world{std::make_unique<engine::ManualClock>()};
  int menuLoads = 0;
};

} // namespace trix::testing
