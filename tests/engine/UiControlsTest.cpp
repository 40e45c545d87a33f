// The interface controls driven through the input a person gives: taps, drags, the wheel,
// typing and editing keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/media/RightToLeftText.h"
#include "engine/scene/World.h"
#include "engine/ui/Input.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Toggle.h"

namespace trix::testing {
namespace {

// Drives toggles, text fields, scroll areas and pointer triggers through the world's input on a
// manual clock. Tests queue a press, move, key or typed text and then step a frame, in which the
// controls react; input that no frame follows has no effect yet. The derived fixtures add one
// control each and record its callbacks, so tests can check their order as well as the final
// state.
class UiControlsTest : public ::testing::Test {
 protected:
  UiControlsTest() {
    root = &world.GetScenes().CreateObject("Canvas");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>();
  }
  engine::SceneObject& Box(const std::string& name, glm::vec2 centre, glm::vec2 size,
                           engine::SceneObject* parent = nullptr) {
    engine::SceneObject& object = world.GetScenes().CreateObject(name, parent ? parent : root);
    // Centre given in the pointer's space (y up) of a 1280 x 720 window.
    object.AddComponent<engine::RectTransform>().Place({0, 0}, {0.5f, 0.5f}, centre, size);
    return object;
  }
  engine::Input& Input() { return engine::Input::Of(world); }
  void Frame() { world.GetLoop().StepFrame(1.0 / 60.0); }
  // The press and the release each get their own frame, so a control sees the pointer go down
  // before it comes up.
  void Tap(glm::vec2 at) {
    Input().PressPointer(at);
    Frame();
    Input().ReleasePointer();
    Frame();
  }

