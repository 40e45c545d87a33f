// The windowed client's costs through SDL's offscreen driver and the software renderer:
// one frame of the table mid-trick at 1280 x 720, frames while the camera turns (alone, and
// in play), start-up to the first drawn frame and to the menu, and the resident memory at
// the table (counter "rss_MiB").
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "apps/trix/ClientScenes.h"
#include "apps/trix/Screenshots.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/sdl/Backend.h"
#include "presentation/art/GameArt.h"

namespace {

void Quiet() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
}

double ResidentMiB() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Client {
  explicit Client(bool drawEveryFrame = false, bool software = true) {
    engine::Random::InitState(15);
    world = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>());
    backend = std::make_unique<engine::sdl::Backend>(
        *world,
        engine::sdl::BackendOptions{.width = 1280, .height = 720, .software = software, .hidden = true, .art = &art});
    backend->SetDrawEveryFrame(drawEveryFrame);
    trix::RegisterClientScenes(*world, {.computerStandsIn = true, .standInThinkSeconds = 2.5});
  }
  trix::art::GameArt art;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::sdl::Backend> backend;
};

void BM_TableFrameMidTrick(benchmark::State& state) {
  Quiet();
  Client client;
  for (const trix::Shot& shot : trix::ClientShots()) {
    if (shot.name == "Main") shot.prepare(*client.world, *client.backend);
  }
  // The steps the frame-rate care takes, one by one (0: all effects on).
  const int off = static_cast<int>(state.range(0));
  engine::sdl::RenderSettings& settings = client.backend->Settings();
  settings.postProcessing = off < 1;
  settings.lighting = off < 2;
  settings.smoothTextures = off < 3;
  settings.multisample = off < 4;
  client.backend->DrawFrame(); // pictures made once, before timing
  for (auto _ : state) {
    client.backend->DrawNextFrameAnyway();
    client.backend->DrawFrame();
  }
  state.counters["rss_MiB"] = ResidentMiB();
  state.counters["static_redraws"] = static_cast<double>(client.backend->GetDrawer().StaticRedraws());
  state.SetLabel(client.backend->RendererName());
}
BENCHMARK(BM_TableFrameMidTrick)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same frame with the renderer SDL picks first (a GPU's where there is one).
void BM_TableFrameMidTrickAccelerated(benchmark::State& state) {
  Quiet();
  Client client(false, false);
  if (client.backend->RendererName() == "software") {
    state.SkipWithError("no accelerated renderer here");
    return;
  }
  for (const trix::Shot& shot : trix::ClientShots()) {
    if (shot.name == "Main") shot.prepare(*client.world, *client.backend);
  }
  client.backend->DrawFrame();
  for (auto _ : state) {
    client.backend->DrawNextFrameAnyway();
    client.backend->DrawFrame();
  }
  state.SetLabel(client.backend->RendererName());
}
BENCHMARK(BM_TableFrameMidTrickAccelerated)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same table while the camera turns (a seat's turn, the shake), nothing else moving:
// the still layer and the people are moved, not drawn again.
void BM_TableFrameCameraTurning(benchmark::State& state) {
  Quiet();
  Client client;
  for (const trix::Shot& shot : trix::ClientShots()) {
    if (shot.name == "Main") shot.prepare(*client.world, *client.backend);
  }
  engine::Camera* camera = engine::Camera::Main(client.world->GetScenes());
  client.backend->DrawFrame();
  float yaw = 0.0f;
  std::vector<double> frames;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    yaw = yaw > 8.0f ? 0.0f : yaw + 0.1f;
    camera->GetTransform().SetLocalEulerAngles({35.0f, yaw, 0.0f});
    client.backend->DrawFrame();
    frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(frames.begin(), frames.end());
  if (!frames.empty()) {
    state.counters["p50_ms"] = frames[frames.size() / 2];
    state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
  }
  state.counters["static_redraws"] = static_cast<double>(client.backend->GetDrawer().StaticRedraws());
}
BENCHMARK(BM_TableFrameCameraTurning)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The game played on from mid-trick at 60 frames a second, the seats' turns turning the
// camera and the people's heads as the table does: the cost of a frame (its step and its
// drawing) while the camera turns, and of every frame.
void BM_TableFramesWhilePlaying(benchmark::State& state) {
  Quiet();
  Client client;
  for (const trix::Shot& shot : trix::ClientShots()) {
    if (shot.name == "Main") shot.prepare(*client.world, *client.backend);
  }
  client.backend->DrawFrame();
  std::vector<double> turning;
  std::vector<double> all;
  glm::quat was{};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    client.world->GetLoop().StepFrame(1.0 / 60.0);
    client.backend->DrawFrame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    all.push_back(ms);
    const engine::Camera* camera = engine::Camera::Main(client.world->GetScenes());
    const glm::quat now = camera ? camera->GetTransform().Rotation() : glm::quat{};
    if (now != was) turning.push_back(ms);
    was = now;
  }
  const auto percentiles = [&](std::vector<double>& frames, const char* name) {
    std::sort(frames.begin(), frames.end());
    if (frames.empty()) return;
    state.counters[std::string(name) + "_p50_ms"] = frames[frames.size() / 2];
    state.counters[std::string(name) + "_p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
  };
  state.counters["turning_frames"] = static_cast<double>(turning.size());
  percentiles(turning, "turning");
  percentiles(all, "all");
}
// Ten seconds of play: turns, tricks collected, within the first contract.
BENCHMARK(BM_TableFramesWhilePlaying)->Unit(benchmark::kMillisecond)->Iterations(600);

// From nothing to the first frame of the table on screen, its pictures made.
void BM_StartToFirstTableFrame(benchmark::State& state) {
  Quiet();
  for (auto _ : state) {
    Client client;
    client.world->GetScenes().LoadScene("Main");
    client.world->GetLoop().StepFrame(1.0 / 60.0);
    client.backend->DrawFrame();
    benchmark::DoNotOptimize(client.backend->FramesDrawn());
  }
}
BENCHMARK(BM_StartToFirstTableFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// From nothing to the menu drawn, through the client's start scene.
void BM_StartToMenu(benchmark::State& state) {
  Quiet();
  for (auto _ : state) {
    Client client;
    client.world->GetScenes().LoadScene(trix::StartScene());
    for (int frame = 0; frame < 6000; ++frame) {
      if (client.world->GetScenes().GetActiveScene().Name() == "Menu") break;
      client.world->GetLoop().StepFrame(1.0 / 60.0);
    }
    client.backend->DrawFrame();
  }
}
BENCHMARK(BM_StartToMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
