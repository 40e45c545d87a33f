/*
 * Eases its object's position and rotation toward the target's on each fixed step, independently
 * of each other, and stands still without a living target.
 */
#include "presentation/FollowTarget.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"

namespace trix {

void FollowTarget::OnFixedStep() {
  if (!target || target->IsDestroyed()) return;
  // With speed 20 and a step of 0.02 seconds, 0.4 of the gap closes; the upper clamp prevents
  // overshooting.
  const float t = std::clamp(static_cast<float>(GetTime().fixedDeltaTime) * _speed, 0.0f, 1.0f);
  engine::Transform& transform = GetTransform();
  const engine::Transform& goal = target->GetTransform();
  if (_isFollowPosition) transform.SetPosition(glm::mix(transform.Position(), goal.Position(), t));
  if (_isFollowRotation) transform.SetRotation(glm::slerp(transform.Rotation(), goal.Rotation(), t));
}

} // namespace trix
