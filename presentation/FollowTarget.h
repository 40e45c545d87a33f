#pragma once
// Follows another object's position and/or rotation, closing a share of the gap every
// fixed step (step length x speed, at most all of it).

#include "engine/scene/Component.h"

namespace engine {
class SceneObject;
}

namespace trix {

class FollowTarget final : public engine::Copyable<FollowTarget> {
 public:
  bool _isFollowPosition = false;
  bool _isFollowRotation = false;
  float _speed = 20.0f;
  engine::SceneObject* target = nullptr;

  void RemapReferences(const engine::CloneMap& map) override { target = map.Map(target); }

 protected:
  void OnFixedStep() override;
};

} // namespace trix
