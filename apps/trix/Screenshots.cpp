/*
 * Builds a list of shots and renders each to a PNG in a hidden software window on a manual clock.
 * ClientShots pairs a name with a function that loads scenes and steps the loop until the wanted
 * state is reached. TakeShot gives each shot its own world and back end, runs that function and
 * reads the pixels, and WriteScreenshots loops over the list and writes the files. StepUntil
 * drives all the waiting, so times here are simulated seconds rather than real ones.
 */
#include "apps/trix/Screenshots.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <SDL.h>

#include "apps/trix/ClientScenes.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/sdl/Png.h"
#include "frontend/Dialogs.h"
#include "frontend/OnlineSession.h"
#include "presentation/TableScene.h"
#include "presentation/art/GameArt.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/Player.h"
#include "table/SceneNames.h"

namespace trix {
namespace {

// Null when no object carries the tag or the object has no GameManager, so each predicate tests
// the result before asking about the game.
GameManager* Table(engine::World& world) {
  engine::SceneObject* object = world.GetScenes().FindWithTag(GameManager::kTag);
  return object ? object->GetComponent<GameManager>() : nullptr;
}

// The static game settings are set before the scene is loaded, so the table finds them in place
// when it starts.
void OpenOfflineTable(engine::World& world) {
  GameConstatnts::IsNetwork = false;
  GameManager::InitializeGameOrder();
  world.GetScenes().LoadScene(trix::kTableScene);
}

} // namespace

bool StepUntil(engine::World& world, engine::sdl::Backend& backend, const std::function<bool()>& done,
               double maxSeconds) {
  const double start = world.GetTime().time;
  while (!done()) {
    // The condition is tested before the time limit, so a state reached on the last permitted
    // frame still counts. The limit must be exceeded, not just met: with 0.3 the loop runs about
    // 18 frames of 1/60 s before giving up.
    if (world.GetTime().time - start > maxSeconds) return false;
    world.GetLoop().StepFrame(1.0 / 60.0);
    backend.PumpEvents();
  }
  return true;
}

namespace {

// A table shot: the offline game is played until ready, then held for settle seconds.
Shot TableShot(std::string name, std::function<bool(GameManager&)> ready, double settle, double maxSeconds = 1500.0) {
  // The returned function runs long after this call has ended, so it owns its copies of ready,
  // settle and maxSeconds. The inner lambda may capture by reference because StepUntil finishes
  // before the outer one returns.
  return {std::move(name),
          [ready = std::move(ready), settle, maxSeconds](engine::World& world, engine::sdl::Backend& backend) {
            OpenOfflineTable(world);
            const bool reached = StepUntil(
                world, backend,
                [&] {
                  GameManager* table = Table(world);
                  return table && table->IsGameStarted() && ready(*table);
                },
                maxSeconds);
            // A condition that is never true turns StepUntil into a plain wait: it runs until
            // settle has passed, and its false result is ignored. The answer for the caller is the
            // one kept in reached.
            StepUntil(
                world, backend, [] { return false; }, settle);
            return reached;
          }};
}

// CardLogic can be null, so it is tested before its kingdom is read.
bool IsContract(const GameManager& table, KingdomType kingdom) {
  return table.CardLogic() && table.CardLogic()->KingdomType == kingdom;
}

} // namespace

std::vector<Shot> ClientShots() {
  std::vector<Shot> shots;
  shots.push_back(TableShot(
      "Main_Contract", [](GameManager& t) { return t.KingdomsPanel() && t.KingdomsPanel()->IsActiveInHierarchy(); },
      0.3));
  shots.push_back(TableShot(
      "Main_Doubles", [](GameManager& t) { return t.DoublesDialog() && t.DoublesDialog()->IsActiveInHierarchy(); },
      0.3));
  shots.push_back(TableShot(
      "Main_Trix",
      [](GameManager& t) {
        return IsContract(t, KingdomType::Trix) && t.IsLocalTurn() && t.PlayedCards().size() >= 18;
      },
      0.8));
  shots.push_back(TableShot(
      "Main_Results", [](GameManager& t) { return t.HasEnded(); }, 1.5));
  shots.push_back({trix::kTableScene, [](engine::World& world, engine::sdl::Backend& backend) {
                     OpenOfflineTable(world);
                     // Mid-trick at the local seat's turn, its playable cards lit.
                     const bool ready = StepUntil(
                         world, backend,
                         [&] {
                           // Two cards or more on the table while the local seat is to move means
                           // the trick is under way. Trix is excluded because its played cards do
                           // not form tricks.
                           GameManager* table = Table(world);
                           return table && table->IsLocalTurn() && table->PlayedCards().size() >= 2 &&
                                  table->CardLogic() && table->CardLogic()->KingdomType != KingdomType::Trix;
                         },
                         120.0);
                     StepUntil(
                         world, backend, [] { return false; }, 1.2);
                     return ready;
                   }});
  // Online, while a dropped connection is taken back, and a seat whose player is away, as
  // the table shows them (drawn on the offline table mid-trick).
  auto midTrick = [](engine::World& world, engine::sdl::Backend& backend) {
    OpenOfflineTable(world);
    return StepUntil(
        world, backend,
        [&] {
          GameManager* table = Table(world);
          return table && table->IsLocalTurn() && table->PlayedCards().size() >= 2 && table->CardLogic() &&
                 table->CardLogic()->KingdomType != KingdomType::Trix;
        },
        120.0);
  };
  // midTrick is captured by value since the shot outlives this function's locals. The dialog is
  // opened only after the table is mid-trick, and the shot counts as ready only if the dialog's
  // scene is really loaded.
  shots.push_back({"Main_Reconnecting", [midTrick](engine::World& world, engine::sdl::Backend& backend) {
                     const bool ready = midTrick(world, backend);
                     Corvane::WindowUtils::OpenLoadingDialog(world, OnlineSession::kReconnectingText);
                     StepUntil(
                         world, backend, [] { return false; }, 0.8);
                     return ready && world.GetScenes().GetSceneByName(trix::kLoadingDialogScene) != nullptr;
                   }});
  shots.push_back({"Main_SeatAway", [midTrick](engine::World& world, engine::sdl::Backend& backend) {
                     const bool ready = midTrick(world, backend);
                     // The table is looked up again because midTrick returns only whether it got
                     // there; after a timeout there may be no table to mark.
                     if (GameManager* table = Table(world)) table->Seat(2).SetAway(true);
                     StepUntil(
                         world, backend, [] { return false; }, 0.5);
                     return ready;
                   }});
  // The screens and windows around the table.
  using Open = std::function<void(engine::World&)>;
  // The base scene is loaded first and the window goes on top of it. When open is given it opens
  // the window itself, so window then serves only as the name checked at the end; without open,
  // window is loaded additively by that name. An empty window means a plain screen, which has
  // nothing to check.
  auto screen = [](std::string name, std::string scene, double settle, std::string window = {}, Open open = {}) {
    return Shot{std::move(name), [scene, settle, window, open](engine::World& world, engine::sdl::Backend& backend) {
                  world.GetScenes().LoadScene(scene);
                  if (open) {
                    open(world);
                  } else if (!window.empty()) {
                    world.GetScenes().LoadSceneAsync(window, engine::LoadSceneMode::Additive);
                  }
                  StepUntil(
                      world, backend, [] { return false; }, settle);
                  return window.empty() || world.GetScenes().GetSceneByName(window) != nullptr;
                }};
  };
  using trix::kMenuScene;
  shots.push_back(screen(trix::kSplashScene, trix::kSplashScene, 1.0));
  // The same scene as the shot before, held for 4 seconds instead of 1 to show a later moment of
  // it, hence the separate file name.
  shots.push_back(screen("Splash_King", trix::kSplashScene, 4.0));
  shots.push_back(screen(kMenuScene, kMenuScene, 0.5));
  shots.push_back(screen(trix::kAvatarScene, trix::kAvatarScene, 0.5));
  shots.push_back(screen(trix::kAlertDialogScene, kMenuScene, 0.5, trix::kAlertDialogScene, [](engine::World& world) {
    Corvane::WindowUtils::OpenAlertDialog(world, "ERROR", "Could not connect to master server.");
  }));
  shots.push_back(screen(
      trix::kLoadingDialogScene, kMenuScene, 0.5, trix::kLoadingDialogScene,
      [](engine::World& world) { Corvane::WindowUtils::OpenLoadingDialog(world, "Connecting to master server..."); }));
  shots.push_back(screen(trix::kHouseAdScene, kMenuScene, 0.5, trix::kHouseAdScene));
  return shots;
}

bool TakeShot(const Shot& shot, int width, int height, std::vector<std::uint8_t>& rgba, std::string& error,
              std::vector<ShotItem>* layout) {
  // The same deal and the same moves every time.
  engine::Random::InitState(15);
  // Declared outside the block below because the back end holds a pointer to it and must be gone
  // first.
  const art::GameArt art;
  bool ok = false;
  {
    // The back end refers to the world, so the world is made first and, by reverse destruction,
    // goes last.
    engine::World world(std::make_unique<engine::ManualClock>());
    engine::sdl::Backend backend(world,
                                 {.width = width, .height = height, .software = true, .hidden = true, .art = &art});
    if (!backend.Ok()) {
      error = backend.Error();
      return false;
    }
    backend.SetDrawEveryFrame(false);
    RegisterClientScenes(world, {.computerStandsIn = true, .standInThinkSeconds = 2.5});
    if (!shot.prepare(world, backend)) {
      error = shot.name + ": the screen did not reach the state to show";
    }
    int w = 0;
    int h = 0;
    // A frame of another size is refused, so on success rgba holds exactly width by height pixels.
    ok = backend.Capture(rgba, w, h) && w == width && h == height;
    if (!ok && error.empty()) error = shot.name + ": the frame could not be read";
    // Names, sprites and bounds are copied out because the drawn objects die with the world at the
    // end of this block. An object without a SpriteRenderer gets an empty sprite name.
    if (layout) {
      layout->clear();
      for (const engine::sdl::DrawnItem& item : backend.GetDrawer().Layout()) {
        const auto* renderer = item.object->GetComponent<engine::SpriteRenderer>();
        layout->push_back({item.object->GetName(), item.object->GetParent() ? item.object->GetParent()->GetName() : "",
                           renderer ? renderer->Sprite() : "", item.bounds, item.world});
      }
    }
    if (std::getenv("TRIX_SHOT_DEBUG")) {
      for (const auto& item : backend.GetDrawer().Layout()) {
        auto* r = item.object->GetComponent<engine::SpriteRenderer>();
        std::printf("%s/%s %s %.0f %.0f %.0f %.0f order %d\n",
                    item.object->GetParent() ? item.object->GetParent()->GetName().c_str() : "",
                    item.object->GetName().c_str(), r ? r->Sprite().c_str() : "-", item.bounds.x, item.bounds.y,
                    item.bounds.w, item.bounds.h, r ? r->SortingOrder() : 0);
      }
    }
  }
  return ok;
}

int WriteScreenshots(const std::string& folder, int width, int height) {
  // The last argument 0 keeps a driver already set in the environment. Both must be set before the
  // first back end starts SDL.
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
  // A failed shot is counted and reported, and the remaining ones are still drawn. One failure is
  // enough to make the exit code 1.
  for (const Shot& shot : ClientShots()) {
    std::vector<std::uint8_t> rgba;
    std::string error;
    const bool drawn = TakeShot(shot, width, height, rgba, error);
    const std::string path = (std::filesystem::path(folder) / (shot.name + ".png")).string();
    std::string written;
    if (drawn && engine::sdl::WritePng(path, width, height, rgba, &written)) {
      std::printf("%s\n", path.c_str());
    } else {
      // An empty error means the drawing went well and the PNG could not be written, so the
      // writer's message is shown instead.
      std::fprintf(stderr, "trix: %s\n", error.empty() ? written.c_str() : error.c_str());
      ++failures;
    }
  }
  engine::Debug::SetSink({});
  SDL_Quit();
  return failures == 0 ? 0 : 1;
}

} // namespace trix
