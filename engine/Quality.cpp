// The world's graphics quality settings.
#include "engine/Quality.h"

#include "engine/World.h"

namespace engine {

QualitySettings& QualitySettings::Of(World& world) { return world.GetOrAddService<QualitySettings>(); }

} // namespace engine
