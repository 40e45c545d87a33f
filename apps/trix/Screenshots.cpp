#include "apps/trix/Screenshots.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <SDL.h>

#include "apps/trix/ClientScenes.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/sdl/Png.h"
#include "presentation/TableScene.h"
#include "presentation/art/GameArt.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"

namespace trix {
namespace {

GameManager* Table(engine::World& world) {
  engine::SceneObject* object = world.Scenes().FindWithTag(GameManager::kTag);
  return object ? object->GetComponent<GameManager>() : nullptr;
}

void OpenOfflineTable(engine::World& world) {
  GameConstatnts::IsNetwork = false;
  GameManager::InitializeGameOrder();
  world.Scenes().LoadScene(kTableSceneName);
}

} // namespace

bool StepUntil(engine::World& world, engine::sdl::Backend& backend, const std::function<bool()>& done,
               double maxSeconds) {
  const double start = world.GetTime().time;
  while (!done()) {
    if (world.GetTime().time - start > maxSeconds) return false;
    world.Loop().StepFrame(1.0 / 60.0);
    backend.PumpEvents();
  }
  return true;
}

std::vector<Shot> ClientShots() {
  std::vector<Shot> shots;
  shots.push_back({"Main", [](engine::World& world, engine::sdl::Backend& backend) {
                     OpenOfflineTable(world);
                     // Mid-trick at the local seat's turn, its playable cards lit.
                     const bool ready = StepUntil(
                         world, backend,
                         [&] {
                           GameManager* table = Table(world);
                           return table && table->IsLocalTurn() && table->PlayedCards().size() >= 2 &&
                                  table->CardLogic() && table->CardLogic()->KingdomType != KingdomType::Trix;
                         },
                         120.0);
                     StepUntil(
                         world, backend, [] { return false; }, 1.2);
                     return ready;
                   }});
  return shots;
}

bool TakeShot(const Shot& shot, int width, int height, std::vector<std::uint8_t>& rgba, std::string& error,
              std::vector<engine::sdl::DrawnItem>* layout) {
  // The same deal and the same moves every time.
  engine::Random::InitState(15);
  const art::GameArt art;
  bool ok = false;
  {
    engine::World world(std::make_unique<engine::ManualClock>());
    engine::sdl::Backend backend(world,
                                 {.width = width, .height = height, .software = true, .hidden = true, .art = &art});
    if (!backend.Ok()) {
      error = backend.Error();
      return false;
    }
    RegisterClientScenes(world, {.computerStandsIn = true});
    if (!shot.prepare(world, backend)) {
      error = shot.name + ": the screen did not reach the state to show";
    }
    int w = 0;
    int h = 0;
    ok = backend.Capture(rgba, w, h) && w == width && h == height;
    if (!ok && error.empty()) error = shot.name + ": the frame could not be read";
    if (layout) *layout = backend.GetDrawer().Layout();
  }
  return ok;
}

int WriteScreenshots(const std::string& folder, int width, int height) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) {
    std::fprintf(stderr, "trix: cannot make the folder %s: %s\n", folder.c_str(), made.message().c_str());
    return 1;
  }
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  int failures = 0;
  for (const Shot& shot : ClientShots()) {
    std::vector<std::uint8_t> rgba;
    std::string error;
    const bool drawn = TakeShot(shot, width, height, rgba, error);
    const std::string path = (std::filesystem::path(folder) / (shot.name + ".png")).string();
    std::string written;
    if (drawn && engine::sdl::WritePng(path, width, height, rgba, &written)) {
      std::printf("%s\n", path.c_str());
    } else {
      std::fprintf(stderr, "trix: %s\n", error.empty() ? written.c_str() : error.c_str());
      ++failures;
    }
  }
  engine::Debug::SetSink({});
  SDL_Quit();
  return failures == 0 ? 0 : 1;
}

} // namespace trix
