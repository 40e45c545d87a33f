#include "engine/web/Backend.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Preferences.h"
#include "engine/scene/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"

namespace engine::web {
namespace {

enum PointerKind { kPress, kMove, kRelease };

// The canvas's own size on the page, in CSS pixels.
void CssSize(const std::string& canvas, double& width, double& height) {
  if (emscripten_get_element_css_size(canvas.c_str(), &width, &height) != EMSCRIPTEN_RESULT_SUCCESS) {
    width = 1280;
    height = 720;
  }
}

// A display frame; the loop's own pace is never faster.
constexpr double kDisplayFrameMs = 1000.0 / 60.0;
// Pictures are painted in slices of about this long, the page free for its events between them.
constexpr double kPaintSliceMs = 8.0;
// A screen with work due within a frame (one about to be replaced) has its pictures painted
// only once it settles, or after this long at the latest.
constexpr double kSettleMs = 50.0;

} // namespace

Backend::Backend(World& world, BackendOptions options) : _world(world), _options(std::move(options)) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_FALSE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_TRUE;
  attributes.majorVersion = 1;
  _context = emscripten_webgl_create_context(_options.canvas.c_str(), &attributes);
  if (_context <= 0) {
    _error = "this browser gives the page no WebGL; turn on hardware acceleration or try another browser";
    _context = 0;
    return;
  }
  emscripten_webgl_make_context_current(_context);
  _textures = std::make_unique<GlTextures>(_options.art);
  _drawer = std::make_unique<GlDrawer>(*_textures);
  _audio = &static_cast<WebAudio&>(_world.AddService<AudioOutput>(std::make_unique<WebAudio>(_options.art)));
  UpdateSize();
  Input::Of(_world);

  const char* target = _options.canvas.c_str();
  auto mouse = [](int type, const EmscriptenMouseEvent* event, void* self) -> EM_BOOL {
    return static_cast<Backend*>(self)->OnMouse(type, *event) ? EM_TRUE : EM_FALSE;
  };
  emscripten_set_mousedown_callback(target, this, EM_TRUE, mouse);
  // Moves and releases outside the canvas still belong to a drag that started on it.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, mouse);
  auto touch = [](int type, const EmscriptenTouchEvent* event, void* self) -> EM_BOOL {
    return static_cast<Backend*>(self)->OnTouch(type, *event) ? EM_TRUE : EM_FALSE;
  };
  emscripten_set_touchstart_callback(target, this, EM_TRUE, touch);
  emscripten_set_touchmove_callback(target, this, EM_TRUE, touch);
  emscripten_set_touchend_callback(target, this, EM_TRUE, touch);
  emscripten_set_touchcancel_callback(target, this, EM_TRUE, touch);
  auto key = [](int, const EmscriptenKeyboardEvent* event, void* self) -> EM_BOOL {
    return static_cast<Backend*>(self)->OnKey(*event) ? EM_TRUE : EM_FALSE;
  };
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, key);
  auto resized = [](int, const EmscriptenUiEvent*, void* self) -> EM_BOOL {
    static_cast<Backend*>(self)->RequestFrame();
    return EM_FALSE;
  };
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, resized);
  auto shown = [](int, const EmscriptenVisibilityChangeEvent* event, void* self) -> EM_BOOL {
    auto* backend = static_cast<Backend*>(self);
    // The browser may have dropped the hidden page's picture.
    if (!event->hidden) {
      backend->_drawAnyway = true;
      backend->RequestFrame();
    }
    return EM_FALSE;
  };
  emscripten_set_visibilitychange_callback(this, EM_FALSE, shown);
  // Every socket the page opens wakes the loop for its events: what they bring waits in the
  // network's queue for the loop's next frame.
  // clang-format off
  EM_ASM({
    Module.trixWake = () => Module._trix_web_wake($0);
    if (!window.WebSocket.trixWakes) {
      const Plain = window.WebSocket;
      const Waking = class extends Plain {
        constructor(...args) {
          super(...args);
          for (const kind of ["open", "message", "close", "error"]) {
            this.addEventListener(kind, () => { if (Module.trixWake) Module.trixWake(); });
          }
        }
      };
      Waking.trixWakes = true;
      window.WebSocket = Waking;
    }
  }, this);
  // clang-format on
  _world.GetLoop().AddListener(this);
}

