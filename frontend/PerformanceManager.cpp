// Quality steps on real frame times.
#include "frontend/PerformanceManager.h"

#include "engine/core/Debug.h"
#include "engine/media/Quality.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace trix {

// The grace second runs from here; measured from 0, a component started late could count slow
// frames at once.
void PerformanceManager::OnStart() { _lastCheck = static_cast<float>(GetTime().unscaledTime); }

void PerformanceManager::OnFrame() {
  // A frame after the client slept while nothing moved is not a slow frame.
  if (GetTime().sleptBefore > 0.0) return;
  // The average starts at 0, so it reads too fast at first: a first frame of 0.02 s gives 0.002,
  // or 500 frames per second.
  deltaTime += (static_cast<float>(GetTime().unscaledDeltaTime) - deltaTime) * 0.1f;
  const float now = static_cast<float>(GetTime().unscaledTime);
  // Below 50 frames per second means a smoothed time above 0.02 s.
  if (!(now - _lastCheck > _checkDuration) || !(1.0f / deltaTime < 50.0f)) return;
  // Fast frames do not reset the count, so the 61 slow frames need not follow one another.
  if (++_frameCounter <= _frameDropMax) return;
  _lastCheck = now;
  _frameCounter = 0;
  switch (_performanceLevel) {
    case 0:
      DisablePostProcessing();
      break;
    case 1:
      LowerLightingQuality();
      break;
    case 2:
      LowerGraphicsQuality();
      break;
    case 3:
      DisableAntiAliasing();
      break;
    case 4:
      DisableParallax();
      break;
    default:
      GetObject().SetActive(false);
      break;
  }
  ++_performanceLevel;
  engine::Debug::Log("fps = " + std::to_string(1.0f / deltaTime) + ", Perf = " + std::to_string(_performanceLevel));
}

void PerformanceManager::DisablePostProcessing() { engine::QualitySettings::Of(GetWorld()).PostProcessing = false; }

void PerformanceManager::LowerLightingQuality() {
  for (engine::Light* light : GetScenes().FindObjectsOfType<engine::Light>()) {
    light->PerVertex = true;
    // Multiplies the present value, so a second run would compound: 1.0 becomes 1.5, then 2.25.
    // The rising level lets this step run once.
    light->Intensity *= 1.5f;
  }
}

void PerformanceManager::LowerGraphicsQuality() { engine::QualitySettings::Of(GetWorld()).QualityLevel = 0; }

void PerformanceManager::DisableAntiAliasing() { engine::QualitySettings::Of(GetWorld()).Multisampling = false; }

} // namespace trix
