#pragma once
// A button of the interface: a press runs its click actions in the order they were added.
// A button that is not interactable, switched off or inactive ignores presses.

#include <functional>
#include <vector>

#include "engine/Component.h"

namespace engine {

class Button : public Component {
 public:
  using Action = std::function<void()>;

  void AddListener(Action action) { _actions.push_back(std::move(action)); }
  void RemoveAllListeners() { _actions.clear(); }

  bool Interactable() const { return _interactable; }
  void SetInteractable(bool interactable) { _interactable = interactable; }

  // A press of the button (by the pointer, or by code acting for the player).
  // Returns false when the button ignored it.
  bool Click();

 private:
  std::vector<Action> _actions;
  bool _interactable = true;
};

} // namespace engine
