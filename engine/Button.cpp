#include "engine/Button.h"

#include "engine/SceneObject.h"

namespace engine {

bool Button::Click() {
  if (!_interactable || !IsActiveAndEnabled()) return false;
  // An action may remove listeners or destroy the button: run a copy.
  std::vector<Action> actions = _actions;
  for (Action& action : actions) action();
  return true;
}

} // namespace engine
