#pragma once
// A one-line text field. A click focuses it (and unfocuses any other field); while focused
// it takes the typed text and editing keys of each frame (Input::TypeText, Input::PressKey):
// text goes in at the caret, Backspace/Delete remove one character before/after it,
// Left/Right/Home/End move it, Submit (Enter) ends the editing. A press anywhere else also
// ends it. Characters are whole UTF-8 sequences; CharacterLimit (0 = none) counts them.
//
//   Text()/SetText(text)   SetText runs no actions and puts the caret at the end
//   Placeholder()/SetPlaceholder(text)   shown (by the placeholder label) while the text is empty
//   SetLabels(textLabel, placeholderLabel)   the labels it keeps up to date (either may be null);
//                          the text label gets right-to-left text shaped into display order
//   Password   shows one '*' per character
//   IsFocused(), Focus(), Unfocus()
//   CaretIndex() (characters), CaretVisible() (blinks twice a second while focused)
//   OnValueChanged(void(text)), OnEndEdit(void(text)), OnSubmit(void(text))
//     end of editing runs OnEndEdit; by Submit, OnSubmit runs first.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Input.h"
#include "engine/ui/Label.h"

namespace engine {

class TextField : public Copyable<TextField>, public PointerHandler {
 public:
  using Action = std::function<void(const std::string&)>;

  const std::string& Text() const { return _text; }
  void SetText(std::string text);
  const std::string& Placeholder() const { return _placeholder; }
  void SetPlaceholder(std::string text);
  void SetLabels(Label* text, Label* placeholder);
  Label* TextLabel() const { return _textLabel.Get(); }
  Label* PlaceholderLabel() const { return _placeholderLabel.Get(); }

  bool Password = false;
  int CharacterLimit = 0;
  bool Interactable = true;

  bool IsFocused() const { return _focused; }
  void Focus();
  void Unfocus();
  int CaretIndex() const { return _caret; }
  bool CaretVisible() const;
  // What the text label shows (masked for passwords).
  std::string DisplayText() const;

  void OnValueChanged(Action action) { _changed.push_back(std::move(action)); }
  void OnEndEdit(Action action) { _endEdit.push_back(std::move(action)); }
  void OnSubmit(Action action) { _submit.push_back(std::move(action)); }

  void OnPointerDown() override;
  void OnPointerUp() override;
  void RemapReferences(const CloneMap& map) override {
    _textLabel = map.Map(_textLabel.Get());
    _placeholderLabel = map.Map(_placeholderLabel.Get());
  }

 protected:
  void OnCreate() override { Refresh(); }
  void OnFrame() override;
  void OnDisable() override;

 private:
  void Insert(const std::string& typed);
  void Erase(int from, int count);
  void EndEdit(bool submitted);
  void Refresh();
  void Run(std::vector<Action>& actions);
  int Length() const;

  std::string _text;
  std::string _placeholder;
  Ref<Label> _textLabel;
  Ref<Label> _placeholderLabel;
  std::vector<Action> _changed;
  std::vector<Action> _endEdit;
  std::vector<Action> _submit;
  int _caret = 0; // in characters
  double _blinkStart = 0.0;
  bool _focused = false;
  bool _held = false;
  bool _focusedThisFrame = false;
};

} // namespace engine
