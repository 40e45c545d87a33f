#pragma once
// The drawing's optional effects, switched off one by one when frames run slow.

namespace engine::sdl {

struct RenderSettings {
  bool postProcessing = true; // the full-screen vignette over the world
  bool lighting = true;       // a soft light on the table, shaded per vertex; off is flat
  bool smoothTextures = true; // linear filtering; off is the nearest texel
  // The SDL renderer has no multisampled targets; on, large world quads are split finer
  // so their edges and textures follow the perspective more closely.
  bool multisample = true;
};

} // namespace engine::sdl
