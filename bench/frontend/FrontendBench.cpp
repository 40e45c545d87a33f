// What the interface costs each frame, headless: one frame of the menu and of the avatar
// choice (layout steps, ring, controls), the layout pass the drawing reads, and a pointer hit.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/scene/World.h"
#include "engine/ui/UiLayout.h"
#include "frontend/ClientScenes.h"
#include "table/SceneNames.h"

namespace {

// Each benchmark builds one of these before its timed loop, so loading the scene and the five
// frames stepped after it stay out of the figures. The manual clock moves only by the steps it is
// given, so frame times don't depend on the machine.
struct Client {
  engine::World world{std::make_unique<engine::ManualClock>()};
  explicit Client(const char* scene) {
    engine::Debug::SetSink([](engine::LogType, std::string_view) {});
    // Set before the scene loads, and kept under the temp directory so a run leaves the user's own
    // preferences alone.
    world.SetPreferences(
        std::make_unique<engine::Preferences>(std::filesystem::temp_directory_path() / "trix-frontend-bench.toml"));
    trix::RegisterFrontendScenes(world.GetScenes());
    world.GetScenes().LoadScene(scene);
    for (int i = 0; i < 5; ++i) world.GetLoop().StepFrame(1.0 / 60.0);
  }
  // The sink is set through a static call and outlives the world, so the silent one is taken out
  // again here.
  ~Client() { engine::Debug::SetSink({}); }
};

void Frame(benchmark::State& state, const char* scene) {
  Client client(scene);
  for (auto _ : state) client.world.GetLoop().StepFrame(1.0 / 60.0);
}

void MenuFrame(benchmark::State& state) { Frame(state, trix::kMenuScene); }
void AvatarChoiceFrame(benchmark::State& state) { Frame(state, trix::kAvatarScene); }

void AvatarChoiceLayout(benchmark::State& state) {
  Client client(trix::kAvatarScene);
  engine::UiLayout& layout = engine::UiLayout::Of(client.world);
  for (auto _ : state) benchmark::DoNotOptimize(layout.Update().size());
  // Read once after the loop: the item count left by the last Update().
  state.counters["elements"] = static_cast<double>(layout.Items().size());
}

void AvatarChoiceHit(benchmark::State& state) {
  Client client(trix::kAvatarScene);
  engine::UiLayout& layout = engine::UiLayout::Of(client.world);
  // The loop calls no Update() itself, and the point is the same on each pass.
  for (auto _ : state) benchmark::DoNotOptimize(layout.HitTest({640, 330}));
}

BENCHMARK(MenuFrame);
BENCHMARK(AvatarChoiceFrame);
BENCHMARK(AvatarChoiceLayout);
BENCHMARK(AvatarChoiceHit);

} // namespace
