// Focus, caret and typing of a one-line text field.
#include "engine/ui/TextField.h"

#include <cmath>

#include "engine/media/RightToLeftText.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/DisplayGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx. In "é" (C3 A9) only A9
// matches.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Byte offset of character index in UTF-8 text (the end when beyond).
std::size_t ByteOf(const std::string& text, int index) {
  // Steps over whole characters, so the result never splits a sequence in valid text: in "aéb",
  // index 2 is byte 3.
  std::size_t at = 0;
  for (int i = 0; i < index && at < text.size(); ++i) {
    ++at;
    while (at < text.size() && IsContinuation(static_cast<unsigned char>(text[at]))) ++at;
  }
  return at;
}

int CountChars(const std::string& text) {
  int count = 0;
  for (char c : text) {
    if (!IsContinuation(static_cast<unsigned char>(c))) ++count;
  }
  return count;
}

} // namespace

int TextField::Length() const { return CountChars(_text); }

// The old caret could lie beyond the new text, so it moves to the end. CharacterLimit is not
// applied here; it restricts typing only.
void TextField::SetText(std::string text) {
  _text = std::move(text);
  _caret = Length();
  Refresh();
}

void TextField::SetPlaceholder(std::string text) {
  _placeholder = std::move(text);
  Refresh();
}

void TextField::SetLabels(Label* text, Label* placeholder) {
  _textLabel = text;
  _placeholderLabel = placeholder;
  Refresh();
}

std::string TextField::DisplayText() const {
  // One star per character, not per byte, so caret indices fit the masked text as well.
  return Password ? std::string(static_cast<std::size_t>(Length()), '*') : _text;
}

void TextField::Refresh() {
  // Labels show display order: typed Arabic is joined and turned round for them.
  if (Label* label = _textLabel.Get()) {
    std::string shown = DisplayText();
    // Only the label's copy is shaped. _text stays in typed order, which the caret and the editing
    // rely on.
    label->SetText(HasRightToLeftLetters(shown) ? ShapeRightToLeft(shown) : std::move(shown));
  }
  if (Label* label = _placeholderLabel.Get()) {
    label->SetText(_placeholder);
    label->GetObject().SetActive(_text.empty());
  }
}

// Works on copies of the list and the text, so an action may call SetText or register another
// action; every action in this run still gets the same text.
void TextField::Run(std::vector<Action>& actions) {
  std::vector<Action> copy = actions;
  const std::string text = _text;
  for (Action& action : copy) action(text);
}

bool TextField::CaretVisible() const {
  if (!_focused) return false;
  const double since = GetTime().unscaledTime - _blinkStart;
  // Shown in the first half of each second since _blinkStart: visible at 0.3, hidden at 0.7.
  return std::fmod(since, 1.0) < 0.5;
}

void TextField::Focus() {
  if (_focused || !Interactable || !IsActiveAndEnabled()) return;
  // Other focused fields finish first, running their end actions, before this one takes the focus.
  for (TextField* other : GetScenes().FindObjectsOfType<TextField>()) {
    if (other != this && other->_focused) other->EndEdit(false);
  }
  _focused = true;
  // Makes the next OnFrame skip its check for a press elsewhere, so focus gained this frame is not
  // lost at once.
  _focusedThisFrame = true;
  _caret = Length();
  _blinkStart = GetTime().unscaledTime;
}

void TextField::Unfocus() {
  if (_focused) EndEdit(false);
}

void TextField::EndEdit(bool submitted) {
  // Cleared before the actions run, so an action sees the field unfocused, and calling Unfocus
  // from one does not end the editing twice.
  _focused = false;
  if (submitted) Run(_submit);
  Run(_endEdit);
}

// A press only arms the field; the focus comes on release, and only if this press was accepted.
void TextField::OnPointerDown() { _held = Interactable && DisplayGroup::InteractableOf(GetObject()); }

void TextField::OnPointerUp() {
  if (!_held) return;
  _held = false;
  Focus();
}

// Drops the focus directly, without running the end-edit actions.
void TextField::OnDisable() {
  _held = false;
  _focused = false;
}

void TextField::Insert(const std::string& typed) {
  std::string accepted;
  // Without a limit the room is a number too large to reach. With limit 5 and 3 characters
  // present, typing "abcd" inserts "ab"; text already over the limit makes the room negative and
  // nothing goes in.
  int room = CharacterLimit > 0 ? CharacterLimit - Length() : 1 << 30;
  for (std::size_t i = 0; i < typed.size() && room > 0;) {
    std::size_t end = i + 1;
    while (end < typed.size() && IsContinuation(static_cast<unsigned char>(typed[end]))) ++end;
    // One line: control characters (newlines, tabs) are not text here.
    if (static_cast<unsigned char>(typed[i]) >= 0x20 && typed[i] != 0x7F) {
      accepted.append(typed, i, end - i);
      // Only accepted characters use up room; skipped control characters do not.
      --room;
    }
    i = end;
  }
  if (accepted.empty()) return;
  _text.insert(ByteOf(_text, _caret), accepted);
  _caret += CountChars(accepted);
}

// Takes characters, not bytes. ByteOf stops at the end of the text, so a count reaching past it
// erases just what is there.
void TextField::Erase(int from, int count) {
  const std::size_t begin = ByteOf(_text, from);
  const std::size_t end = ByteOf(_text, from + count);
  _text.erase(begin, end - begin);
}

void TextField::OnFrame() {
  Input* input = GetWorld().GetService<Input>();
  const bool fresh = _focusedThisFrame;
  _focusedThisFrame = false;
  if (!_focused || !input) return;
  // The caret blinks by itself: a sleeping client wakes for its next change.
  const double since = GetTime().unscaledTime - _blinkStart;
  // Time to the next half-second boundary plus a millisecond, to wake just after the change: 0.7 s
  // since the start gives 0.5 - 0.2 + 0.001 = 0.301.
  GetLoop().WakeWithin(0.5 - std::fmod(since, 0.5) + 0.001);
  if (!fresh && input->GetPointerDown() && input->GetPressedObject() != &GetObject()) {
    EndEdit(false);
    return;
  }
  // Compared after all edits, so the change actions run at most once a frame, and not at all when
  // a typed character is erased again in the same frame.
  const std::string before = _text;
  // Typed text goes in before the keys are handled, so a Backspace in the same frame removes the
  // last character just typed.
  if (!input->GetTypedText().empty()) Insert(input->GetTypedText());
  for (Key key : input->GetKeysDown()) {
    switch (key) {
      case Key::Backspace:
        if (_caret > 0) {
          Erase(_caret - 1, 1);
          --_caret;
        }
        break;
      case Key::Delete:
        if (_caret < Length()) Erase(_caret, 1);
        break;
      case Key::Left:
        if (_caret > 0) --_caret;
        break;
      case Key::Right:
        if (_caret < Length()) ++_caret;
        break;
      case Key::Home:
        _caret = 0;
        break;
      case Key::End:
        _caret = Length();
        break;
      // Nothing to edit here; the submit is handled after the loop.
      case Key::Submit:
        break;
    }
    // Restarts the blink so the caret is visible right after a key moves it.
    _blinkStart = GetTime().unscaledTime;
  }
  if (_text != before) {
    Refresh();
    Run(_changed);
  }
  // Comes last, so the submit and end actions receive the text with this frame's edits, after the
  // change actions have run.
  if (input->GetSubmitDown()) EndEdit(true);
}

} // namespace engine
