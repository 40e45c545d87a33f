/*
 * Compares the start position with the current one by straight-line distance each frame, so
 * direction and path length don't matter.
 */
#include "presentation/ResetPosition.h"

#include "engine/scene/Transform.h"

namespace trix {

void ResetPosition::OnStart() { startPosition = GetTransform().Position(); }

void ResetPosition::OnFrame() {
  if (glm::distance(startPosition, GetTransform().Position()) >= distanceToReset) {
    GetTransform().SetPosition(startPosition);
  }
}

} // namespace trix
