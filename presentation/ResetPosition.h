#pragma once
// Puts its object back where it started once it has travelled distanceToReset or more;
// with Movement this gives an endlessly repeating drift.

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace trix {

class ResetPosition final : public engine::Copyable<ResetPosition> {
 public:
  float distanceToReset = 5.0f;
  glm::vec3 startPosition{0.0f};

 protected:
  void OnStart() override;
  void OnFrame() override;
};

} // namespace trix
