// The world's graphics quality settings.
#include "engine/media/Quality.h"

#include "engine/scene/World.h"

namespace engine {

QualitySettings& QualitySettings::Of(World& world) { return world.GetOrAddService<QualitySettings>(); }

} // namespace engine
