#pragma once
// Caps the frame rate at 10 frames per second from the moment its object is made (a still
// screen needs no more); a later setting, such as the avatar ring's 60, stands over it.

#include "engine/scene/Component.h"

namespace trix {

class FrameLimiter final : public engine::Component {
 public:
  static constexpr int kFrameRate = 10;

 protected:
  void OnCreate() override;
};

} // namespace trix
