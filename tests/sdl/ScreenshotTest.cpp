// The screens as a person sees them, at 16:9, 4:3 and 9:16: the hand's 13 faces distinct
// and readable, and nothing of the interface or the hand outside the window.
#include <algorithm>
#include <cmath>
#include <set>

#include "apps/trix/ClientScenes.h"
#include "apps/trix/Screenshots.h"
#include "engine/core/Random.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/World.h"
#include "engine/sdl/Png.h"
#include "presentation/art/GameArt.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "tests/sdl/SdlFixture.h"

namespace trix::testing {
namespace {

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{1280, 720}, {960, 720}, {720, 1280}};

// The first turn of the local seat in a contract, the whole hand still held.
Shot FullHandShot() {
  return {"FullHand", [](engine::World& world, engine::sdl::Backend& backend) {
            GameConstatnts::IsNetwork = false;
            GameManager::InitializeGameOrder();
            world.GetScenes().LoadScene("Main");
            const bool ready = StepUntil(
                world, backend,
                [&] {
                  engine::SceneObject* object = world.GetScenes().FindWithTag(GameManager::kTag);
                  GameManager* table = object ? object->GetComponent<GameManager>() : nullptr;
                  if (!table || !table->IsLocalTurn() || !table->HighLightedCards()) return false;
                  const auto cards = table->SeatCards(0);
                  return std::all_of(cards.begin(), cards.end(), [](const CardData* c) { return c->IsAvailable; });
                },
                600.0);
            StepUntil(
                world, backend, [] { return false; }, 0.6);
            return ready;
          }};
}

bool Inside(const SDL_FRect& r, const Size& s) {
  constexpr float kSlack = 1.0f;
  return r.x >= -kSlack && r.y >= -kSlack && r.x + r.w <= static_cast<float>(s.width) + kSlack &&
         r.y + r.h <= static_cast<float>(s.height) + kSlack;
}

// The card's corner index, as a 12 x 12 grey thumbnail (each cell the mean of its pixels).
constexpr int kThumb = 12;
std::vector<float> IndexThumb(const std::vector<std::uint8_t>& rgba, const Size& s, const SDL_FRect& card) {
  std::vector<float> thumb(kThumb * kThumb, 0.0f);
  std::vector<int> count(kThumb * kThumb, 0);
  const int x0 = static_cast<int>(card.x + card.w * 0.04f);
  const int y0 = static_cast<int>(card.y + card.h * 0.03f);
  const int w = std::max(1, static_cast<int>(card.w * 0.26f));
  const int h = std::max(1, static_cast<int>(card.h * 0.36f));
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      if (x < 0 || y < 0 || x >= s.width || y >= s.height) continue;
      const std::size_t i =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)) * 4;
      const auto cell = static_cast<std::size_t>((y - y0) * kThumb / h * kThumb + (x - x0) * kThumb / w);
      thumb[cell] += static_cast<float>(rgba[i] + rgba[i + 1] + rgba[i + 2]) / 765.0f;
      ++count[cell];
    }
  }
  for (std::size_t c = 0; c < thumb.size(); ++c) thumb[c] = count[c] ? thumb[c] / static_cast<float>(count[c]) : 1.0f;
  return thumb;
}

TEST(ScreenshotTest, TheHandShowsThirteenDistinctReadableFacesInEveryShape) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    std::vector<std::uint8_t> rgba;
    std::string error;
    std::vector<ShotItem> layout;
    ASSERT_TRUE(TakeShot(FullHandShot(), size.width, size.height, rgba, error, &layout)) << error;
    std::vector<SDL_FRect> faces;
    std::set<std::string> sprites;
    for (const auto& item : layout) {
      if (!item.world || !item.parent.starts_with("Card_0_")) continue;
      faces.push_back(item.bounds);
      sprites.insert(item.sprite);
      EXPECT_TRUE(Inside(item.bounds, size)) << item.parent;
    }
    ASSERT_EQ(faces.size(), 13u);
    EXPECT_EQ(sprites.size(), 13u);
    std::sort(faces.begin(), faces.end(), [](const SDL_FRect& a, const SDL_FRect& b) { return a.x < b.x; });
    for (std::size_t i = 0; i < faces.size(); ++i) {
      // The index is at least 12 pixels tall (a fifth of the card), and the next card leaves it uncovered.
      EXPECT_GE(faces[i].h * 0.2f, 12.0f);
      if (i + 1 < faces.size()) {
        EXPECT_GE(faces[i + 1].x - faces[i].x, faces[i].w * 0.3f);
      }
    }
    // Every index reads differently from every other.
    std::vector<std::vector<float>> thumbs;
    for (const SDL_FRect& face : faces) thumbs.push_back(IndexThumb(rgba, size, face));
    for (std::size_t a = 0; a < thumbs.size(); ++a) {
      float ink = 0.0f;
      for (float v : thumbs[a]) ink += 1.0f - v;
      EXPECT_GT(ink, 3.0f) << "card " << a << " shows no index";
      for (std::size_t b = a + 1; b < thumbs.size(); ++b) {
        float difference = 0.0f;
        for (std::size_t i = 0; i < thumbs[a].size(); ++i) difference += std::abs(thumbs[a][i] - thumbs[b][i]);
        EXPECT_GT(difference, 1.0f) << "cards " << a << " and " << b << " look the same";
      }
    }
  }
}

