/*
 * Turns the running window into PNG files from the end-of-frame callback. Each frame joins the
 * names of the valid scenes into one string, and a change in it restarts a one-second timer. When
 * the timer runs out, the topmost scene is written unless its name was written before. SIGUSR1
 * only raises a counter, which the next end of frame works off.
 */
#include "apps/trix/SceneCapture.h"

#include <algorithm>

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/sdl/Backend.h"
#include "engine/sdl/Png.h"

namespace trix {
namespace {

// Touched from the signal handler, so it is atomic; the capture and file work waits for
// OnEndOfFrame.
std::atomic<int> gShotRequests{0};

void RequestShot(int) { gShotRequests.fetch_add(1); }

constexpr double kSettleSeconds = 1.0;

} // namespace

SceneCapture::SceneCapture(engine::World& world, engine::sdl::Backend& backend, std::filesystem::path folder)
    : _world(world), _backend(backend), _folder(std::move(folder)) {
  std::error_code ignored;
  std::filesystem::create_directories(_folder, ignored);
  signal(SIGUSR1, RequestShot);
  _world.GetLoop().AddListener(this);
}

SceneCapture::~SceneCapture() {
  _world.GetLoop().RemoveListener(this);
  signal(SIGUSR1, SIG_DFL);
}

void SceneCapture::OnEndOfFrame() {
  auto& scenes = _world.GetScenes();
  std::string view;
  std::string top;
  for (int i = 0; i < scenes.GetSceneCount(); ++i) {
    const engine::Scene& scene = scenes.GetSceneAt(i);
    if (!scene.IsValid()) continue;
    view += scene.Name() + "|";
    top = scene.Name();
  }
  const double now = _world.GetClock().Now();
  if (view != _view) {
    _view = view;
    _since = now;
    _taken = false;
  } else if (!_taken && now - _since >= kSettleSeconds) {
    _taken = true;
    if (!top.empty() && !_written.contains(top)) Write(top);
  }
  // A window that sleeps while nothing moves still wakes when the screens have settled.
  if (!_taken) _world.GetLoop().WakeWithin(std::max(0.0, kSettleSeconds - (now - _since)) + 0.001);
  const int requests = gShotRequests.load();
  // Two signals between frames give two files, such as Main-1 and Main-2.
  while (_requests < requests) {
    ++_requests;
    Write(top + "-" + std::to_string(_requests));
  }
}

void SceneCapture::Write(const std::string& name) {
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;
  if (!_backend.Capture(rgba, width, height)) return;
  const std::string path = (_folder / (name + ".png")).string();
  if (engine::sdl::WritePng(path, width, height, rgba, nullptr)) {
    // Recorded only after a successful write, so a failed picture can be tried again when this
    // scene next settles on top.
    _written.insert(name);
    std::fprintf(stderr, "trix: wrote %s\n", path.c_str());
  }
}

} // namespace trix
