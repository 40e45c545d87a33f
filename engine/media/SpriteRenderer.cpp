// Keeps the list of renderers that can be seen.
#include "engine/media/SpriteRenderer.h"

#include "engine/scene/World.h"

namespace engine {

void SpriteRenderer::OnEnable() { GetWorld().GetOrAddService<LiveSpriteRenderers>().Add(this); }

void SpriteRenderer::OnDisable() {
  if (LiveSpriteRenderers* live = GetWorld().GetService<LiveSpriteRenderers>()) live->Remove(this);
}

} // namespace engine
