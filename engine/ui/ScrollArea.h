#pragma once
// A scroll area: the pointer drags its content rectangle inside a viewport; on release the
// content glides on with the drag's speed, slowing by DecelerationRate per second
// (speed x rate^seconds) until it is under one unit per second. The wheel moves it by
// ScrollSensitivity units per step. Every change of the content's position runs the
// change actions, whatever moved it (drag, glide, wheel); moving the content from code
// (its RectTransform) does not, so code that does that calls NotifyMoved() when it wants.
//
//   SetContent(rect), SetViewport(rect)   the viewport defaults to the area's own rectangle
//   Horizontal/Vertical                   which axes move
//   Inertia, DecelerationRate (0..1), ScrollSensitivity
//   MovementType: Unrestricted (the owner keeps the content in range) or Clamped (content
//   hung from the viewport's top left travels until its far edges meet the viewport's)
//   Velocity()/SetVelocity(), IsDragging(), AddListener(void(glm::vec2 position))
//
// A drag that begins on a button inside the area is handed to the area (Button.h).

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollArea : public Copyable<ScrollArea>, public PointerHandler, public DragReceiver {
 public:
  enum class Movement { Unrestricted, Clamped };
  using Action = std::function<void(glm::vec2)>;

  void SetContent(RectTransform* content) { _content = content; }
  RectTransform* Content() const { return _content.Get(); }
  void SetViewport(RectTransform* viewport) { _viewport = viewport; }
  RectTransform* Viewport() const;

  bool Horizontal = false;
  bool Vertical = true;
  bool Inertia = true;
  float DecelerationRate = 0.135f;
  float ScrollSensitivity = 1.0f;
  Movement MovementType = Movement::Clamped;

  glm::vec2 Velocity() const { return _velocity; }
  void SetVelocity(glm::vec2 velocity) { _velocity = velocity; }
  bool IsDragging() const { return _dragging; }
  void AddListener(Action action) { _actions.push_back(std::move(action)); }
  void NotifyMoved();
  void StopMovement() { _velocity = glm::vec2(0.0f); }

  void OnPointerDown() override;
  void OnPointerHold() override;
  void OnPointerUp() override;
  void RemapReferences(const CloneMap& map) override {
    _content = map.Map(_content.Get());
    _viewport = map.Map(_viewport.Get());
  }

 protected:
  void OnFrame() override;
  void OnDisable() override;

 private:
  // Pixels per content unit.
  float PixelScale() const;
  void MoveContentTo(glm::vec2 position);
  glm::vec2 Clamp(glm::vec2 position) const;

  Ref<RectTransform> _content;
  Ref<RectTransform> _viewport;
  std::vector<Action> _actions;
  glm::vec2 _velocity{0.0f};
  glm::vec2 _pressPointer{0.0f};
  glm::vec2 _pressContent{0.0f};
  glm::vec2 _lastContent{0.0f};
  bool _dragging = false;
};

} // namespace engine
