// The on/off control.
#include "engine/ui/Toggle.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/DisplayGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Keeps an on/off value and its graphic's active flag in step. Clicks and SetIsOn both store the
// value and refresh the graphic before any listener runs.
void Toggle::SetIsOn(bool on) {
  if (on == _isOn) return;
  SetIsOnWithoutNotify(on);
  // The listeners run from a copy, so one that calls AddListener cannot invalidate this loop.
  std::vector<Action> actions = _actions;
  for (Action& action : actions) action(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  _isOn = on;
  ShowGraphic();
}

void Toggle::SetGraphic(SceneObject* graphic) {
  _graphic = graphic;
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (SceneObject* graphic = _graphic.Get()) graphic->SetActive(_isOn);
}

bool Toggle::IsInteractable() const { return _interactable && DisplayGroup::InteractableOf(GetObject()); }

bool Toggle::Click() {
  if (!IsInteractable() || !IsActiveAndEnabled()) return false;
  SetIsOn(!_isOn);
  return true;
}

void Toggle::OnPointerDown() { _held = IsInteractable(); }

void Toggle::OnPointerUp() {
  if (!_held) return;
  _held = false;
  const RectTransform* rect = GetComponent<RectTransform>();
  Input* input = GetWorld().GetService<Input>();
  // A release outside the rectangle cancels the click; with no rectangle or input service to test
  // against, it counts as inside.
  if (rect && input && !rect->GetScreenRect().Contains(input->GetPointerTopLeft())) return;
  Click();
}

} // namespace engine
