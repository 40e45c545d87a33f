// The real windowed client under Xvfb (started here on a free display, stopped after): a
// whole offline game to the menu, played by pushing mouse events into SDL's queue at the
// positions of the cards and buttons read from each drawn frame's layout.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "apps/trix/WindowedClient.h"
#include "engine/core/Debug.h"
#include "engine/scene/World.h"
#include "engine/sdl/Backend.h"
#include "engine/ui/Button.h"
#include "rules/CardData.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/SceneNames.h"
#include "table/TableCard.h"
#include "tests/sdl/ScreenClick.h"
#include "tests/sdl/VirtualDisplay.h"

// The X11 driver starts D-Bus, which keeps a buffer to the end of the process by design.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace trix {
namespace {

using test::VirtualDisplay;

// Plays the local seat like a person with a mouse: a click at the centre of what it sees.
class MousePlayer {
 public:
  void AfterFrame(engine::World& world, engine::sdl::Backend& backend) {
    ++frames;
    if (world.GetScenes().GetActiveScene().Name() == trix::kMenuScene && tablesSeen > 0) {
      reachedMenu = true;
      world.GetLoop().Quit(0);
      return;
    }
    if (frames > 200000) {
      world.GetLoop().Quit(3);
      return;
    }
    // One click at a time: wait a few frames after each for the table to answer.
    if (frames < _quietUntil) return;
    engine::SceneObject* object = world.GetScenes().FindWithTag(GameManager::kTag);
    GameManager* table = object ? object->GetComponent<GameManager>() : nullptr;
    if (!table) {
      ClickNamed(backend, "OfflineButton");
      return;
    }
    if (table != _lastTable) {
      _lastTable = table;
      ++tablesSeen;
    }
    if (table->KingdomsPanel() && table->KingdomsPanel()->IsActiveInHierarchy()) {
      for (engine::Button* button : table->KingdomButtons()) {
        if (button && button->GetObject().IsActiveInHierarchy() && Click(backend, &button->GetObject())) return;
      }
    } else if (table->DoublesDialog() && table->DoublesDialog()->IsActiveInHierarchy()) {
      if (table->SubmitDoublesButton() && Click(backend, &table->SubmitDoublesButton()->GetObject())) return;
    } else if (table->IsLocalTurn() && (!table->HighLightedCards() || !table->HighLightedCards()->empty())) {
      // The first playable card (any card still held when there is no list), found where it
      // was drawn (its face is a child of the card).
      const engine::SceneObject* card = nullptr;
      if (table->HighLightedCards()) {
        card = &table->HighLightedCards()->front()->GetObject();
      } else {
        for (const CardData* data : table->SeatCards(0)) {
          if (!card && data->IsAvailable) card = &table->GetCard(0, data->CardIndex)->GetObject();
        }
      }
      for (const auto& item : backend.GetDrawer().Layout()) {
        if (item.world && item.object->GetParent() == card) {
          Press(backend, item.bounds);
          ++cardsClicked;
          return;
        }
      }
    }
  }

  bool reachedMenu = false;
  int tablesSeen = 0;
  int cardsClicked = 0;
  long long frames = 0;

