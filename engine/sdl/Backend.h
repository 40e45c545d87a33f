#pragma once
// The SDL2 back end of a world: a resizable, high-DPI-aware window with an SDL renderer
// (accelerated where there is one, else software), drawing the world's scenes every frame,
// sound, and the window's mouse, touch and keys fed to the platform's input.
//
//   Backend backend(world, {.art = &art});   // opens the window; check Ok()
//   world.GetLoop().Run();                      // frames draw themselves (OnDraw)
//
// Input: a mouse button or a finger presses the pointer, motion moves it, release releases;
// Escape and the Android back key press the back key; Enter is "Submit"; typed text, the
// editing keys and the wheel go to the platform's input too. Touch drives the pointer itself; the mouse events SDL
// makes from touches are ignored, so a tap never counts twice.
// Closing the window quits the loop.
//
// Frames that would show exactly what the window already shows are not drawn; while nothing
// moves the loop sleeps in WaitForInput until the window's next event or the loop's next due
// thing (see MainLoop.h).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/core/MainLoop.h"
#include "engine/sdl/Audio.h"
#include "engine/sdl/Drawer.h"
#include "engine/sdl/Fonts.h"
#include "engine/sdl/Textures.h"

namespace engine {
class ArtSource;
class World;
} // namespace engine

namespace engine::sdl {

struct BackendOptions {
  std::string title = "Trix";
  int width = 1280;
  int height = 720;
  bool software = false; // the software renderer even where an accelerated one exists
  bool hidden = false;   // no window shown (screenshots, benchmarks)
  bool sound = true;
  const ArtSource* art = nullptr; // not owned
  // An integer preference that silences every sound while it is 0 (the menu's sound toggle).
  std::string soundPreference{};
};

class Backend final : public LoopListener, public LoopWaiter {
 public:
  Backend(World& world, BackendOptions options);
  ~Backend() override;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  bool Ok() const { return _renderer != nullptr; }
  const std::string& Error() const { return _error; }
  // The renderer's name ("software", "opengl", ...).
  std::string RendererName() const;

  // The drawing size in pixels (larger than the window's size on high-DPI screens).
  int PixelWidth() const { return _pixelWidth; }
  int PixelHeight() const { return _pixelHeight; }
  void Resize(int width, int height);

  // Handles waiting window events, then draws a frame and shows it when it changed.
  void OnDraw() override;
  void WaitForInput(double seconds) override;
  // True when there were events.
  bool PumpEvents();
  // Draws and shows a frame unless it shows nothing new; with capture, always, and also reads
  // its pixels (RGBA, rows from the top). Returns whether it drew.
  // asMoving: the capture shows the frame as drawn while the camera turns (tests of it).
  bool DrawFrame(std::vector<std::uint8_t>* capture = nullptr, bool asMoving = false);
  bool Capture(std::vector<std::uint8_t>& rgba, int& width, int& height, bool asMoving = false);

  Drawer& GetDrawer() { return *_drawer; }
  Textures& GetTextures() { return *_textures; }
  Audio* GetAudio() { return _audio; }
  RenderSettings& Settings() { return _drawer->Settings(); }
  long long FramesDrawn() const { return _frames; }
  // The next frame is drawn even if it shows nothing new (benchmarks of the drawing).
  void DrawNextFrameAnyway() { _drawAnyway = true; }
  // Frames left undrawn because they showed nothing new.
  long long FramesUnchanged() const { return _framesUnchanged; }
  // Off: frames keep the window's size and events but draw only when captured (screenshots).
  void SetDrawEveryFrame(bool draw) { _drawEveryFrame = draw; }
  // Text input on (for a focused text field): shows the on-screen keyboard on phones.
  void SetTextInput(bool on);

  // Window points to drawing pixels, y down.
  glm::vec2 ToPixels(float x, float y) const;

 private:
  void Handle(const SDL_Event& event);
  void UpdateSize();
  // Drawing pixels (y down) to the camera's screen space (y up).
  void PointerAt(glm::vec2 pixels, int kind);

  World& _world;
  BackendOptions _options;
  std::string _error;
  SDL_Window* _window = nullptr;
  SDL_Renderer* _renderer = nullptr;
  std::unique_ptr<Fonts> _fonts;
  std::unique_ptr<Textures> _textures;
  std::unique_ptr<Drawer> _drawer;
  Audio* _audio = nullptr; // a service of the world, so it outlives the scenes that play sounds
  int _pixelWidth = 0;
  int _pixelHeight = 0;
  long long _frames = 0;
  long long _framesUnchanged = 0;
  bool _drawAnyway = true;
  bool _drawEveryFrame = true;
  int _framesToSoundCheck = 0;
  SDL_FingerID _finger = 0;
  bool _fingerDown = false;
};

} // namespace engine::sdl
