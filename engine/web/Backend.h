#pragma once
// The browser back end of a world: the page's canvas with a WebGL context, drawing the
// world's scenes every frame, sound through Web Audio, and the canvas's mouse, touch and
// keys fed to the platform's input. The browser's animation frames drive the main loop.
//
//   Backend backend(world, {.canvas = "#canvas", .art = &art});   // check Ok()
//   backend.Run();   // returns at once; frames follow the page's animation frames
//
// Input: a mouse button or a finger presses the pointer, motion moves it, release releases
// (one finger is the pointer, others are ignored until it lifts); Escape presses the back
// key; Enter is "Submit"; typed characters and the editing keys go to the platform's input.
// The canvas follows its element's size on the page, in device pixels.

#include <emscripten/html5.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MainLoop.h"
#include "engine/web/GlDrawer.h"
#include "engine/web/GlTextures.h"
#include "engine/web/WebAudio.h"

namespace engine {
class ArtSource;
class World;
} // namespace engine

namespace engine::web {

struct BackendOptions {
  std::string canvas = "#canvas";
  const ArtSource* art = nullptr; // not owned
  // An integer preference that silences every sound while it is 0 (the menu's sound toggle).
  std::string soundPreference{};
};

class Backend final : public LoopListener {
 public:
  Backend(World& world, BackendOptions options);
  ~Backend() override;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  bool Ok() const { return _context > 0; }
  const std::string& Error() const { return _error; }
  // Hands the main loop to the browser's animation frames; returns at once.
  void Run();

  int PixelWidth() const { return _pixelWidth; }
  int PixelHeight() const { return _pixelHeight; }
  // Canvas pixels per CSS pixel.
  double PixelRatio() const { return _ratio; }
  const std::vector<DrawnItem>& Layout() const { return _drawer->Layout(); }
  long long FramesDrawn() const { return _frames; }
  // Milliseconds the last frame's loop step and drawing took (the page's frame time).
  double LastFrameMilliseconds() const { return _lastFrameMs; }

  void OnDraw() override;

 private:
  static void Tick(void* self);
  void Frame();
  void UpdateSize();
  void PointerAt(double cssX, double cssY, int kind);
  bool OnMouse(int type, const EmscriptenMouseEvent& event);
  bool OnTouch(int type, const EmscriptenTouchEvent& event);
  bool OnKey(const EmscriptenKeyboardEvent& event);

  World& _world;
  BackendOptions _options;
  std::string _error;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE _context = 0;
  std::unique_ptr<GlTextures> _textures;
  std::unique_ptr<GlDrawer> _drawer;
  WebAudio* _audio = nullptr; // a service of the world, so it outlives the scenes that play sounds
  int _pixelWidth = 0;
  int _pixelHeight = 0;
  double _ratio = 1.0;
  long long _frames = 0;
  double _lastFrameStart = 0.0;
  double _lastFrameMs = 0.0;
  int _framesToSoundCheck = 0;
  bool _inputPending = false; // the next animation frame runs the loop, whatever its pace
  bool _mouseDown = false;
  int _finger = -1;
};

} // namespace engine::web
