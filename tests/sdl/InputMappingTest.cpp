// Real SDL events pushed into SDL's queue reach the platform's input: mouse and touch as the
// pointer (tap and drag), keys as back and Submit, typed text into a focused text field.
#include <string>

#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "presentation/Widgets.h"
#include "tests/sdl/SdlFixture.h"

namespace trix::testing {
namespace {

// Drives the whole input path: events built by hand go into SDL's queue, the backend takes them,
// and the platform's input hands them to a pointer handler or to the focused text field. The
// fixture places a pointer area in the middle of the view with a handler that counts, so presses
// can be checked as numbers. A pushed event is taken at the end of one frame and delivered in the
// next, so each test steps frames between pushing and checking.
class Counter final : public engine::Component, public engine::PointerHandler {
 public:
  void OnPointerDown() override { ++downs; }
  void OnPointerHold() override { ++holds; }
  void OnPointerUp() override { ++ups; }
  void Reset() { downs = holds = ups = 0; }
  int downs = 0;
  int holds = 0;
  int ups = 0;
};

class InputMappingTest : public SdlFixture {
 protected:
  void SetUp() override {
    MakeCamera();
    engine::SceneObject& target = world().GetScenes().CreateObject("Target");
    target.GetTransform().SetLocalPosition({0, 0, 5});
    target.AddComponent<engine::PointerArea>(glm::vec2(1.0f));
    // The object owns the counter; this pointer is only borrowed and stays null until SetUp has
    // run.
    counter = &target.AddComponent<Counter>();
    Frame();
  }

  static void Push(SDL_Event event) { SDL_PushEvent(&event); }
  // SDL_Event is a union, so only the member that belongs to the type is filled. The last argument
  // names the mouse; SDL_TOUCH_MOUSEID there marks a mouse event that SDL made from a touch.
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
      e.button.which = which;
    }
    return e;
  }
  // Finger positions run from 0 to 1 across the window, not in pixels, so 0.5, 0.5 is its middle.
  static SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    return e;
  }
  static SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
  }
  // Two frames: the events are taken at the end of one and delivered in the next.
  void Deliver() {
    Frame();
    Frame();
  }

  Counter* counter = nullptr;
  int cx() { return backend().PixelWidth() / 2; }
  int cy() { return backend().PixelHeight() / 2; }
};

