// Drawing through the offscreen driver: order, depth, tint, opacity and what is not drawn;
// interface pictures in their rectangles; text, Arabic in its display order.
#include <cmath>
#include <functional>

#include "engine/media/RightToLeftText.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/sdl/Drawer.h"
#include "engine/sdl/Fonts.h"
#include "engine/ui/DisplayGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextStyle.h"
#include "tests/sdl/SdlFixture.h"

namespace trix::testing {
namespace {

// Builds small scenes of coloured sprites and interface elements, draws them, and checks the
// result by pixel, by the drawer's layout or by its counters. The helpers here make the objects
// and hand back references, so a test can change a tint or a position between frames. Each pixel
// check reads the picture taken by the last Capture, so a Capture has to come before it. The tests
// of a turning camera compare the drawer's shortcut, moving pictures it already has, with an exact
// drawing for the same camera.
class DrawingTest : public SdlFixture {
 protected:
  // The name serves both as the object's name and as the picture to draw. Each call makes a new
  // object, so two calls with "red" give two sprites.
  engine::SpriteRenderer& Sprite(const char* name, glm::vec3 at, int order = 0) {
    engine::SceneObject& object = world().GetScenes().CreateObject(name);
    object.GetTransform().SetLocalPosition(at);
    auto& renderer = object.AddComponent<engine::SpriteRenderer>(name);
    renderer.SetSortingOrder(order);
    return renderer;
  }
  engine::SceneObject& MakeCanvas() {
    engine::SceneObject& canvas = world().GetScenes().CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    // The pixel checks below take one canvas unit as one pixel of the frame, so their numbers
    // depend on this reference size.
    canvas.AddComponent<engine::Canvas>().SetReferenceResolution({320, 240});
    return canvas;
  }
  engine::RectTransform& Element(engine::SceneObject& parent, glm::vec2 bottomLeft, glm::vec2 size) {
    engine::SceneObject& object = world().GetScenes().CreateObject("Element", &parent);
    // Both anchors sit at the parent's bottom left corner, which makes the position a plain offset
    // from there, y up.
    return object.AddComponent<engine::RectTransform>().Place({0, 0}, {0, 0}, bottomLeft, size);
  }
  // A blend matches neither colour test: half red, about 128, is under the limit of 200.
  bool IsRed(Pixel p) const { return p.r > 200 && p.g < 60 && p.b < 60; }
  bool IsBlue(Pixel p) const { return p.b > 200 && p.r < 60 && p.g < 60; }
};

TEST_F(DrawingTest, DrawingOrderComesBeforeDepthAndEqualOrdersDrawTheNearerOnTop) {
  struct Case {
    const char* name;
    int redOrder;
    float redDepth;
    int blueOrder;
    float blueDepth;
    bool redOnTop;
  };
  // Red is created first in each case, so the last two, which only swap the depths, also show that
  // creation order does not decide.
  const Case cases[] = {
      {"higher order wins though farther", 1, 6.0f, 0, 5.0f, true},
      {"lower order loses though nearer", 0, 5.0f, 1, 6.0f, false},
      {"same order: the nearer on top", 0, 5.0f, 0, 6.0f, true},
      {"same order: the farther below", 0, 6.0f, 0, 5.0f, false},
  };
  world().GetScenes().Register("Empty", [](engine::Scene&) {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the empty scene again, so that no sprite of the case before lies on
    // the pixel read; the camera has to be made anew with it.
    world().GetScenes().LoadScene("Empty");
    MakeCamera();
    Sprite("red", {0, 0, c.redDepth}, c.redOrder);
    Sprite("blue", {0, 0, c.blueDepth}, c.blueOrder);
    Frame();
    Capture();
    const Pixel centre = At(Width() / 2, Height() / 2);
    EXPECT_EQ(IsRed(centre), c.redOnTop);
    EXPECT_EQ(IsBlue(centre), !c.redOnTop);
  }
}

TEST_F(DrawingTest, AFrameThatShowsNothingNewIsNotDrawnAndAnyChangeIsAndKeepsTheLoopAwake) {
  MakeCamera();
  engine::SpriteRenderer& red = Sprite("red", {0, 0, 5});
  engine::SceneObject& canvas = MakeCanvas();
  engine::SceneObject& text = Element(canvas, {10, 10}, {200, 40}).GetObject();
  engine::Label& label = text.AddComponent<engine::Label>("one");
  Frame();
  // The baseline is read after the first frame, which has to draw because the scene is new.
  const long long drawn = backend().FramesDrawn();
  Frame();
  Frame();
  EXPECT_EQ(backend().FramesDrawn(), drawn) << "the same picture again";
  EXPECT_GT(world().GetLoop().IdleSeconds(), 0.0);

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // The changes add up, since nothing is put back between cases. Hiding the element comes last
  // because a new label text changes the picture only while the label shows.
  const Case cases[] = {
      {"a sprite moves",
       [&] {
         red.GetTransform().SetLocalPosition({0.5f, 0, 5});
       }},
      {"a sprite's tint",
       [&] {
         red.SetColor({0.5f, 0.0f, 0.0f, 1.0f});
       }},
      {"a label's text", [&] { label.SetText("two"); }},
      {"an element hides", [&] { text.SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long long before = backend().FramesDrawn();
    c.change();
    Frame();
    EXPECT_EQ(backend().FramesDrawn(), before + 1);
    EXPECT_EQ(world().GetLoop().IdleSeconds(), 0.0) << "a changed frame is followed at once";
    Frame();
    EXPECT_EQ(backend().FramesDrawn(), before + 1) << "and then nothing again";
  }
  // A capture always draws.
  const long long before = backend().FramesDrawn();
  Capture();
  EXPECT_EQ(backend().FramesDrawn(), before + 1);
}

TEST_F(DrawingTest, ATurningCameraMovesSlantedSpritesAsPicturesThatLookAsDrawnExactly) {
  engine::Camera& camera = MakeCamera();
  // Blue goes into the still layer behind, while red keeps the default order and is drawn over it.
  Sprite("blue", {0, 0, 6}, engine::sdl::Drawer::kStaticOrder);
  // Turned away from the camera, half transparent: drawn as triangles, its alpha blended once.
  engine::SpriteRenderer& red = Sprite("red", {0.2f, 0, 5});
  red.GetObject().GetTransform().SetLocalEulerAngles({0.0f, 50.0f, 0.0f});
  red.SetColor({1.0f, 1.0f, 1.0f, 0.5f});
  Frame();
  const auto middle = [&] {
    // The sprite shifts on screen as the camera turns, so its pixel is worked out anew at each
    // call. Screen points count y upwards and the captured picture downwards, hence the
    // subtraction from the height.
    const glm::vec3 at = camera.WorldToScreenPoint({0.2f, 0, 5});
    return At(static_cast<int>(at.x), Height() - static_cast<int>(at.y));
  };
  // Seen, made a picture, then moved as one.
  Pixel moved{};
  for (int step = 1; step <= 3; ++step) {
    camera.GetTransform().SetLocalEulerAngles({0.0f, 0.4f * static_cast<float>(step), 0.0f});
    // With true the capture may show moved pictures; the plain Capture after the loop draws the
    // same camera exactly. Only the third step's pixel is kept for the comparison.
    Capture(true);
    moved = middle();
  }
  // Without this check the comparison could pass on two exact drawings and say nothing about
  // moving.
  EXPECT_GT(backend().GetDrawer().PictureMoves(), 0);
  Capture();
  const Pixel exact = middle();
  EXPECT_NEAR(moved.r, exact.r, 3);
  EXPECT_NEAR(moved.b, exact.b, 3);
  // One blend of pure red at half alpha over blue leaves about 128 in each channel. Applying the
  // alpha twice would leave red near 64, under the limit.
  EXPECT_GT(exact.r, 100) << "half red over blue";
  EXPECT_GT(exact.b, 100);
}

TEST_F(DrawingTest, ATurningCameraMovesTheStillLayerAndDrawsItExactlyOnceItRests) {
  engine::Camera& camera = MakeCamera();
  Sprite("red", {0, 0, 5}, engine::sdl::Drawer::kStaticOrder);
  Sprite("blue", {0.8f, 0, 5}); // a moving part, drawn over the layer every frame
  Frame();
  const engine::sdl::Drawer& drawer = backend().GetDrawer();
  // Taken after the first frame, so that drawing the layer for the first time is not counted
  // against the turn.
  const long long redraws = drawer.StaticRedraws();
  for (int step = 1; step <= 3; ++step) {
    camera.GetTransform().SetLocalEulerAngles({0.0f, 0.5f * static_cast<float>(step), 0.0f});
    Frame();
  }
  EXPECT_EQ(drawer.StaticMoves(), 3);
  EXPECT_EQ(drawer.StaticRedraws(), redraws) << "not drawn again while the camera turns";
  // The camera has not changed since the last step, and this second frame at the same angle is
  // what brings the exact redraw.
  Frame();
  EXPECT_EQ(drawer.StaticRedraws(), redraws + 1) << "drawn exactly where the camera came to rest";
  // The moved layer stands where the exact one does: the red square's middle is red.
  camera.GetTransform().SetLocalEulerAngles({0.0f, 2.5f, 0.0f});
  Frame();
  Capture();
  const glm::vec3 at = camera.WorldToScreenPoint({0, 0, 5});
  EXPECT_TRUE(IsRed(At(static_cast<int>(at.x), Height() - static_cast<int>(at.y))));
}

TEST_F(DrawingTest, TintAndOpacityColourTheSprite) {
  MakeCamera();
  Sprite("white", {0, 0, 5}).SetColor({0.0f, 1.0f, 0.0f, 1.0f});
  // Set to the left so that it stands clear of the green sprite at the centre.
  auto& faded = Sprite("white", {-1.2f, 0, 5});
  faded.SetColor({1.0f, 1.0f, 1.0f, 0.5f});
  Frame();
  Capture();
  const Pixel green = At(Width() / 2, Height() / 2);
  EXPECT_GT(green.g, 200);
  EXPECT_LT(green.r, 40);
  // Half white over the dark room: neither the room nor white.
  const glm::vec3 at = engine::Camera::Main(world().GetScenes())->WorldToScreenPoint({-1.2f, 0, 5});
  const Pixel half = At(static_cast<int>(at.x), Height() - static_cast<int>(at.y));
  // Half of 255 plus half of the room's own shade: over a room of 20 that is 127.5 + 10, about
  // 138, inside the band.
  EXPECT_GT(half.r, 110);
  EXPECT_LT(half.r, 170);
}

TEST_F(DrawingTest, SwitchedOffInactiveBehindTheCameraOrUnknownIsNotDrawn) {
  MakeCamera();
  Sprite("red", {0, 0, 5}).SetEnabled(false);
  Sprite("red", {0, 0, 6}).GetObject().SetActive(false);
  Sprite("red", {0, 0, -5});
  Sprite("no such picture", {0, 0, 4});
  Frame();
  Capture();
  EXPECT_FALSE(IsRed(At(Width() / 2, Height() / 2)));
  // The centre pixel cannot tell of a sprite drawn in another colour or place, so the layout too
  // must hold no world item.
  for (const auto& item : backend().GetDrawer().Layout()) EXPECT_FALSE(item.world) << item.object->GetName();
}

TEST_F(DrawingTest, InterfacePicturesFillTheirRectanglesAndFadeWithTheirGroup) {
  engine::SceneObject& canvas = MakeCanvas();
  Element(canvas, {20, 20}, {100, 50}).GetObject().AddComponent<engine::Picture>("red");
  engine::RectTransform& hidden = Element(canvas, {200, 150}, {60, 60});
  hidden.GetObject().AddComponent<engine::Picture>("blue");
  hidden.GetObject().AddComponent<engine::DisplayGroup>().SetAlpha(0.0f);
  Frame();
  Capture();
  // Canvas units are y-up from the bottom left; pixels are y-down.
  EXPECT_TRUE(IsRed(At(25, Height() - 25)));
  // The picture spans 20 to 120 across and 20 to 70 up. This point is 5 pixels inside the top
  // right corner, and the next two are 5 pixels past the right edge and past the top.
  EXPECT_TRUE(IsRed(At(115, Height() - 65)));
  EXPECT_FALSE(IsRed(At(125, Height() - 25)));
  EXPECT_FALSE(IsRed(At(25, Height() - 75)));
  // The middle of the hidden element: 200 + 30 across and 150 + 30 up.
  EXPECT_FALSE(IsBlue(At(230, Height() - 180)));
}

// How far the pixels of a rectangle of the frame are from a white-on-dark picture of text.
double Distance(const DrawingTest&, const std::vector<Pixel>& crop, int w, int h, SDL_Surface* text) {
  // In this format the fourth byte of a pixel is its alpha, whatever format the text came in. The
  // copy belongs to this function and is freed before returning; the caller keeps its own surface.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_RGBA32, 0);
  double sum = 0.0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float ink = 0.0f;
      // The crop may be larger than the text; beyond the text's edge there is no ink.
      if (x < rgba->w && y < rgba->h)
        ink = static_cast<const Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3] / 255.0f;
      // Ink against the dark room: count the pixels where one has ink and the other not.
      const bool drawn = crop[static_cast<std::size_t>(y * w + x)].r > 128;
      sum += drawn != (ink > 0.5f) ? 1.0 : 0.0;
    }
  }
  SDL_FreeSurface(rgba);
  return sum;
}

TEST_F(DrawingTest, LabelsDrawInsideTheirRectanglesAndArabicReadsRightToLeft) {
  engine::SceneObject& canvas = MakeCanvas();
  engine::RectTransform& box = Element(canvas, {0, 100}, {320, 60});
  engine::SceneObject& object = box.GetObject();
  // "Trix" in Arabic, typed in logical order: the drawing gets it shaped and in display order.
  const std::string logical = "\u062A\u0631\u064A\u0643\u0633";
  object.AddComponent<engine::Label>(engine::ShapeRightToLeft(logical));
  // Left alignment starts the run at the box's left edge, which Distance takes as column 0 of the
  // rendered text.
  object.AddComponent<engine::TextStyle>(40.0f, engine::TextAlign::Left);
  Frame();
  Capture();
  // Ink only inside the label's box.
  int inside = 0;
  // The box spans the full width, so rows alone decide: 100 to 160 up from the bottom, counted
  // from the top, is Height() - 160 to Height() - 100.
  int outside = 0;
  for (int y = 0; y < Height(); ++y) {
    for (int x = 0; x < Width(); ++x) {
      const bool ink = At(x, y).r > 160;
      const bool in = y >= Height() - 160 && y < Height() - 100;
      (in ? inside : outside) += ink ? 1 : 0;
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);

  // The drawn text matches the shaped display order far better than the letters as typed.
  const engine::ScreenRect r = box.GetScreenRect();
  const int w = static_cast<int>(r.width);
  const int h = static_cast<int>(r.height);
  engine::sdl::Fonts fonts;
  ASSERT_TRUE(fonts.Ok()) << fonts.Error();
  // Size 40 matches the label's style; at another size the letters would not fall on the same
  // pixels.
  const engine::sdl::OwnedSurface display = fonts.Render(engine::ShapeRightToLeft(logical), 40, false);
  const engine::sdl::OwnedSurface typed = fonts.Render(logical, 40, false);
  ASSERT_TRUE(display && typed);
  // The drawing centres the run vertically in its box: crop the same way.
  std::vector<Pixel> crop;
  // Half of the spare height goes above the text: a run 48 high in a box of 60 starts 6 rows down.
  const int top = static_cast<int>(r.y) + (h - display->h) / 2;
  for (int y = 0; y < display->h; ++y) {
    for (int x = 0; x < w; ++x) crop.push_back(At(static_cast<int>(r.x) + x, top + y));
  }
  const double toDisplay = Distance(*this, crop, w, display->h, display.get());
  const double toTyped = Distance(*this, crop, w, display->h, typed.get());
  // Both counts come from the same crop, so the shaped text must have fewer than half the
  // mismatches of the typed one.
  EXPECT_LT(toDisplay * 2.0, toTyped);
}

} // namespace
} // namespace trix::testing
