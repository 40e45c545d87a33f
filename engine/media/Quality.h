#pragma once
// Graphics quality as plain settings that the drawing reads each frame, so that a slow
// device can switch effects off (QualitySettings::Of(world)); and the scene's lights.
//
//   PostProcessing   the full-screen vignette and glow over the table
//   Multisampling    smoothed edges of projected quads
//   QualityLevel     0 lowest .. 2 highest; below 2 the drawing uses the nearest-pixel filter
//                    for textures instead of the linear one
//   Light: Intensity and PerVertex (flat lighting: one light value per quad, not a gradient)

#include "engine/scene/Component.h"

namespace engine {

class World;

class QualitySettings {
 public:
  static QualitySettings& Of(World& world);
  bool PostProcessing = true;
  bool Multisampling = true;
  int QualityLevel = 2;
  bool LinearTextureFilter() const { return QualityLevel >= 2; }
};

class Light : public Copyable<Light> {
 public:
  float Intensity = 1.0f;
  bool PerVertex = false;
};

} // namespace engine
