/*
 * Opens a window and renderer and links them to the world's main loop. On each loop turn OnDraw
 * handles the waiting events, refreshes the mute state and draws through the Drawer; when the loop
 * has nothing to do, WaitForInput sleeps until an event or a timeout. Both routes pass events to
 * Handle, which turns them into calls on the world's Input. The pixel size kept by UpdateSize is
 * shared by the drawing, the camera and the pointer conversions, so it is refreshed before they
 * rely on it.
 */
#include "engine/sdl/Backend.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Preferences.h"
#include "engine/scene/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"

namespace engine::sdl {
namespace {

// PointerAt takes these as a plain int, because the header does not know this enum. Its default
// branch is the one that handles kRelease.
enum PointerKind { kPress, kMove, kRelease };

} // namespace

// An early return leaves _renderer null, which is what Ok() tests, with the reason in _error. A
// font failure is different: _error is filled but construction goes on and Ok() stays true.
Backend::Backend(World& world, BackendOptions options) : _world(world), _options(std::move(options)) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  // Without this hint's "0" SDL could also make finger events from the mouse, and Handle would
  // then press the pointer twice for one click.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Makes the Android back button arrive as an SDLK_AC_BACK key event, which Handle passes on,
  // instead of leaving the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // Drawing in software: show the frame straight from memory, not through a GL texture.
  if (_options.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    _error = std::string("no window could be opened: ") + SDL_GetError();
    return;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= _options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _options.width,
                             _options.height, flags);
  if (!_window) {
    _error = std::string("no window could be opened: ") + SDL_GetError();
    return;
  }
  if (!_options.software) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
  // Serves both the software option and the case where no accelerated renderer could be made.
  if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
  if (!_renderer) {
    _error = std::string("no renderer: ") + SDL_GetError();
    return;
  }
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
  _fonts = std::make_unique<Fonts>();
  if (!_fonts->Ok()) _error = _fonts->Error();
  // Textures holds on to the renderer and the fonts, and Drawer to the textures, so they are built
  // in this order and the destructor releases them in reverse.
  _textures = std::make_unique<Textures>(_renderer, _options.art, *_fonts);
  _drawer = std::make_unique<Drawer>(_renderer, *_textures);
  if (_options.sound)
    _audio = &static_cast<Audio&>(_world.AddService<AudioOutput>(std::make_unique<Audio>(_options.art)));
  // SDL can start with text input already on; it stays off here until DrawFrame finds a focused
  // text field.
  SDL_StopTextInput();
  UpdateSize();
  Input::Of(_world);
  // Reached only when a renderer exists, so the destructor uses _renderer to decide whether there
  // is anything to unregister.
  _world.GetLoop().AddListener(this);
  _world.GetLoop().SetWaiter(this);
}

Backend::~Backend() {
  if (_renderer) {
    _world.GetLoop().RemoveListener(this);
    _world.GetLoop().SetWaiter(nullptr);
  }
  // The world owns the Audio, so it is silenced here rather than destroyed. The world must
  // therefore outlive this object.
  if (_audio) _audio->SetMuted(true);
  // SDL textures belong to their renderer, so whatever holds them goes before the renderer, and
  // the renderer before its window.
  _drawer.reset();
  _textures.reset();
  _fonts.reset();
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_window) SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string Backend::RendererName() const {
  SDL_RendererInfo info;
  if (!_renderer || SDL_GetRendererInfo(_renderer, &info) != 0) return "none";
  return info.name;
}

void Backend::Resize(int width, int height) {
  if (!_window) return;
  SDL_SetWindowSize(_window, width, height);
  UpdateSize();
}

void Backend::UpdateSize() {
  int w = 0;
  int h = 0;
  // A failed query or an empty size keeps the last good size, so later divisions and texture sizes
  // do not see zero once a size is known.
  if (_renderer && SDL_GetRendererOutputSize(_renderer, &w, &h) == 0 && w > 0 && h > 0) {
    _pixelWidth = w;
    _pixelHeight = h;
  }
  if (_pixelWidth > 0) Screen::Of(_world).SetSize(_pixelWidth, _pixelHeight);
}

glm::vec2 Backend::ToPixels(float x, float y) const {
  int ww = 0;
  int wh = 0;
  SDL_GetWindowSize(_window, &ww, &wh);
  // Mouse events come in window points. With a window 1280 points wide drawn at 2560 pixels, sx is
  // 2 and x 100 becomes 200.
  const float sx = ww > 0 ? static_cast<float>(_pixelWidth) / static_cast<float>(ww) : 1.0f;
  const float sy = wh > 0 ? static_cast<float>(_pixelHeight) / static_cast<float>(wh) : 1.0f;
  return {x * sx, y * sy};
}

void Backend::PointerAt(glm::vec2 pixels, int kind) {
  Input& input = Input::Of(_world);
  // Input counts y from the bottom: at a height of 720, y 20 from the top becomes 700.
  const glm::vec2 screen{pixels.x, static_cast<float>(_pixelHeight) - pixels.y};
  switch (kind) {
    case kPress:
      input.PressPointer(screen);
      break;
    case kMove:
      input.MovePointer(screen);
      break;
    default:
      // The move comes first, so the release happens where the pointer was lifted and not at its
      // last reported position.
      input.MovePointer(screen);
      input.ReleasePointer();
      break;
  }
}

