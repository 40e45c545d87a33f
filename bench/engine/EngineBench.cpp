// How fast the manual clock runs a timer-driven world: the simulator plays whole games by
// jumping from one due timer to the next.

#include <benchmark/benchmark.h>

#include "engine/scene/World.h"

namespace {

using namespace engine;

// A stand-in for a table: 52 card objects, a turn every two beats as a delayed call, and a
// short sequence per turn.
class Turns : public Component {
 public:
  int turns = 0;

 protected:
  void OnStart() override { Next(); }

 private:
  void Next() {
    Invoke("ExecuteNextTurnAutomatic", 2 * 60.0 / 91.0, [this] {
      ++turns;
      StartSequence(Move());
      Next();
    });
  }
  Sequence Move() {
    co_await WaitSeconds{1.0 / 6.0};
    co_await WaitSeconds{0.5};
  }
};

void BM_JumpToNextDue(benchmark::State& state) {
  World world(std::make_unique<ManualClock>());
  SceneObject& table = world.GetScenes().CreateObject("Table");
  Turns& turns = table.AddComponent<Turns>();
  for (int i = 0; i < 52; ++i) world.GetScenes().CreateObject("Card", &table);
  for (auto _ : state) world.GetLoop().JumpToNextDue();
  state.counters["turns"] = turns.turns;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JumpToNextDue);

// A table-sized scene: 250 objects with a component each, a few of them stepping every frame
// and one following another every fixed step. Frames of 1/60 s.
class Stepping : public Component {
 public:
  int frames = 0;

 protected:
  void OnFrame() override { ++frames; }
};
class Following : public Component {
 public:
  int steps = 0;

 protected:
  void OnFixedStep() override { ++steps; }
};
class Idle : public Component {};

void BM_FrameOfATableScene(benchmark::State& state) {
  World world(std::make_unique<ManualClock>());
  SceneObject& table = world.GetScenes().CreateObject("Table");
  for (int i = 0; i < 250; ++i) {
    SceneObject& object = world.GetScenes().CreateObject("Object", i % 5 == 0 ? nullptr : &table);
    if (i % 25 == 0) {
      object.AddComponent<Stepping>();
    } else {
      object.AddComponent<Idle>();
    }
  }
  table.AddComponent<Following>();
  for (auto _ : state) world.GetLoop().StepFrame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameOfATableScene);

void BM_ManyPendingCalls(benchmark::State& state) {
  World world(std::make_unique<ManualClock>());
  int owner = 0;
  DelayedCalls& calls = world.GetLoop().GetDelayedCalls();
  for (int i = 0; i < state.range(0); ++i) calls.Schedule(&owner, "idle", 1e9 + i, [] {});
  for (auto _ : state) {
    calls.Schedule(&owner, "tick", 0.01, [] {});
    world.GetLoop().JumpToNextDue();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ManyPendingCalls)->Arg(10)->Arg(10000);

} // namespace