 private:
  bool Click(engine::sdl::Backend& backend, const engine::SceneObject* target) {
    const auto bounds = test::DrawnBounds(backend, target);
    if (bounds) Press(backend, *bounds);
    return bounds.has_value();
  }
  void ClickNamed(engine::sdl::Backend& backend, const std::string& name) {
    if (const auto bounds = test::DrawnBoundsNamed(backend, name)) Press(backend, *bounds);
  }
  void Press(engine::sdl::Backend& backend, const SDL_FRect& r) {
    // Window points, as SDL reports the mouse (the drawing may have more pixels).
    const float scale =
        static_cast<float>(backend.PixelWidth()) / static_cast<float>(std::max(1, _windowWidth(backend)));
    test::PushClick(static_cast<int>((r.x + r.w * 0.5f) / scale), static_cast<int>((r.y + r.h * 0.5f) / scale));
    // Two frames for the press and release to reach the table, one for it to answer.
    _quietUntil = frames + 3;
  }
  static int _windowWidth(engine::sdl::Backend& backend) {
    const glm::vec2 onePoint = backend.ToPixels(1000.0f, 0.0f);
    return static_cast<int>(static_cast<float>(backend.PixelWidth()) * 1000.0f / std::max(1.0f, onePoint.x));
  }
  long long _quietUntil = 0;
  const GameManager* _lastTable = nullptr;
};

TEST(WindowedGameTest, APersonWithAMousePlaysAWholeOfflineGameToTheMenu) {
  VirtualDisplay display;
  TRIX_START_DISPLAY_OR_SKIP(display);
  setenv("DISPLAY", display.Name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  MousePlayer player;
  WindowedOptions options;
  options.speed = 40.0;
  options.software = true;
  // Small, so a sanitizer build draws its frames quickly too.
  options.width = 800;
  options.height = 450;
  const std::filesystem::path logFile = std::filesystem::temp_directory_path() / "trix-windowed-game-test.log";
  options.logFile = logFile.string();
  options.afterFrame = [&](engine::World& world, engine::sdl::Backend& backend) { player.AfterFrame(world, backend); };
  const int status = RunWindowed(options);
  engine::Debug::SetSink({});
  std::filesystem::remove(logFile);
  display.Stop();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(player.reachedMenu);
  EXPECT_EQ(player.tablesSeen, 20);
  EXPECT_GT(player.cardsClicked, 60);
}

// The window as a player leaves it: between moves the loop sleeps, yet a click on a card
// still plays it and the card still flies to the table frame by frame.
TEST(WindowedGameTest, ASleepingWindowStillPlaysTheClickedCardAndAnimatesItsFlight) {
  VirtualDisplay display;
  TRIX_START_DISPLAY_OR_SKIP(display);
  setenv("DISPLAY", display.Name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  MousePlayer player;
  WindowedOptions options;
  options.software = true;
  options.width = 800;
  options.height = 450;
  options.afterFrameMaySleep = true;
  const std::filesystem::path logFile = std::filesystem::temp_directory_path() / "trix-sleeping-window-test.log";
  options.logFile = logFile.string();
  const auto start = std::chrono::steady_clock::now();
  const TableCard* played = nullptr;
  int flightPlaces = 0; // drawn frames in which the played card stood somewhere new
  std::optional<SDL_FRect> lastPlace;
  bool slept = false;
  options.afterFrame = [&](engine::World& world, engine::sdl::Backend& backend) {
    if (world.GetTime().sleptBefore > 0.0) slept = true;
    engine::SceneObject* object = world.GetScenes().FindWithTag(GameManager::kTag);
    GameManager* table = object ? object->GetComponent<GameManager>() : nullptr;
    if (table && !played) {
      for (const TableCard* card : table->PlayedCards()) {
        if (card->Data && card->Data->PlayerIndex == 0) played = card;
      }
    }
    if (played) {
      for (const auto& item : backend.GetDrawer().Layout()) {
        if (!item.world || item.object->GetParent() != &played->GetObject()) continue;
        if (!lastPlace || std::abs(lastPlace->x - item.bounds.x) > 0.5f ||
            std::abs(lastPlace->y - item.bounds.y) > 0.5f)
          ++flightPlaces;
        lastPlace = item.bounds;
      }
    }
    if (flightPlaces > 5 || std::chrono::steady_clock::now() - start > std::chrono::seconds(120)) {
      world.GetLoop().Quit(0);
      return;
    }
    if (!played) player.AfterFrame(world, backend);
  };
  trix::GameConstatnts::IsNetwork = false;
  GameManager::InitializeGameOrder();
  options.startScene = "Main";
  const int status = RunWindowed(options);
  engine::Debug::SetSink({});
  std::filesystem::remove(logFile);
  display.Stop();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(played) << "a click on a playable card played it";
  EXPECT_GT(flightPlaces, 5) << "the card flew over several drawn frames";
  EXPECT_TRUE(slept) << "the window slept while nothing moved";
}

} // namespace
} // namespace trix
