#pragma once
// Steps graphics quality down when the frame rate stays low. Every frame the frame time is
// smoothed (moving average, factor 0.1); after a grace second since the start or the last
// step, each frame whose smoothed rate is below 50 counts as slow, and the 61st slow frame
// takes the next step: post-processing off, flat lighting (lights x1.5), lowest quality
// preset, no multisampling, a step that changes nothing, then the manager switches itself
// off. Levels only ever go up.

#include "engine/scene/Component.h"

namespace trix {

class PerformanceManager final : public engine::Component {
 public:
  float deltaTime = 0.0f;

  int PerformanceLevel() const { return _performanceLevel; }
  int FrameCounter() const { return _frameCounter; }

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void DisablePostProcessing();
  void LowerLightingQuality();
  void LowerGraphicsQuality();
  void DisableAntiAliasing();
  void DisableParallax() {}

  float _lastCheck = 0.0f;
  float _checkDuration = 1.0f;
  int _frameCounter = 0;
  int _frameDropMax = 60;
  int _performanceLevel = 0;
};

} // namespace trix
