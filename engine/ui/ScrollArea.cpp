// Dragging, gliding and wheel scrolling of a content rectangle.
#include "engine/ui/ScrollArea.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/DisplayGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* ScrollArea::Viewport() const {
  if (RectTransform* viewport = _viewport.Get()) return viewport;
  return GetComponent<RectTransform>();
}

// Compares the content's size in pixels with its size in units, so 300 pixels for 200 units gives
// 1.5. A nearly zero height falls back to the width, then to the canvas scale, to avoid dividing
// by almost nothing.
float ScrollArea::PixelScale() const {
  RectTransform* content = _content.Get();
  if (!content) return 1.0f;
  const Box units = content->Rect();
  const Box pixels = content->PixelBox();
  const float w = units.Size().x;
  const float h = units.Size().y;
  if (std::abs(h) > 1e-4f) return pixels.Size().y / h;
  if (std::abs(w) > 1e-4f) return pixels.Size().x / w;
  if (Canvas* canvas = content->RootCanvas()) return canvas->ScaleFactor();
  return 1.0f;
}

glm::vec2 ScrollArea::Clamp(glm::vec2 position) const {
  if (MovementType != Movement::Clamped) return position;
  RectTransform* content = _content.Get();
  RectTransform* viewport = Viewport();
  if (!content || !viewport) return position;
  // The content may travel until its far edge meets the viewport's.
  const glm::vec2 view = viewport->Rect().Size();
  const glm::vec2 size = content->Rect().Size();
  // Content 1000 high in a view 300 high may travel 0..700 in y. Content smaller than the view
  // gets range 0 and is pinned to the top left; without the max, clamp would receive a low bound
  // above its high one.
  const glm::vec2 range = glm::max(size - view, glm::vec2(0.0f));
  // Content hangs from the viewport's top left: up (+y) and left (-x) reveal the rest.
  position.y = std::clamp(position.y, 0.0f, range.y);
  position.x = std::clamp(position.x, -range.x, 0.0f);
  return position;
}

// Drag, wheel and glide all move the content through here. A locked axis keeps its current value,
// and a target equal to the present position returns early, so the change actions run only on a
// real move.
void ScrollArea::MoveContentTo(glm::vec2 position) {
  RectTransform* content = _content.Get();
  if (!content) return;
  glm::vec2 target = content->AnchoredPosition();
  if (Horizontal) target.x = position.x;
  if (Vertical) target.y = position.y;
  target = Clamp(target);
  if (target == content->AnchoredPosition()) return;
  content->SetAnchoredPosition(target);
  NotifyMoved();
}

void ScrollArea::NotifyMoved() {
  RectTransform* content = _content.Get();
  if (!content) return;
  const glm::vec2 position = content->AnchoredPosition();
  // Copied so that an action may add listeners during the loop; all of them get the position read
  // above.
  std::vector<Action> actions = _actions;
  for (Action& action : actions) action(position);
}

// Catches a gliding content by zeroing its speed, and stores the pointer and content positions
// that the whole drag is measured from.
void ScrollArea::OnPointerDown() {
  RectTransform* content = _content.Get();
  Input* input = GetWorld().GetService<Input>();
  if (!content || !input || !DisplayGroup::InteractableOf(GetObject())) return;
  _dragging = true;
  _velocity = glm::vec2(0.0f);
  _pressPointer = input->PointerPosition();
  _pressContent = content->AnchoredPosition();
  _lastContent = _pressContent;
}

void ScrollArea::OnPointerHold() {
  RectTransform* content = _content.Get();
  Input* input = GetWorld().GetService<Input>();
  if (!_dragging || !content || !input) return;
  // Measured from the press, not from the last frame. After dragging 50 units past a clamped edge,
  // the pointer has to come back those 50 before the content moves again.
  const glm::vec2 delta = (input->PointerPosition() - _pressPointer) / PixelScale();
  MoveContentTo(_pressContent + delta);
  const float dt = static_cast<float>(GetTime().unscaledDeltaTime);
  if (dt > 0.0f) {
    // Smoothed, so that one jittery frame at release does not decide the glide.
    const glm::vec2 now = (content->AnchoredPosition() - _lastContent) / dt;
    // Each frame counts for half: from 0, two frames at 100 units per second give 50, then 75.
    // Holding still before release halves the speed each frame, so the glide fades out.
    _velocity = glm::mix(_velocity, now, 0.5f);
  }
  _lastContent = content->AnchoredPosition();
}

// Leaves the velocity in place; OnFrame takes it over as the glide once _dragging is false.
void ScrollArea::OnPointerUp() { _dragging = false; }

void ScrollArea::OnDisable() {
  _dragging = false;
  _velocity = glm::vec2(0.0f);
}

void ScrollArea::OnFrame() {
  RectTransform* content = _content.Get();
  if (!content) return;
  Input* input = GetWorld().GetService<Input>();
  if (input && input->GetScrollDelta() != glm::vec2(0.0f)) {
    RectTransform* viewport = Viewport();
    if (viewport && viewport->GetScreenRect().Contains(input->GetPointerTopLeft())) {
      // The wheel cancels a running glide, which would otherwise keep pulling the content away
      // from where the wheel put it.
      _velocity = glm::vec2(0.0f);
      const glm::vec2 steps = input->GetScrollDelta();
      MoveContentTo(content->AnchoredPosition() + glm::vec2(-steps.x, steps.y) * ScrollSensitivity);
    }
  }
  if (_dragging || !Inertia) return;
  if (glm::length(_velocity) < 1.0f) {
    _velocity = glm::vec2(0.0f);
    return;
  }
  const float dt = static_cast<float>(GetTime().unscaledDeltaTime);
  // Raising the rate to the elapsed seconds makes the slowdown independent of frame rate: at
  // 0.135, two half-second steps each multiply by about 0.367, together 0.135 again.
  _velocity *= std::pow(DecelerationRate, dt);
  // Kept to see which axis failed to move. That covers a locked axis as well as an edge, so its
  // speed is dropped too.
  const glm::vec2 before = content->AnchoredPosition();
  MoveContentTo(before + _velocity * dt);
  // A clamped edge stops the glide on that axis.
  if (content->AnchoredPosition().x == before.x) _velocity.x = 0.0f;
  if (content->AnchoredPosition().y == before.y) _velocity.y = 0.0f;
}

} // namespace engine
