#pragma once
// The interface of a world laid out in one pass: every element's window rectangle, drawing
// order, opacity and clip, and the pointer's hit test in window space.
//
//   UiLayout::Of(world).Update() -> const std::vector<UiElement>&
//       every active object with a RectTransform under a root Canvas (a child without one
//       ends its branch), back to front: canvases by SortingOrder, then scene order (kept
//       objects first, then scenes in load order), then depth first in child order. Each
//       element's RectTransform::DrawOrder() is set to its place in this list.
//   Items()    the list of the last Update
//   HitTest(point)   the frontmost element under a window point (pixels, top-left origin)
//       that takes the pointer: it has an enabled Picture or a pointer handler, lies inside
//       every Mask above it, and no DisplayGroup above it lets the pointer through. Null when
//       none. Runs Update first, unless no picture or pointer handler lies near the point.
//   HandlerOf(object)  the nearest object at or above it with a pointer handler (the object
//       itself when none has one), the one a press goes to.
//
// The drawing reads the Picture, Label, TextField and TextStyle components of each element's
// object; a Picture or Label switched off is not drawn.

#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class World;
class SceneObject;

// Clips the drawing and the pointer of its object's children to its object's rectangle.
class Mask : public Copyable<Mask> {};

struct UiElement {
  SceneObject* object = nullptr;
  RectTransform* rect = nullptr;
  engine::ScreenRect screen; // pixels, top-left origin
  float opacity = 1.0f;      // product of the display groups at and above it
  bool clipped = false;      // a Mask above it: draw only inside clip
  engine::ScreenRect clip;
  bool interactable = true; // no non-interactable display group above it
  bool blocksPointer = true;
};

class UiLayout {
 public:
  explicit UiLayout(World& world) : _world(world) {}
  static UiLayout& Of(World& world);

  const std::vector<UiElement>& Update();
  const std::vector<UiElement>& Items() const { return _items; }
  SceneObject* HitTest(glm::vec2 topLeftPixel);
  static SceneObject* HandlerOf(SceneObject& object);

 private:
  // False when no element that could take the pointer lies near the point.
  bool MayTakePointerAt(glm::vec2 topLeftPixel);
  static ScreenRect ScreenOf(const RectTransform::Frame& frame, float height);
  void Walk(SceneObject& object, const RectTransform::Frame& parent, const UiElement& inherited, float height);

  World& _world;
  std::vector<UiElement> _items;
  std::vector<std::pair<const RectTransform*, RectTransform::Frame>> _knownFrames;
};

} // namespace engine
