#include "engine/web/Backend.h"

#include <emscripten.h>

#include <cstring>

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
  _world.GetLoop().AddListener(this);
}

Backend::~Backend() {
  if (!_context) return;
  emscripten_cancel_main_loop();
  _world.GetLoop().RemoveListener(this);
  emscripten_html5_remove_all_event_listeners();
  _drawer.reset();
  _textures.reset();
  emscripten_webgl_destroy_context(_context);
}

void Backend::Run() {
  _lastFrameStart = emscripten_get_now();
  // 0 frames per second: the browser's animation frames set the pace.
  emscripten_set_main_loop_arg(&Backend::Tick, this, 0, EM_FALSE);
}

void Backend::Tick(void* self) { static_cast<Backend*>(self)->Frame(); }

void Backend::Frame() {
  // The loop's target frame rate still holds (the menu asks for few frames); a frame
  // comes with the first animation frame after its time.
  // A person's input, and work that waits for the next frame (a scene being loaded, new
  // components to start), are not kept waiting for the slow pace.
  const double now = emscripten_get_now();
  const int fps = _world.GetLoop().GetTargetFrameRate();
  const bool prompt = _inputPending || _world.GetLoop().SecondsUntilNextDue() <= 0.0;
  if (!prompt && fps > 0 && fps < 60 && now - _lastFrameStart < 1000.0 / fps - 4.0) return;
  _inputPending = false;
  _lastFrameStart = now;
  _world.GetLoop().RunFrame();
  _lastFrameMs = emscripten_get_now() - now;
  if (_world.GetLoop().IsQuitRequested()) {
    // A page cannot close itself: what quits the program shows the start again.
    _world.GetLoop().Quit(0);
    emscripten_cancel_main_loop();
    EM_ASM({
      if (Module.onQuit) Module.onQuit();
    });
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
  _inputPending = _inputPending || kind != kMove || _mouseDown || _finger >= 0;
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
  _inputPending = true;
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
  if (!_options.soundPreference.empty() && --_framesToSoundCheck <= 0) {
    _framesToSoundCheck = 15;
    _audio->SetMuted(_world.GetPreferences().GetInt(_options.soundPreference, 1) == 0);
  }
  UpdateSize();
  _drawer->Draw(_world, _pixelWidth, _pixelHeight);
  ++_frames;
}

} // namespace engine::web
