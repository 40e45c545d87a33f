#include "engine/World.h"

namespace engine {

World::World(std::unique_ptr<Clock> clock)
    : _clock(clock ? std::move(clock) : std::make_unique<RealClock>()),
      _loop(std::make_unique<MainLoop>(*_clock)),
      _scenes(std::make_unique<SceneManager>(*this)) {}

World::~World() {
  _scenes->Shutdown();
  // Later services may use earlier ones: release in reverse order of adding.
  for (auto it = _serviceOrder.rbegin(); it != _serviceOrder.rend(); ++it) _services.erase(*it);
  _scenes.reset();
  _loop.reset();
}

Preferences& World::GetPreferences() {
  if (!_preferences) _preferences = std::make_unique<Preferences>(Preferences::DefaultPath());
  return *_preferences;
}

} // namespace engine