void Backend::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      _world.GetLoop().Quit(0);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED) {
        UpdateSize();
      }
      // The window's picture was lost or grew: the next frame is drawn even if nothing moved.
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESIZED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
          event.window.event == SDL_WINDOWEVENT_RESTORED) {
        _drawAnyway = true;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
        PointerAt(ToPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), kPress);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
        PointerAt(ToPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), kRelease);
      }
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID) {
        PointerAt(ToPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)), kMove);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // One finger is the pointer; others are ignored until it lifts.
      if (event.type == SDL_FINGERDOWN) {
        if (_fingerDown) break;
        _fingerDown = true;
        _finger = event.tfinger.fingerId;
      } else if (!_fingerDown || event.tfinger.fingerId != _finger) {
        break;
      }
      // SDL gives finger positions as fractions of the window, so they are scaled by the pixel
      // size directly: 0.5 of 2560 is 1280.
      const glm::vec2 pixels{event.tfinger.x * static_cast<float>(_pixelWidth),
                             event.tfinger.y * static_cast<float>(_pixelHeight)};
      if (event.type == SDL_FINGERUP) _fingerDown = false;
      PointerAt(pixels, event.type == SDL_FINGERDOWN ? kPress : event.type == SDL_FINGERUP ? kRelease : kMove);
      break;
    }
    case SDL_KEYDOWN:
      switch (event.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
          // A held key repeats. Back and Submit ignore the repeats so that one press acts once,
          // while the editing keys below accept them.
          if (!event.key.repeat) Input::Of(_world).PressBackKey();
          break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          if (!event.key.repeat) Input::Of(_world).PressKey(Key::Submit);
          break;
        case SDLK_BACKSPACE:
          Input::Of(_world).PressKey(Key::Backspace);
          break;
        case SDLK_DELETE:
          Input::Of(_world).PressKey(Key::Delete);
          break;
        case SDLK_LEFT:
          Input::Of(_world).PressKey(Key::Left);
          break;
        case SDLK_RIGHT:
          Input::Of(_world).PressKey(Key::Right);
          break;
        case SDLK_HOME:
          Input::Of(_world).PressKey(Key::Home);
          break;
        case SDLK_END:
          Input::Of(_world).PressKey(Key::End);
          break;
        default:
          break;
      }
      break;
    case SDL_TEXTINPUT:
      Input::Of(_world).TypeText(event.text.text);
      break;
    case SDL_MOUSEWHEEL:
      Input::Of(_world).Scroll({static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)});
      break;
    default:
      break;
  }
}

bool Backend::PumpEvents() {
  SDL_Event event;
  bool any = false;
  while (SDL_PollEvent(&event)) {
    Handle(event);
    any = true;
  }
  return any;
}

void Backend::WaitForInput(double seconds) {
  // SDL wakes this for any event of the window; the event is handled like any other.
  const double ms = std::ceil(std::max(0.0, seconds) * 1000.0);
  // Rounded up, so that 0.0004 s waits 1 ms instead of spinning on a zero timeout. The cap of 1000
  // seconds keeps the cast to int in range.
  const int timeout = ms > 1e6 ? 1000000 : static_cast<int>(ms);
  SDL_Event event;
  // Takes one event at most; others still queued are picked up by PumpEvents in the next OnDraw.
  if (SDL_WaitEventTimeout(&event, timeout) != 0) Handle(event);
}

void Backend::SetTextInput(bool on) {
  // Called on every DrawFrame, so the state is checked first and input is started or stopped only
  // on a change.
  if (on && !SDL_IsTextInputActive()) SDL_StartTextInput();
  if (!on && SDL_IsTextInputActive()) SDL_StopTextInput();
}

bool Backend::DrawFrame(std::vector<std::uint8_t>* capture, bool asMoving) {
  UpdateSize();
  // With a capture the exchange is not evaluated, so a pending _drawAnyway survives for the next
  // ordinary frame.
  const bool always = capture || std::exchange(_drawAnyway, false);
  if (!_drawer->Draw(_world, _pixelWidth, _pixelHeight, always, asMoving)) {
    SetTextInput(_drawer->TextFieldFocused());
    ++_framesUnchanged;
    return false;
  }
  SetTextInput(_drawer->TextFieldFocused());
  if (capture) {
    capture->resize(static_cast<std::size_t>(_pixelWidth) * static_cast<std::size_t>(_pixelHeight) * 4);
    // Must come before the present, after which SDL no longer guarantees the contents of the back
    // buffer. Clearing on failure is how Capture learns of it.
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, capture->data(), _pixelWidth * 4) != 0) {
      capture->clear();
    }
  }
  SDL_RenderPresent(_renderer);
  ++_frames;
  return true;
}

void Backend::OnDraw() {
  // Input handled now takes effect in the next frame, which must not wait for more.
  if (PumpEvents() || Input::Of(_world).HasPendingEvents()) _world.GetLoop().KeepAwake();
  // The sound toggle is a preference: read it a few times a second, not every frame.
  if (_audio && !_options.soundPreference.empty() && --_framesToSoundCheck <= 0) {
    // The counter starts at 0, so the first frame reads the preference at once; at 60 frames a
    // second this gives four reads a second. An unset preference counts as 1, which is sound on.
    _framesToSoundCheck = 15;
    _audio->SetMuted(_world.GetPreferences().GetInt(_options.soundPreference, 1) == 0);
  }
  if (_drawEveryFrame) {
    // A drawn frame asks for another turn, as things may still be moving. An unchanged one does
    // not, which lets the loop sleep.
    if (DrawFrame()) _world.GetLoop().KeepAwake();
    return;
  }
  // DrawFrame does not run in this mode, so the sizes it would have set are kept current here for
  // pointer and camera.
  UpdateSize();
  if (Camera* camera = Camera::Main(_world.GetScenes())) camera->SetPixelSize(_pixelWidth, _pixelHeight);
}

bool Backend::Capture(std::vector<std::uint8_t>& rgba, int& width, int& height, bool asMoving) {
  DrawFrame(&rgba, asMoving);
  width = _pixelWidth;
  height = _pixelHeight;
  return !rgba.empty();
}

} // namespace engine::sdl