TEST(ScreenshotTest, NothingOfTheInterfaceIsCutByTheWindow) {
  for (const Shot& shot : ClientShots()) {
    for (const Size& size : kSizes) {
      SCOPED_TRACE(shot.name + " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
      std::vector<std::uint8_t> rgba;
      std::string error;
      std::vector<ShotItem> layout;
      ASSERT_TRUE(TakeShot(shot, size.width, size.height, rgba, error, &layout)) << error;
      int interface = 0;
      for (const auto& item : layout) {
        const bool hand = item.world && item.parent.starts_with("Card_0_");
        if (item.world && !hand) continue; // the room and the table may run past the edges
        if (!item.world) ++interface;
        // Full-window backdrops are allowed to fill it exactly.
        EXPECT_TRUE(Inside(item.bounds, size)) << item.name << " at " << item.bounds.x << "," << item.bounds.y << " "
                                               << item.bounds.w << "x" << item.bounds.h;
      }
      EXPECT_GT(interface, 0);
    }
  }
}

TEST(ScreenshotTest, PngFilesRoundTrip) {
  const std::vector<std::uint8_t> pixels{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
  const std::string path = ::testing::TempDir() + "trix_png_test.png";
  std::string error;
  ASSERT_TRUE(engine::sdl::WritePng(path, 2, 2, pixels, &error)) << error;
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> read;
  ASSERT_TRUE(engine::sdl::ReadPng(path, w, h, read));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(read, pixels);
  EXPECT_FALSE(engine::sdl::WritePng("/nonexistent-folder/x.png", 2, 2, pixels, &error));
  EXPECT_NE(error.find("nonexistent-folder"), std::string::npos);
  EXPECT_FALSE(engine::sdl::WritePng(path, 3, 2, pixels, &error));
}

// While the camera turns, the table is the still layer and the slanted people moved as
// pictures; that frame must look like the one drawn exactly for the same camera: nothing
// missing, doubled, darker at its edges or out of place.
TEST(ScreenshotTest, ATurningCameraShowsTheTableAsTheExactFrameDoes) {
  engine::Random::InitState(15);
  const art::GameArt art;
  engine::World world(std::make_unique<engine::ManualClock>());
  engine::sdl::Backend backend(world, {.width = 640, .height = 360, .software = true, .hidden = true, .art = &art});
  ASSERT_TRUE(backend.Ok()) << backend.Error();
  backend.SetDrawEveryFrame(false);
  RegisterClientScenes(world, {.computerStandsIn = true, .standInThinkSeconds = 2.5});
  const std::vector<Shot> shots = ClientShots();
  const auto main = std::find_if(shots.begin(), shots.end(), [](const Shot& shot) { return shot.name == "Main"; });
  ASSERT_NE(main, shots.end());
  ASSERT_TRUE(main->prepare(world, backend));
  engine::Camera* camera = engine::Camera::Main(world.GetScenes());
  ASSERT_NE(camera, nullptr);
  const glm::vec3 rest = camera->GetTransform().LocalEulerAngles();
  std::vector<std::uint8_t> moving;
  std::vector<std::uint8_t> exact;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(backend.Capture(exact, w, h));
  // Three frames of the turn: the people are seen, then made pictures, then moved.
  for (int step = 1; step <= 3; ++step) {
    camera->GetTransform().SetLocalEulerAngles(rest + glm::vec3(0.0f, 1.0f * static_cast<float>(step), 0.0f));
    ASSERT_TRUE(backend.Capture(moving, w, h, true));
  }
  EXPECT_GT(backend.GetDrawer().StaticMoves(), 0);
  ASSERT_TRUE(backend.Capture(exact, w, h));
  ASSERT_EQ(moving.size(), exact.size());
  double total = 0.0;
  int far = 0;
  for (std::size_t i = 0; i < exact.size(); i += 4) {
    int most = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      const int d = std::abs(static_cast<int>(exact[i + c]) - static_cast<int>(moving[i + c]));
      total += d;
      most = std::max(most, d);
    }
    if (most > 64) ++far;
  }
  const double pixels = static_cast<double>(exact.size() / 4);
  // Moved, the table's rim and the people may stand a pixel off along their edges (2 % of the
  // pixels at this turn); a person missing or out of place is more.
  EXPECT_LT(total / (pixels * 3.0), 3.0);
  EXPECT_LT(far / pixels, 0.03);
  if (std::getenv("TRIX_SHOT_DEBUG")) {
    engine::sdl::WritePng("turning-moving.png", w, h, moving);
    engine::sdl::WritePng("turning-exact.png", w, h, exact);
  }
}

} // namespace
} // namespace trix::testing
