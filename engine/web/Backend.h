#pragma once
// The browser back end of a world: the page's canvas with a WebGL context, drawing the
// world's scenes, sound through Web Audio, and the canvas's mouse, touch and keys fed to the
// platform's input. The page calls the program back for its events and the loop's frames run
// at the browser's animation frames.
//
//   Backend backend(world, {.canvas = "#canvas", .art = &art});   // check Ok()
//   backend.Run();   // returns at once; frames follow the page's animation frames
//
// The page sleeps while nothing moves: after a frame that changed nothing on the canvas it
// asks for no animation frame until input comes (a button, a finger, a key, the pointer's
// move), the window is resized or shown again, a socket of the page has an event (the
// network wakes the loop at once), or the loop's next timer is due (a timeout set for exactly
// then). While anything moves it draws at the display's rate, or the loop's target frame
// rate when that is lower. A frame whose pictures are not painted yet is not drawn: they are
// painted between frames, a few milliseconds at a time (see GlTextures).
//
// Input: a mouse button or a finger presses the pointer, motion moves it, release releases
// (one finger is the pointer, others are ignored until it lifts); Escape presses the back
// key; Enter is "Submit"; typed characters and the editing keys go to the platform's input.
// The canvas follows its element's size on the page, in device pixels.
//
// The page learns how the start goes: Module.onPictures(painted, missing) while the first
// screen's pictures are painted, Module.onFirstFrame() once it is on the canvas.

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
  // Frames drawn on the canvas (a frame that would show nothing new is not).
  long long FramesDrawn() const { return _frames; }
  // Frames of the loop run so far, drawn or not.
  long long FramesRun() const { return _framesRun; }
  // Milliseconds the last frame's loop step and drawing took (the page's frame time).
  double LastFrameMilliseconds() const { return _lastFrameMs; }
  // Wakes the loop at once (what the page's sockets call for each of their events).
  void WakeForNetwork();

  void OnDraw() override;

 private:
  static EM_BOOL OnAnimationFrame(double time, void* self);
  static void OnTimeout(void* self);
  static void OnPaintTask(void* self);
  static void OnFrameTask(void* self);
  // The next frame at the next animation frame.
  void RequestFrame();
  // The next frame at the loop's pace: at once, or when its target frame rate allows.
  void RequestPacedFrame();
  // A frame at the first animation frame after the time (emscripten_get_now's clock),
  // unless one is already due before it.
  void WakeAt(double milliseconds);
  void Frame();
  void ScheduleAfter(double frameStart);
  void PaintPictures();
  void StopCallbacks();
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
  long long _framesRun = 0;
  double _lastFrameStart = 0.0;
  double _lastFrameMs = 0.0;
  bool _running = false;
  long _animationFrame = 0; // the requested animation frame, 0: none
  long _timeout = 0;        // the pending wake, 0: none
  double _timeoutAt = 0.0;
  long _paintTask = 0;
  long _frameTask = 0;
  double _pacedUntil = 0.0;   // a frame of the loop's pace comes no sooner than this
  double _sleepingSince = -1; // when the loop went to sleep; < 0 while it runs
  double _waitingSince = -1;  // since when frames wait for their pictures; < 0 when they do not
  bool _waitingForPictures = false;
  bool _drawAnyway = true; // the canvas lost its picture (first frame, shown again)
  bool _firstFrameShown = false;
  bool _mouseDown = false;
  int _finger = -1;
};

} // namespace engine::web