TEST_F(InputMappingTest, MouseTapsDragsAndMissesReachThePointer) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    int downs, ups;
    bool holds;
  };
  const int x = cx();
  const int y = cy();
  const Case cases[] = {
      {"tap on the area", {Mouse(SDL_MOUSEBUTTONDOWN, x, y), Mouse(SDL_MOUSEBUTTONUP, x, y)}, 1, 1, false},
      {"press beside it", {Mouse(SDL_MOUSEBUTTONDOWN, 5, 5), Mouse(SDL_MOUSEBUTTONUP, 5, 5)}, 0, 0, false},
      {"right button", {Mouse(SDL_MOUSEBUTTONDOWN, x, y, SDL_BUTTON_RIGHT)}, 0, 0, false},
      {"mouse made from a touch", {Mouse(SDL_MOUSEBUTTONDOWN, x, y, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One counter serves all the cases, so the counts of the case before have to be cleared.
    counter->Reset();
    for (const SDL_Event& e : c.events) Push(e);
    Deliver();
    EXPECT_EQ(counter->downs, c.downs);
    EXPECT_EQ(counter->ups, c.ups);
  }

  // A drag: the press holds every frame while the pointer moves, in camera space (y up).
  counter->Reset();
  Push(Mouse(SDL_MOUSEBUTTONDOWN, x, y));
  Deliver();
  Push(Mouse(SDL_MOUSEMOTION, x + 40, y - 30));
  Deliver();
  Deliver();
  const engine::Input& input = engine::Input::Of(world());
  EXPECT_TRUE(input.IsPointerHeld());
  EXPECT_FLOAT_EQ(input.PointerPosition().x, static_cast<float>(x + 40));
  // SDL counts y downwards and the pointer upwards: in a window 240 high with y = 120, the event
  // is at 90 and the pointer at 150.
  EXPECT_FLOAT_EQ(input.PointerPosition().y, static_cast<float>(backend().PixelHeight() - (y - 30)));
  Push(Mouse(SDL_MOUSEBUTTONUP, x + 40, y - 30));
  Deliver();
  EXPECT_EQ(counter->downs, 1);
  // The press arrives in the second frame and four more frames pass before the release is pushed,
  // so three holds is a lower bound.
  EXPECT_GE(counter->holds, 3);
  EXPECT_EQ(counter->ups, 1);
}

TEST_F(InputMappingTest, OneFingerIsThePointerAndOthersWaitTillItLifts) {
  Push(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 7));
  Push(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 8)); // a second finger: ignored
  Push(Finger(SDL_FINGERUP, 0.1f, 0.1f, 8));
  Deliver();
  EXPECT_EQ(counter->downs, 1);
  // Finger 8 has already lifted here, and that must not end the press that finger 7 still holds.
  EXPECT_EQ(counter->ups, 0);
  Push(Finger(SDL_FINGERMOTION, 0.52f, 0.5f, 7));
  Push(Finger(SDL_FINGERUP, 0.52f, 0.5f, 7));
  Deliver();
  EXPECT_EQ(counter->ups, 1);
  // Finger positions are fractions of the width and may not fall on a whole pixel, hence the half
  // pixel allowed.
  EXPECT_NEAR(engine::Input::Of(world()).PointerPosition().x, 0.52f * static_cast<float>(backend().PixelWidth()), 0.5f);
}

TEST_F(InputMappingTest, EscapeAndTheAndroidBackKeyPressBack) {
  for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
    Push(Key(key));
    Frame();
    // Frame has only taken the key at its end; this step delivers it. The flag lasts for that one
    // frame, so it is read before the next Frame, after which it must be down again.
    world().GetLoop().StepFrame(1.0 / 60.0);
    EXPECT_TRUE(engine::Input::Of(world()).GetBackKeyDown()) << key;
    Frame();
    EXPECT_FALSE(engine::Input::Of(world()).GetBackKeyDown());
  }
}

TEST_F(InputMappingTest, TypedTextAndEditingKeysGoToTheFocusedFieldAndEnterSubmits) {
  engine::SceneObject& canvas = ui::MakeCanvas(world().GetScenes().GetActiveScene(), "Canvas");
  engine::TextField& field = ui::MakeTextField(world().GetScenes().GetActiveScene(), "Name", canvas, "Your name");
  // Centred on the canvas, so that the click at cx(), cy() lands on the field and gives it the
  // focus.
  ui::RectOf(field).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 60});
  std::string submitted;
  field.OnSubmit([&](const std::string& text) { submitted = text; });
  Frame();
  Push(Mouse(SDL_MOUSEBUTTONDOWN, cx(), cy()));
  Push(Mouse(SDL_MOUSEBUTTONUP, cx(), cy()));
  Deliver();
  ASSERT_TRUE(field.IsFocused());
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "Sam\u00EDr");
  Push(text);
  // Queued right behind the text, so the order of events matters: the backspace must find "Samír"
  // already typed and take off its last letter. The í before it is two bytes in UTF-8 and must
  // stay whole.
  Push(Key(SDLK_BACKSPACE));
  Deliver();
  EXPECT_EQ(field.Text(), "Sam\u00ED");
  Deliver();
  // The window takes text while a field has the focus.
  EXPECT_TRUE(SDL_IsTextInputActive());
  Push(Key(SDLK_RETURN));
  Deliver();
  EXPECT_EQ(submitted, "Sam\u00ED");
  EXPECT_FALSE(field.IsFocused());
}

} // namespace
} // namespace trix::testing