Backend::~Backend() {
  if (!_context) return;
  StopCallbacks();
  EM_ASM({ Module.trixWake = null; });
  _world.GetLoop().RemoveListener(this);
  emscripten_html5_remove_all_event_listeners();
  _drawer.reset();
  _textures.reset();
  emscripten_webgl_destroy_context(_context);
}

void Backend::Run() {
  _running = true;
  _lastFrameStart = emscripten_get_now();
  RequestFrame();
}

void Backend::StopCallbacks() {
  _running = false;
  if (_animationFrame) emscripten_cancel_animation_frame(_animationFrame);
  for (long* task : {&_timeout, &_paintTask, &_frameTask}) {
    if (*task) emscripten_clear_timeout(*task);
    *task = 0;
  }
  _animationFrame = 0;
}

EM_BOOL Backend::OnAnimationFrame(double, void* self) {
  auto* backend = static_cast<Backend*>(self);
  backend->_animationFrame = 0;
  backend->Frame();
  return EM_FALSE;
}

void Backend::OnTimeout(void* self) {
  auto* backend = static_cast<Backend*>(self);
  backend->_timeout = 0;
  backend->RequestFrame();
}

void Backend::OnFrameTask(void* self) {
  auto* backend = static_cast<Backend*>(self);
  backend->_frameTask = 0;
  backend->Frame();
}

void Backend::OnPaintTask(void* self) {
  auto* backend = static_cast<Backend*>(self);
  backend->_paintTask = 0;
  backend->PaintPictures();
}

void Backend::RequestFrame() {
  if (!_running || _animationFrame) return;
  _animationFrame = emscripten_request_animation_frame(&Backend::OnAnimationFrame, this);
}

void Backend::RequestPacedFrame() {
  if (emscripten_get_now() < _pacedUntil) {
    WakeAt(_pacedUntil);
  } else {
    RequestFrame();
  }
}

void Backend::WakeAt(double at) {
  if (!_running || (_timeout && _timeoutAt <= at)) return;
  if (_timeout) emscripten_clear_timeout(_timeout);
  _timeoutAt = at;
  _timeout = emscripten_set_timeout(&Backend::OnTimeout, std::max(0.0, at - emscripten_get_now()), this);
}

void Backend::WakeForNetwork() { RequestFrame(); }

void Backend::Frame() {
  if (!_running) return;
  MainLoop& loop = _world.GetLoop();
  const double now = emscripten_get_now();
  if (_sleepingSince >= 0.0) {
    // Frame rates leave the frame after a sleep out.
    loop.NoteSleep((now - _sleepingSince) / 1000.0);
    _sleepingSince = -1.0;
  }
  _lastFrameStart = now;
  ++_framesRun;
  loop.RunFrame();
  _lastFrameMs = emscripten_get_now() - now;
  if (loop.IsQuitRequested()) {
    // A page cannot close itself: what quits the program shows the start again.
    loop.Quit(0);
    StopCallbacks();
    EM_ASM({
      if (Module.onQuit) Module.onQuit();
    });
    return;
  }
  ScheduleAfter(now);
}