  engine::World world{std::make_unique<engine::ManualClock>()};
  engine::SceneObject* root = nullptr;
};

TEST_F(UiControlsTest, ToggleFlipsOnTapAndNotifiesOnlyRealChanges) {
  engine::SceneObject& object = Box("Toggle", {100, 100}, {60, 60});
  engine::Toggle& toggle = object.AddComponent<engine::Toggle>();
  engine::SceneObject& check = Box("Check", {100, 100}, {40, 40}, &object);
  toggle.SetGraphic(&check);
  std::vector<bool> heard;
  toggle.AddListener([&](bool on) { heard.push_back(on); });
  toggle.SetIsOn(true); // already on
  EXPECT_TRUE(heard.empty());
  Tap({100, 100});
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_FALSE(check.IsActiveSelf());
  Tap({100, 100});
  // The two taps left it on, so this is a real change, yet the list below must not gain a third
  // entry.
  toggle.SetIsOnWithoutNotify(false);
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  // A release away from it is no tap.
  Input().PressPointer({100, 100});
  Frame();
  // The toggle covers 70 to 130 on both axes, so this release lands well outside it.
  Input().MovePointer({400, 400});
  Input().ReleasePointer();
  Frame();
  EXPECT_FALSE(toggle.IsOn());
  toggle.SetInteractable(false);
  Tap({100, 100});
  EXPECT_FALSE(toggle.IsOn());
}

// A field with its text and hint labels, focused by tapping {300, 300}. The three callbacks write
// to one list, which makes their relative order visible.
class TextFieldTest : public UiControlsTest {
 protected:
  TextFieldTest() {
    engine::SceneObject& object = Box("Field", {300, 300}, {400, 60});
    object.AddComponent<engine::Picture>("field");
    field = &object.AddComponent<engine::TextField>();
    text = &Box("Text", {300, 300}, {380, 60}, &object).AddComponent<engine::Label>();
    hint = &Box("Hint", {300, 300}, {380, 60}, &object).AddComponent<engine::Label>();
    field->SetLabels(text, hint);
    field->SetPlaceholder("Your name");
    field->OnValueChanged([this](const std::string& t) { events.push_back("changed " + t); });
    field->OnSubmit([this](const std::string& t) { events.push_back("submit " + t); });
    field->OnEndEdit([this](const std::string& t) { events.push_back("end " + t); });
    // Spans 850 to 950 across while the field ends at 500, so a tap here is surely outside the
    // field.
    Box("Elsewhere", {900, 300}, {100, 100}).AddComponent<engine::Picture>("x");
    Frame();
  }
  // The keys share one frame and must take effect in the order given.
  void Keys(std::initializer_list<engine::Key> keys) {
    for (engine::Key key : keys) Input().PressKey(key);
    Frame();
  }
  void Type(const std::string& typed) {
    Input().TypeText(typed);
    Frame();
  }
  engine::TextField* field = nullptr;
  engine::Label* text = nullptr;
  engine::Label* hint = nullptr;
  std::vector<std::string> events;
};

TEST_F(TextFieldTest, TypingNeedsFocusAndEditsAtTheCaret) {
  // No tap has come before this, so the field is unfocused and drops the text.
  Type("ignored");
  EXPECT_EQ(field->Text(), "");
  EXPECT_TRUE(hint->GetObject().IsActiveSelf());
  Tap({300, 300});
  ASSERT_TRUE(field->IsFocused());
  Type("Nor");
  // Moves the caret from 3 to 2, so the "u" goes between "o" and "r" and leaves the caret at 3.
  Keys({engine::Key::Left});
  Type("u");
  EXPECT_EQ(field->Text(), "Nour");
  EXPECT_EQ(field->CaretIndex(), 3);
  // Home and Delete turn "Nour" into "our", then End and Backspace leave "ou". This works only if
  // each key sees the result of the one before it in the same frame.
  Keys({engine::Key::Home, engine::Key::Delete, engine::Key::End, engine::Key::Backspace});
  EXPECT_EQ(field->Text(), "ou");
  EXPECT_EQ(text->Text(), "ou");
  EXPECT_FALSE(hint->GetObject().IsActiveSelf());
  // Keys that change nothing at the ends.
  Keys({engine::Key::End, engine::Key::Delete, engine::Key::Right, engine::Key::Home, engine::Key::Backspace,
        engine::Key::Left});
  EXPECT_EQ(field->Text(), "ou");
  EXPECT_EQ(field->CaretIndex(), 0);
}

TEST_F(TextFieldTest, CharactersAreWholeUtf8SequencesAndTheLimitCountsThem) {
  // Four characters, not bytes: the name below takes eight bytes and still fits, while the "x"
  // after it is one too many.
  field->CharacterLimit = 4;
  Tap({300, 300});
  Type("ليلى"); // four Arabic letters, two bytes each
  EXPECT_EQ(field->Text(), "ليلى");
  // The label shows them joined, in display order.
  EXPECT_EQ(text->Text(), engine::ShapeRightToLeft("ليلى"));
  // Shaping is for display; the stored text must stay as typed, or later edits would work on
  // joined forms.
  EXPECT_NE(text->Text(), field->Text());
  Type("x");
  EXPECT_EQ(field->Text(), "ليلى");
  Keys({engine::Key::Backspace});
  EXPECT_EQ(field->Text(), "ليل");
  // With three letters the caret goes from 3 to 2, and Backspace then removes the middle one.
  Keys({engine::Key::Left, engine::Key::Backspace});
  EXPECT_EQ(field->Text(), "لل");
  // One line: control characters are dropped.
  Type("\n\t");
  EXPECT_EQ(field->Text(), "لل");
}

TEST_F(TextFieldTest, SubmitAndPressingElsewhereEndTheEditing) {
  Tap({300, 300});
  Type("Sa");
  Keys({engine::Key::Submit});
  EXPECT_FALSE(field->IsFocused());
  // Both letters arrived in one frame, so there is one change. The submit comes before the end of
  // the editing.
  EXPECT_EQ(events, (std::vector<std::string>{"changed Sa", "submit Sa", "end Sa"}));
  // The field's use of the key does not hide it from others reading the input after that frame.
  EXPECT_TRUE(Input().GetSubmitDown());
  events.clear();
  Tap({300, 300});
  Tap({900, 300});
  EXPECT_FALSE(field->IsFocused());
  // Leaving by a press elsewhere ends the editing without a submit, and without a change as
  // nothing was typed.
  EXPECT_EQ(events, std::vector<std::string>{"end Sa"});
  // Typed text and keys last one frame only.
  Frame();
  EXPECT_TRUE(Input().GetTypedText().empty());
  EXPECT_FALSE(Input().GetSubmitDown());
}

TEST_F(TextFieldTest, PasswordsShowStarsAndTheCaretBlinks) {
  field->Password = true;
  Tap({300, 300});
  Type("pässe");
  // One star per character: the "ä" takes two bytes in UTF-8 but must give a single star.
  EXPECT_EQ(text->Text(), "*****");
  EXPECT_TRUE(field->CaretVisible());
  for (int i = 0; i < 36; ++i) Frame(); // 0.6 s later
  EXPECT_FALSE(field->CaretVisible());
}

// A viewport 300 tall over content 900 tall, so the content can travel from 0 to 600. The listener
// counts moves and ignores the position it is given.
class ScrollAreaTest : public UiControlsTest {
 protected:
  ScrollAreaTest() {
    engine::SceneObject& view = Box("View", {640, 360}, {400, 300});
    view.AddComponent<engine::Picture>("white");
    area = &view.AddComponent<engine::ScrollArea>();
    engine::SceneObject& content = world.GetScenes().CreateObject("Content", &view);
    // Hangs from the viewport's top left, three viewports tall.
    contentRect = &content.AddComponent<engine::RectTransform>().Place({0, 1}, {0, 1}, {0, 0}, {400, 900});
    area->SetContent(contentRect);
    area->AddListener([this](glm::vec2) { ++moves; });
    Frame();
  }
  // Spreads the movement evenly over the steps, one frame each: 200 in 10 steps moves 20 a frame.
  // The release adds no movement, so any travel after it comes from the scroll area.
  void Drag(glm::vec2 from, glm::vec2 by, int steps) {
    Input().PressPointer(from);
    Frame();
    for (int i = 1; i <= steps; ++i) {
      Input().MovePointer(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
      Frame();
    }
    Input().ReleasePointer();
    Frame();
  }
  engine::ScrollArea* area = nullptr;
  engine::RectTransform* contentRect = nullptr;
  int moves = 0;
};

TEST_F(ScrollAreaTest, ADragMovesTheContentWhichGlidesAndSlowsToAStop) {
  area->DecelerationRate = 0.1f;
  Drag({640, 360}, {0, 200}, 10);
  // Read right after the release frame, as the mark that the glide must pass.
  const float released = contentRect->AnchoredPosition().y;
  EXPECT_GT(released, 150.0f);
  EXPECT_GT(moves, 0);
  for (int i = 0; i < 60; ++i) Frame();
  const float later = contentRect->AnchoredPosition().y;
  EXPECT_GT(later, released);
  for (int i = 0; i < 600; ++i) Frame();
  // Compared exactly: the glide has to end at zero, not just become very slow. Eleven seconds have
  // passed since the release.
  EXPECT_EQ(area->Velocity(), glm::vec2(0.0f));
  // Clamped: never further than the content's extra height.
  EXPECT_LE(contentRect->AnchoredPosition().y, 600.0f);
  EXPECT_EQ(contentRect->AnchoredPosition().x, 0.0f); // vertical only
}

TEST_F(ScrollAreaTest, WithoutInertiaItStopsAtTheRelease) {
  area->Inertia = false;
  Drag({640, 360}, {0, 100}, 5);
  const float released = contentRect->AnchoredPosition().y;
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FLOAT_EQ(contentRect->AnchoredPosition().y, released);
  // Dragging back past the start stops at the start.
  Drag({640, 360}, {0, -500}, 5);
  EXPECT_FLOAT_EQ(contentRect->AnchoredPosition().y, 0.0f);
}

TEST_F(ScrollAreaTest, TheWheelScrollsOnlyUnderThePointer) {
  area->ScrollSensitivity = 30.0f;
  // The view covers 440 to 840 across and 210 to 510 up, so this point is outside it and the wheel
  // must do nothing.
  Input().MovePointer({100, 100});
  Input().Scroll({0, 2});
  Frame();
  EXPECT_FLOAT_EQ(contentRect->AnchoredPosition().y, 0.0f);
  Input().MovePointer({640, 360});
  Input().Scroll({0, 2});
  Frame();
  // Two wheel units at a sensitivity of 30 move the content by 60.
  EXPECT_FLOAT_EQ(contentRect->AnchoredPosition().y, 60.0f);
}

TEST_F(UiControlsTest, PointerTriggerEntriesRunInOrderAndDragNeedsMovement) {
  engine::SceneObject& object = Box("Area", {200, 200}, {100, 100});
  engine::PointerTrigger& trigger = object.AddComponent<engine::PointerTrigger>();
  std::vector<std::string> heard;
  trigger.Add(engine::PointerEvent::PointerDown, [&] { heard.push_back("down"); });
  trigger.Add(engine::PointerEvent::Drag, [&] { heard.push_back("drag"); });
  trigger.Add(engine::PointerEvent::PointerUp, [&] { heard.push_back("up"); });
  trigger.Add(engine::PointerEvent::PointerDown, [&] { heard.push_back("down 2"); });
  Input().PressPointer({200, 200});
  Frame();
  Frame(); // held, not moved
  // Ten units to the side stays inside the area and gives the single "drag" expected; the held
  // frame before it gave none.
  Input().MovePointer({210, 200});
  Frame();
  Input().ReleasePointer();
  Frame();
  // Both entries for the press run on the same event, in the order they were added, though others
  // were added between them.
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "down 2", "drag", "up"}));
}

} // namespace
} // namespace trix::testing
