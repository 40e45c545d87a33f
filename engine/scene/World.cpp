/*
 * Builds the clock, the loop that runs on it, then the scenes, and on teardown shuts the scenes
 * down first, while services are still there to use.
 */
#include "engine/scene/World.h"

namespace engine {

World::World(std::unique_ptr<Clock> clock)
    : _clock(clock ? std::move(clock) : std::make_unique<RealClock>()),
      _loop(std::make_unique<MainLoop>(*_clock)),
      _scenes(std::make_unique<SceneManager>(*this)) {}

World::~World() {
  _scenes->Shutdown();
  // Later services may use earlier ones: release in reverse order of adding.
  while (!_services.empty()) {
    // Leaves the list before it is destroyed, so a lookup from its destructor finds null, not a
    // half-destroyed service.
    std::unique_ptr<ServiceBase> last = std::move(_services.back().second);
    _services.pop_back();
    last.reset();
  }
  _scenes.reset();
  _loop.reset();
}

World::ServiceBase* World::FindService(Key key) const {
  for (const auto& [existing, owned] : _services) {
    if (existing == key) return owned.get();
  }
  return nullptr;
}

Preferences& World::GetPreferences() {
  if (!_preferences) _preferences = std::make_unique<Preferences>(Preferences::DefaultPath());
  return *_preferences;
}

} // namespace engine