void Backend::ScheduleAfter(double frameStart) {
  MainLoop& loop = _world.GetLoop();
  if (_waitingForPictures) {
    if (_waitingSince < 0.0) _waitingSince = frameStart;
    // Nothing is drawn meanwhile, so the frames that let a screen settle need no animation frame.
    const bool settling = loop.SecondsUntilNextDue() * 1000.0 < kDisplayFrameMs;
    if (settling && frameStart - _waitingSince < kSettleMs) {
      if (!_frameTask) _frameTask = emscripten_set_timeout(&Backend::OnFrameTask, 0.0, this);
    } else if (!_paintTask) {
      _paintTask = emscripten_set_timeout(&Backend::OnPaintTask, 0.0, this);
    }
    return;
  }
  _waitingSince = -1.0;
  const double idle = loop.IdleSecondsWithoutPolls();
  if (idle <= 0.0) {
    // Something moved. Input and work that waits for the next frame (a scene being loaded,
    // new components to start) are not kept waiting for the loop's slower pace (the menu's).
    const int fps = loop.GetTargetFrameRate();
    const bool prompt = loop.SecondsUntilNextDue() <= 0.0 || Input::Of(_world).HasPendingEvents();
    _pacedUntil = fps > 0 && fps < 60 ? frameStart + 1000.0 / fps - 4.0 : 0.0;
    if (prompt) {
      RequestFrame();
    } else {
      RequestPacedFrame();
    }
    return;
  }
  double wait = idle;
  // While a connection is in use, what the network hands itself (not a socket's event) is
  // looked for as often as a sleeping native client looks round.
  if (std::isfinite(loop.PollSeconds())) wait = std::min(wait, MainLoop::kLongestSleepSeconds);
  _sleepingSince = emscripten_get_now();
  if (std::isfinite(wait)) WakeAt(_sleepingSince + wait * 1000.0);
}

void Backend::PaintPictures() {
  if (!_running) return;
  const bool more = _textures->PaintMissing(kPaintSliceMs);
  if (!_firstFrameShown) {
    // clang-format off
    EM_ASM({
      if (Module.onPictures) Module.onPictures($0, $1);
    }, static_cast<int>(_textures->PaintedCount()), static_cast<int>(_textures->MissingCount()));
    // clang-format on
  }
  if (more) {
    _paintTask = emscripten_set_timeout(&Backend::OnPaintTask, 0.0, this);
  } else {
    RequestFrame();
  }
}

void Backend::UpdateSize() {
  double cssW = 0;
  double cssH = 0;
  CssSize(_options.canvas, cssW, cssH);
  _ratio = emscripten_get_device_pixel_ratio();
  if (_ratio <= 0) _ratio = 1.0;
  const int w = static_cast<int>(cssW * _ratio + 0.5);
  const int h = static_cast<int>(cssH * _ratio + 0.5);
  if (w <= 0 || h <= 0) return;
  if (w != _pixelWidth || h != _pixelHeight) {
    emscripten_set_canvas_element_size(_options.canvas.c_str(), w, h);
    _pixelWidth = w;
    _pixelHeight = h;
  }
  Screen::Of(_world).SetSize(_pixelWidth, _pixelHeight);
}

void Backend::PointerAt(double cssX, double cssY, int kind) {
  // A press, a release and a drag are answered at once; a hovering pointer at the loop's pace.
  if (kind != kMove || _mouseDown || _finger >= 0) {
    RequestFrame();
  } else {
    RequestPacedFrame();
  }
  Input& input = Input::Of(_world);
  const glm::vec2 screen{static_cast<float>(cssX * _ratio),
                         static_cast<float>(_pixelHeight) - static_cast<float>(cssY * _ratio)};
  switch (kind) {
    case kPress:
      input.PressPointer(screen);
      break;
    case kMove:
      input.MovePointer(screen);
      break;
    default:
      input.MovePointer(screen);
      input.ReleasePointer();
      break;
  }
}

