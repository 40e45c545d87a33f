#pragma once
// Everything one process's platform needs, without globals: clock, main loop, scenes,
// preferences and services. Components reach it with GetWorld().
//
//   World world;                                   real clock
//   World world(std::make_unique<ManualClock>());  tests and simulations
//   world.GetLoop()      the main loop (MainLoop.h): RunFrame, Run, StepFrame, JumpToNextDue
//   world.GetScenes()    scenes and objects (SceneManager.h)
//   world.GetTime()      this frame's time (Time.h)
//   world.GetClock(), world.GetManualClock() (null with another clock)
//   world.GetPreferences()   opened on first use from Preferences::DefaultPath(); a test or a
//                            program may SetPreferences(...) first
//   Services: one object per type, owned by the world, for platform parts added later
//   (input, audio, localization, ...):
//     AddService<T>(std::make_unique<T>(...)) -> T&   replaces an earlier one of that type
//     GetService<T>() -> T* (null when absent)
//     GetOrAddService<T>(args...) -> T&
//
// Teardown order: every scene object is destroyed (their hooks run), then the services, the
// scenes, the loop, and the clock.

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Preferences.h"
#include "engine/scene/SceneManager.h"

namespace engine {

class World {
 public:
  explicit World(std::unique_ptr<Clock> clock = nullptr);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  MainLoop& GetLoop() { return *_loop; }
  SceneManager& GetScenes() { return *_scenes; }
  const Time& GetTime() const { return _loop->GetTime(); }
  Clock& GetClock() { return *_clock; }
  ManualClock* GetManualClock() { return dynamic_cast<ManualClock*>(_clock.get()); }

  Preferences& GetPreferences();
  void SetPreferences(std::unique_ptr<Preferences> preferences) { _preferences = std::move(preferences); }

  template <class T>
  T& AddService(std::unique_ptr<T> service);
  template <class T>
  T* GetService() const;
  template <class T, class... Args>
  T& GetOrAddService(Args&&... args);

 private:
  struct ServiceBase {
    virtual ~ServiceBase() = default;
  };
  template <class T>
  struct ServiceHolder final : ServiceBase {
    explicit ServiceHolder(std::unique_ptr<T> value) : service(std::move(value)) {}
    std::unique_ptr<T> service;
  };

  std::unique_ptr<Clock> _clock;
  std::unique_ptr<MainLoop> _loop;
  std::unique_ptr<SceneManager> _scenes;
  // One address per service type: a lookup compares pointers (services are asked for every frame).
  template <class T>
  static constexpr char kServiceKey = 0;
  using Key = const void*;
  ServiceBase* FindService(Key key) const;

  std::unique_ptr<Preferences> _preferences;
  std::vector<std::pair<Key, std::unique_ptr<ServiceBase>>> _services; // in order of adding
};

template <class T>
T& World::AddService(std::unique_ptr<T> service) {
  T& added = *service;
  auto holder = std::make_unique<ServiceHolder<T>>(std::move(service));
  const Key key = &kServiceKey<T>;
  for (auto& [existing, owned] : _services) {
    if (existing == key) {
      owned = std::move(holder);
      return added;
    }
  }
  _services.emplace_back(key, std::move(holder));
  return added;
}

template <class T>
T* World::GetService() const {
  ServiceBase* found = FindService(&kServiceKey<T>);
  return found ? static_cast<ServiceHolder<T>*>(found)->service.get() : nullptr;
}

template <class T, class... Args>
T& World::GetOrAddService(Args&&... args) {
  if (T* existing = GetService<T>()) return *existing;
  return AddService(std::make_unique<T>(std::forward<Args>(args)...));
}

} // namespace engine
