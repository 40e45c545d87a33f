/*
 * Decides whether a window can open and runs the game in it. RunWindowed builds the world, then
 * the back end, the computer player and the scenes, loads the first scene and stays in the main
 * loop until it quits. The loop's result becomes the exit status. Objects that others point to are
 * declared earlier, so they are destroyed later.
 */
#include "apps/trix/WindowedClient.h"

#include <cstdio>
#include <cstdlib>

#include <SDL.h>

#include "ai/LevelPlayer.h"
#include "apps/trix/ClientLog.h"
#include "apps/trix/ClientScenes.h"
#include "apps/trix/SceneCapture.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "engine/sdl/Backend.h"
#include "frontend/MenuManager.h"
#include "frontend/OnlineClient.h"
#include "presentation/art/GameArt.h"
#include "rules/GameConstatnts.h"

namespace trix {

// A variable that is set but empty counts as absent.
bool DisplayAvailable() {
  if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

int RunWindowed(const WindowedOptions& options) {
  engine::Random::InitFromEnvironmentOrEntropy();
  const ClientLog log(options.logFile.empty() ? ClientLog::DefaultPath() : std::filesystem::path(options.logFile),
                      options.verbose);
  if (!log.Error().empty()) std::fprintf(stderr, "trix: %s\n", log.Error().c_str());
  // Kept outside the block so that it outlives the back end, which holds a pointer to it.
  const art::GameArt art;
  int status = 0;
  {
    engine::World world;
    world.GetLoop().SetTimeScale(options.speed);
    engine::sdl::Backend backend(world, {.width = options.width,
                                         .height = options.height,
                                         .software = options.software,
                                         .art = &art,
                                         .soundPreference = std::string(GameConstatnts::IsMusicEnabledKey)});
    if (!backend.Ok()) {
      std::fprintf(stderr, "trix: %s\ntrix: run with --terminal to play in the terminal instead\n",
                   backend.Error().c_str());
      return 1;
    }
    // The back end can be usable and still have a message, which is printed as a warning while the
    // game goes on.
    if (!backend.Error().empty()) std::fprintf(stderr, "trix: %s\n", backend.Error().c_str());
    // The three computer seats share one player; it keeps nothing between decisions and
    // plays at the level the menu shows, which --ai sets (and the menu remembers).
    if (!options.ai.empty()) world.GetPreferences().SetString(MenuManager::kComputerLevelKey, options.ai);
    // The level is passed as a function that reads the preference, not as a fixed string, so a
    // level chosen later in the menu can take effect without a new player.
    ai::LevelPlayer computer(
        [&world] {
          return world.GetPreferences().GetString(MenuManager::kComputerLevelKey, MenuManager::kDefaultLevel);
        },
        static_cast<std::uint64_t>(engine::Random::Range(0, 1 << 30)));
    ClientSceneOptions scenes;
    // Seat 0 is left unset for the person at the window.
    for (std::size_t seat = 1; seat < 4; ++seat) scenes.players[seat] = &computer;
    AddClientApi(world, options.masterIp, options.masterPort);
    RegisterClientScenes(world, scenes);
    std::unique_ptr<SceneCapture> capture;
    if (!options.captureFolder.empty()) capture = std::make_unique<SceneCapture>(world, backend, options.captureFolder);
    struct AfterFrame final : engine::LoopListener {
      AfterFrame(engine::World& w, engine::sdl::Backend& b, const WindowedOptions& o)
          : world(w), backend(b), options(o) {}
      void OnDraw() override { options.afterFrame(world, backend); }
      // Asking for the next frame keeps the loop from sleeping while a hook is set, unless the
      // options allow it.
      bool WantsNextFrame() const override { return !options.afterFrameMaySleep; }
      engine::World& world;
      engine::sdl::Backend& backend;
      const WindowedOptions& options;
    } after(world, backend, options);
    if (options.afterFrame) world.GetLoop().AddListener(&after);
    world.GetScenes().LoadScene(options.startScene.empty() ? StartScene() : options.startScene);
    status = world.GetLoop().Run();
    // The listener is a local object, so it leaves the loop before it is destroyed.
    if (options.afterFrame) world.GetLoop().RemoveListener(&after);
  }
  SDL_Quit();
  return status;
}

} // namespace trix
