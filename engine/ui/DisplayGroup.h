#pragma once
// A display group: opacity, interactivity and pointer blocking for an object and everything
// below it. Groups nest: alphas multiply; one non-interactable group above a control makes
// it ignore the pointer; one group that does not block the pointer lets presses through
// the whole subtree to what lies behind.
//
//   Alpha()/SetAlpha(a)                  0..1, read by the drawing through RectTransform::Opacity()
//   Interactable()/SetInteractable(b)    buttons, toggles, text fields below ignore input when false
//   BlocksPointer()/SetBlocksPointer(b)  false: the subtree is not hit by the pointer
//
//   DisplayGroup::AlphaOf(object), InteractableOf(object), BlocksPointerOf(object)
//   combine every group from the object up to its root.

#include "engine/scene/Component.h"

namespace engine {

class DisplayGroup : public Copyable<DisplayGroup> {
 public:
  float Alpha() const { return _alpha; }
  void SetAlpha(float alpha) { _alpha = alpha; }
  bool Interactable() const { return _interactable; }
  void SetInteractable(bool interactable) { _interactable = interactable; }
  bool BlocksPointer() const { return _blocksPointer; }
  void SetBlocksPointer(bool blocks) { _blocksPointer = blocks; }

  static float AlphaOf(const SceneObject& object);
  static bool InteractableOf(const SceneObject& object);
  static bool BlocksPointerOf(const SceneObject& object);

 private:
  float _alpha = 1.0f;
  bool _interactable = true;
  bool _blocksPointer = true;
};

} // namespace engine
