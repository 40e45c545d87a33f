// Button presses by the pointer and by code.
#include "engine/ui/Button.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/DisplayGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

bool Button::IsInteractable() const { return _interactable && DisplayGroup::InteractableOf(GetObject()); }

bool Button::Click() {
  if (!IsInteractable() || !IsActiveAndEnabled()) return false;
  // An action may remove listeners or destroy the button: run a copy.
  std::vector<Action> actions = _actions;
  // Nothing after this loop may touch the button, since an action may have destroyed it.
  for (Action& action : actions) action();
  return true;
}

bool Button::PointerOver() const {
  const RectTransform* rect = GetComponent<RectTransform>();
  // Without a rectangle or an input service, position cannot rule the press out, so it counts as
  // over.
  if (!rect) return true;
  Input* input = GetWorld().GetService<Input>();
  return !input || rect->GetScreenRect().Contains(input->GetPointerTopLeft());
}

bool Button::Pressed() const { return _held && PointerOver(); }

void Button::OnPointerDown() {
  _held = IsInteractable();
  if (Input* input = GetWorld().GetService<Input>()) _pressPoint = input->GetPointerTopLeft();
}

void Button::OnPointerHold() {
  if (!_held) return;
  Input* input = GetWorld().GetService<Input>();
  if (!input) return;
  const glm::vec2 moved = input->GetPointerTopLeft() - _pressPoint;
  // Compares squares to avoid a root: a move of (6, 5) gives 61, under 64, and waits; (6, 6) gives
  // 72 and is a drag.
  if (glm::dot(moved, moved) < kDragThresholdPixels * kDragThresholdPixels) return;
  for (SceneObject* up = GetObject().GetParent(); up; up = up->GetParent()) {
    for (const auto& component : up->GetAllComponents()) {
      if (component->IsActiveAndEnabled() && dynamic_cast<DragReceiver*>(component.get())) {
        // Cleared first, as the release will go to the new owner and this button gets no
        // OnPointerUp to clear it.
        _held = false;
        input->HandOverPress(*up);
        return;
      }
    }
  }
}

void Button::OnPointerUp() {
  const bool click = _held && PointerOver();
  // Reset before Click, because an action may destroy this button.
  _held = false;
  if (click) Click();
}

} // namespace engine
