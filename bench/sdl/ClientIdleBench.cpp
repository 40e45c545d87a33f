// The windowed client's cost while the player thinks: the real client (the window, its loop)
// left at the menu or at the table waiting for the local seat, its CPU time over a window of
// seconds, beside the floor, a bare SDL window waiting for events. Needs a display (run it
// through bench/sdl/client_idle.py, which starts Xvfb).
//
//   client_idle_bench menu|table|floor [--software] [--seconds N]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>

#include "apps/trix/WindowedClient.h"
#include "engine/core/Debug.h"
#include "engine/scene/World.h"
#include "engine/sdl/Backend.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"

namespace {

// Adds user and system time for the whole process, so work done on other threads, such as a
// renderer's, counts as well as the main loop's.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The steady clock has an arbitrary zero, so only differences between two readings mean anything;
// in return, a change of the system time cannot distort a run.
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Measures from the first frame after the scene settled to the first frame seconds later.
struct Window {
  // Zero here and in startWall means "not reached yet"; the frame callback in main reads the two
  // to tell which phase it is in.
  double settleAt = 0;
  double seconds = 60;
  double startWall = 0;
  double startCpu = 0;
  long long startFrames = 0;
  long long startDrawn = 0;
  // Stays negative until a full window has been measured, which is how main tells a result from a
  // run that ended early.
  double percent = -1;
  long long frames = 0;
  long long drawn = 0;
};

// Presents one frame, then only waits for events, so what it reports is the cost of having a
// window open at all.
int RunFloor(bool software, double seconds) {
  SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
  // Where no accelerated renderer can be created, the software one still gives a floor.
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  const double startWall = WallSeconds();
  const double startCpu = CpuSeconds();
  while (WallSeconds() - startWall < seconds) {
    SDL_Event event;
    // The one-second timeout wakes the loop to check the deadline even when no event arrives. The
    // wait can therefore overrun by up to a second, which is why the percentage divides by the
    // time really elapsed.
    if (SDL_WaitEventTimeout(&event, 1000) && event.type == SDL_QUIT) break;
  }
  std::printf("floor %s: %.2f %% of a core over %.0f s\n", software ? "software" : "default",
              100.0 * (CpuSeconds() - startCpu) / (WallSeconds() - startWall), seconds);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

// True once the game has started and is held up by the local player: a contract or doubles panel
// is showing, or it is the local seat's turn. Before the table exists it returns false, so it can
// be asked from the first frame on.
bool TableWaitsForThePlayer(engine::World& world) {
  engine::SceneObject* object = world.GetScenes().FindWithTag(trix::GameManager::kTag);
  trix::GameManager* table = object ? object->GetComponent<trix::GameManager>() : nullptr;
  if (!table || !table->IsGameStarted()) return false;
  const bool choosing = table->KingdomsPanel() && table->KingdomsPanel()->IsActiveInHierarchy();
  const bool doubling = table->DoublesDialog() && table->DoublesDialog()->IsActiveInHierarchy();
  return choosing || doubling || table->IsLocalTurn();
}

} // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  bool software = false;
  double seconds = 60;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--software") == 0) software = true;
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
  }
  if (what != "menu" && what != "table" && what != "floor") {
    std::fprintf(stderr, "usage: client_idle_bench menu|table|floor [--software] [--seconds N]\n");
    return 2;
  }
  if (what == "floor") return RunFloor(software, seconds);
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  trix::WindowedOptions options;
  options.software = software;
  options.logFile = "/dev/null";
  options.afterFrameMaySleep = true;
  if (what == "table") {
    // The table scene is opened directly, without passing through the menu, so the offline mode
    // and the game order are set before the client starts.
    trix::GameConstatnts::IsNetwork = false;
    trix::GameManager::InitializeGameOrder();
    options.startScene = "Main";
  } else {
    options.startScene = "Menu";
  }
  Window window;
  window.seconds = seconds;
  // Runs after frames in three phases: wait for the scene to settle, record the starting values,
  // then compute the result and quit. With 60 seconds asked and the scene settled at 12 s,
  // measuring starts at the first frame from 17 s on and ends at the first one 60 s later. It
  // captures locals by reference, so they must outlive RunWindowed.
  options.afterFrame = [&](engine::World& world, engine::sdl::Backend& backend) {
    const double now = WallSeconds();
    const bool settled =
        what == "menu" ? world.GetScenes().GetActiveScene().Name() == "Menu" : TableWaitsForThePlayer(world);
    if (window.settleAt == 0) {
      // A few seconds more for what the screen does when it opens (the deal, the camera).
      if (settled) window.settleAt = now + 5.0;
      return;
    }
    if (window.startWall == 0) {
      if (now < window.settleAt) return;
      window.startWall = now;
      window.startCpu = CpuSeconds();
      window.startFrames = world.GetTime().frameCount;
      window.startDrawn = backend.FramesDrawn();
      return;
    }
    if (now - window.startWall < window.seconds) return;
    // Share of one core: 1.2 CPU seconds over 60 s gives 2 %, and several busy threads can take it
    // above 100.
    window.percent = 100.0 * (CpuSeconds() - window.startCpu) / (now - window.startWall);
    window.frames = world.GetTime().frameCount - window.startFrames;
    window.drawn = backend.FramesDrawn() - window.startDrawn;
    world.GetLoop().Quit(0);
  };
  const int status = trix::RunWindowed(options);
  // Also reached when the client closes after settling but before the window is complete.
  if (window.percent < 0) {
    std::fprintf(stderr, "client_idle_bench: the %s never settled (status %d)\n", what.c_str(), status);
    return 1;
  }
  std::printf("client at the %s, %s renderer: %.2f %% of a core over %.0f s (%lld frames, %lld drawn)\n", what.c_str(),
              software ? "software" : "default", window.percent, seconds, window.frames, window.drawn);
  return 0;
}
