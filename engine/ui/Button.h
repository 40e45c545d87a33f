#pragma once
// A button of the interface: a press runs its click actions in the order they were added.
// A button that is not interactable, switched off or inactive ignores presses, and so does
// one under a non-interactable display group (engine/ui/DisplayGroup.h).
//
// By the pointer: the press goes down on the button and the click happens on release while
// the pointer is still over its rectangle. Dragging more than a few pixels inside a scroll
// area hands the press to the scroll area, and no click follows. Pressed() is true while
// the press is held and over the button (the drawing shows the pressed state).

#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Input.h"

namespace engine {

class Button : public Copyable<Button>, public PointerHandler {
 public:
  using Action = std::function<void()>;

  void AddListener(Action action) { _actions.push_back(std::move(action)); }
  void RemoveAllListeners() { _actions.clear(); }

  bool Interactable() const { return _interactable; }
  void SetInteractable(bool interactable) { _interactable = interactable; }
  // Interactable, and no display group above it says otherwise.
  bool IsInteractable() const;
  bool Pressed() const;

  // A press of the button (by the pointer, or by code acting for the player).
  // Returns false when the button ignored it.
  bool Click();

  void OnPointerDown() override;
  void OnPointerHold() override;
  void OnPointerUp() override;

 private:
  bool PointerOver() const;

  std::vector<Action> _actions;
  bool _interactable = true;
  bool _held = false;
  glm::vec2 _pressPoint{0.0f};
};

// Drags that start on a control inside it are handed to the nearest one above (ScrollArea).
class DragReceiver {
 public:
  virtual ~DragReceiver() = default;
};

// How far (pixels) a press moves before it is a drag.
inline constexpr float kDragThresholdPixels = 8.0f;

} // namespace engine