bool Backend::OnMouse(int type, const EmscriptenMouseEvent& event) {
  if (event.button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return false;
  // Window events are in the page's coordinates; the canvas fills the page from its corner.
  double left = 0;
  double top = 0;
  // clang-format off
  EM_ASM({
    const r = document.querySelector(UTF8ToString($0)).getBoundingClientRect();
    HEAPF64[$1 >> 3] = r.left;
    HEAPF64[$2 >> 3] = r.top;
  }, _options.canvas.c_str(), &left, &top);
  // clang-format on
  const double x = static_cast<double>(event.clientX) - left;
  const double y = static_cast<double>(event.clientY) - top;
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      _mouseDown = true;
      PointerAt(x, y, kPress);
      return true;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (!_mouseDown) return false;
      _mouseDown = false;
      PointerAt(x, y, kRelease);
      return true;
    default:
      PointerAt(x, y, kMove);
      return false;
  }
}

bool Backend::OnTouch(int type, const EmscriptenTouchEvent& event) {
  for (int i = 0; i < event.numTouches; ++i) {
    const EmscriptenTouchPoint& point = event.touches[i];
    if (!point.isChanged) continue;
    const double x = static_cast<double>(point.targetX);
    const double y = static_cast<double>(point.targetY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (_finger >= 0) continue;
      _finger = static_cast<int>(point.identifier);
      PointerAt(x, y, kPress);
    } else if (static_cast<int>(point.identifier) == _finger) {
      const bool ends = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
      if (ends) _finger = -1;
      PointerAt(x, y, ends ? kRelease : kMove);
    }
  }
  // Taken, so the browser neither scrolls nor makes mouse events of the touch.
  return true;
}

bool Backend::OnKey(const EmscriptenKeyboardEvent& event) {
  RequestFrame();
  Input& input = Input::Of(_world);
  const std::string key = event.key;
  if (key == "Escape") {
    if (!event.repeat) input.PressBackKey();
    return true;
  }
  if (key == "Enter") {
    if (!event.repeat) input.PressKey(Key::Submit);
    return true;
  }
  if (key == "Backspace") {
    input.PressKey(Key::Backspace);
    return true;
  }
  if (key == "Delete") {
    input.PressKey(Key::Delete);
    return true;
  }
  if (key == "ArrowLeft") {
    input.PressKey(Key::Left);
    return true;
  }
  if (key == "ArrowRight") {
    input.PressKey(Key::Right);
    return true;
  }
  if (key == "Home") {
    input.PressKey(Key::Home);
    return true;
  }
  if (key == "End") {
    input.PressKey(Key::End);
    return true;
  }
  // A printable key names its character (one code point); the others have longer names.
  if (event.ctrlKey || event.metaKey || event.altKey || key.empty()) return false;
  std::size_t points = 0;
  for (const char c : key) points += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  if (points != 1) return false;
  if (!_drawer->TextFieldFocused()) return false;
  input.TypeText(key);
  return true;
}

void Backend::OnDraw() {
  MainLoop& loop = _world.GetLoop();
  // Input fed now takes effect in the next frame, which must not wait.
  if (Input::Of(_world).HasPendingEvents()) loop.KeepAwake();
  if (!_options.soundPreference.empty()) {
    _audio->SetMuted(_world.GetPreferences().GetInt(_options.soundPreference, 1) == 0);
  }
  UpdateSize();
  const GlDrawer::Result result = _drawer->Draw(_world, _pixelWidth, _pixelHeight, _drawAnyway);
  _waitingForPictures = result == GlDrawer::Result::WaitingForPictures;
  if (result != GlDrawer::Result::Drawn) return;
  _drawAnyway = false;
  ++_frames;
  // What changed may change again in the next frame (an animation): it comes at once.
  loop.KeepAwake();
  if (!_firstFrameShown) {
    _firstFrameShown = true;
    EM_ASM({
      if (Module.onFirstFrame) Module.onFirstFrame();
    });
  }
}

} // namespace engine::web

extern "C" EMSCRIPTEN_KEEPALIVE void trix_web_wake(engine::web::Backend* backend) {
  if (backend) backend->WakeForNetwork();
}
