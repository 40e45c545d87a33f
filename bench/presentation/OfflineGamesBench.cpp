// Whole offline games per second, headless on the manual clock, as trix-sim play --fast
// plays them: the full table scene (cards, seats, panels) with the computer in every seat.
// The figure that fell once unseen when a per-frame cost grew; watch games_per_second.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "presentation/OfflineGame.h"

namespace {

void OfflineGames(benchmark::State& state) {
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  engine::Random::InitState(7);
  engine::World world(std::make_unique<engine::ManualClock>());
  trix::OfflineGame table(world, {.fast = true, .unseen = true});
  std::int64_t games = 0;
  for (auto _ : state) {
    table.StartGame();
    if (!table.RunToMenu(6.0 * 3600.0)) {
      state.SkipWithError("a game did not reach the menu");
      break;
    }
    ++games;
  }
  state.counters["games_per_second"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
  engine::Debug::SetSink({});
}
BENCHMARK(OfflineGames)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
