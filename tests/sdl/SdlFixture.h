#pragma once
// A world on the manual clock with the back end on SDL's offscreen driver and a small art
// source of plain colours, so a test can build a scene, draw it and read its pixels.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/Art.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/sdl/Backend.h"

namespace trix::testing {

// "red", "green", "blue", "white": 10 x 10 pixels, 10 pixels per unit (a unit square).
class PlainArt final : public engine::ArtSource {
 public:
  bool Paint(std::string_view sprite, engine::ArtImage& out) const override {
    std::uint8_t r = 0, g = 0, b = 0;
    if (sprite == "red")
      r = 255;
    else if (sprite == "green")
      g = 255;
    else if (sprite == "blue")
      b = 255;
    else if (sprite == "white")
      r = g = b = 255;
    else
      return false;
    out.Resize(10, 10);
    out.pixelsPerUnit = 10.0f;
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
      out.rgba[i] = r;
      out.rgba[i + 1] = g;
      out.rgba[i + 2] = b;
      out.rgba[i + 3] = 255;
    }
    return true;
  }
  bool Synthesize(std::string_view clip, float, engine::SoundWave& out) const override {
    if (clip != "beep") return false;
    out.samples.assign(441, 0.1f);
    return true;
  }
};

struct Pixel {
  int r, g, b, a;
};

class SdlFixture : public ::testing::Test {
 protected:
  explicit SdlFixture(const engine::ArtSource* art = nullptr, int width = 320, int height = 240) {
    _world = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>());
    _backend = std::make_unique<engine::sdl::Backend>(
        *_world, engine::sdl::BackendOptions{
                     .width = width, .height = height, .software = true, .hidden = true, .art = art ? art : &_plain});
    // Effects off: the tests read exact colours.
    _backend->Settings().postProcessing = false;
    _backend->Settings().lighting = false;
  }
  ~SdlFixture() override {
    _backend.reset();
    _world.reset();
  }

  engine::World& world() { return *_world; }
  engine::sdl::Backend& backend() { return *_backend; }

  // A camera at the origin looking along +z.
  engine::Camera& MakeCamera() {
    engine::SceneObject& object = world().GetScenes().CreateObject("Main Camera");
    object.SetTag(engine::Camera::kMainCameraTag);
    return object.AddComponent<engine::Camera>();
  }

  void Frame(double seconds = 1.0 / 60.0) { world().GetLoop().StepFrame(seconds); }

  // Draws a frame and keeps its pixels (asMoving: as drawn while the camera turns).
  void Capture(bool asMoving = false) { ASSERT_TRUE(_backend->Capture(_pixels, _width, _height, asMoving)); }
  Pixel At(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4;
    return {_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]};
  }
  int Width() const { return _width; }
  int Height() const { return _height; }

 private:
  PlainArt _plain;
  std::unique_ptr<engine::World> _world;
  std::unique_ptr<engine::sdl::Backend> _backend;
  std::vector<std::uint8_t> _pixels;
  int _width = 0;
  int _height = 0;
};

} // namespace trix::testing
