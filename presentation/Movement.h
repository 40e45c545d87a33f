#pragma once
// Drifts its object at a constant world velocity.

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace trix {

class Movement final : public engine::Copyable<Movement> {
 public:
  glm::vec3 movementVector{0.0f}; // world units per second

 protected:
  void OnFrame() override;
};

} // namespace trix
