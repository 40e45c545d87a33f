#include "presentation/Movement.h"

#include "engine/Transform.h"

namespace trix {

void Movement::OnFrame() { GetTransform().Translate(movementVector * static_cast<float>(GetTime().deltaTime)); }

} // namespace trix
