// A card of the hand dragged with the mouse stays under the pointer, at the window's
// shapes, through real SDL events on the offscreen driver: where the card is drawn is
// where the pointer is, within a few pixels.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <SDL.h>

#include "apps/trix/ClientScenes.h"
#include "apps/trix/Screenshots.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "presentation/OnClickScript.h"
#include "presentation/art/GameArt.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/TableCard.h"
#include "tests/sdl/SdlFixture.h"

namespace trix::testing {
namespace {

GameManager* Table(engine::World& world) {
  engine::SceneObject* object = world.GetScenes().FindWithTag(GameManager::kTag);
  return object ? object->GetComponent<GameManager>() : nullptr;
}

// Where the card's face is drawn now, its centre in window pixels.
std::optional<glm::vec2> DrawnCentre(engine::sdl::Backend& backend, const TableCard& card) {
  backend.DrawFrame();
  for (const auto& item : backend.GetDrawer().Layout()) {
    if (item.world && item.object->GetParent() == &card.GetObject()) {
      return glm::vec2(item.bounds.x + item.bounds.w * 0.5f, item.bounds.y + item.bounds.h * 0.5f);
    }
  }
  return std::nullopt;
}

void PushMouse(Uint32 type, glm::vec2 at) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = static_cast<int>(std::lround(at.x));
    e.motion.y = static_cast<int>(std::lround(at.y));
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(std::lround(at.x));
    e.button.y = static_cast<int>(std::lround(at.y));
  }
  SDL_PushEvent(&e);
}

TEST(CardDragTest, TheDraggedCardStaysUnderThePointerAtEveryShape) {
  struct Shape {
    int width, height;
  };
  for (const Shape shape : {Shape{1280, 720}, Shape{720, 1280}}) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
    engine::Debug::SetSink([](engine::LogType, std::string_view) {});
    engine::Random::InitState(4);
    const art::GameArt art;
    engine::World world(std::make_unique<engine::ManualClock>());
    engine::sdl::Backend backend(
        world, {.width = shape.width, .height = shape.height, .software = true, .hidden = true, .art = &art});
    ASSERT_TRUE(backend.Ok()) << backend.Error();
    // Drawn only when looked at: the pointer's hits come from the camera, not the pixels.
    backend.SetDrawEveryFrame(false);
    RegisterClientScenes(world, {});
    GameConstatnts::IsNetwork = false;
    GameManager::InitializeGameOrder();
    world.GetScenes().LoadScene("Main");
    // The local seat's turn; when it chooses the contract, it takes Latches.
    ASSERT_TRUE(StepUntil(
        world, backend,
        [&] {
          GameManager* table = Table(world);
          if (table && table->KingdomsPanel() && table->KingdomsPanel()->IsActiveInHierarchy()) {
            table->SetKingDomType(static_cast<int>(KingdomType::Latches));
          }
          return table && table->IsGameStarted() && table->CardLogic() &&
                 table->CardLogic()->KingdomType != KingdomType::None && table->IsLocalTurn();
        },
        600.0));
    StepUntil(
        world, backend, [] { return false; }, 0.5);
    GameManager& table = *Table(world);
    TableCard* card = table.HighLightedCards() && !table.HighLightedCards()->empty() ? table.HighLightedCards()->front()
                                                                                     : table.GetCard(0, 6);
    const std::optional<glm::vec2> start = DrawnCentre(backend, *card);
    ASSERT_TRUE(start) << backend.GetDrawer().Layout().size() << " drawn; card " << card->GetObject().GetName();

    // Press, hold past the drag threshold, then move up and sideways in small steps.
    PushMouse(SDL_MOUSEBUTTONDOWN, *start);
    StepUntil(
        world, backend, [] { return false; }, 0.6);
    ASSERT_TRUE(card->GetComponent<OnClickScript>()->IsCardTouched())
        << start->x << "," << start->y << " input " << engine::Input::Of(world).PointerPosition().x << ","
        << engine::Input::Of(world).PointerPosition().y << " held " << engine::Input::Of(world).IsPointerHeld();
    const glm::vec2 travel{shape.width * 0.08f, -shape.height * 0.12f};
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i) {
      PushMouse(SDL_MOUSEMOTION, *start + travel * (static_cast<float>(i) / kSteps));
      StepUntil(
          world, backend, [] { return false; }, 2.0 / 60.0);
    }
    const std::optional<glm::vec2> now = DrawnCentre(backend, *card);
    ASSERT_TRUE(now);
    const glm::vec2 moved = *now - *start;
    EXPECT_NEAR(moved.x, travel.x, 3.0f) << "the card moved " << moved.x << "," << moved.y;
    EXPECT_NEAR(moved.y, travel.y, 3.0f) << "the card moved " << moved.x << "," << moved.y;
    PushMouse(SDL_MOUSEBUTTONUP, *start + travel);
    StepUntil(
        world, backend, [] { return false; }, 0.1);
    engine::Debug::SetSink({});
  }
}

} // namespace
} // namespace trix::testing
