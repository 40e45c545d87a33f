/*
 * Scales the vector by the frame's seconds, so the drift keeps its speed at any frame rate.
 */
#include "presentation/Movement.h"

#include "engine/scene/Transform.h"

namespace trix {

void Movement::OnFrame() { GetTransform().Translate(movementVector * static_cast<float>(GetTime().deltaTime)); }

} // namespace trix
