// Opening windows as additive scenes and closing them by name once they exist.
#include "frontend/WindowManager.h"

#include <algorithm>

#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace Corvane {
namespace {

// Where the world keeps its manager; a service, so separate worlds (tests) do not share one.
struct WindowManagerSlot {
  WindowManager* manager = nullptr;
};

} // namespace

// The slot can outlive its manager, so a destroyed one is replaced by a new one on a new kept
// object.
WindowManager& WindowManager::Instance(engine::World& world) {
  WindowManagerSlot& slot = world.GetOrAddService<WindowManagerSlot>();
  if (slot.manager && !slot.manager->IsDestroyed()) return *slot.manager;
  engine::SceneObject& host = world.GetScenes().CreateObject("WindowManager");
  slot.manager = &host.AddComponent<WindowManager>();
  host.KeepAcrossScenes();
  return *slot.manager;
}

void WindowManager::OnDestroy() {
  // Clears the slot only if it still names this manager; a successor made in the meantime keeps
  // its place.
  if (auto* slot = GetWorld().GetService<WindowManagerSlot>(); slot && slot->manager == this) slot->manager = nullptr;
}

void WindowManager::OpenWindow(std::string name, Callback onLoaded) {
  StartSequence(LoadScene(std::move(name), std::move(onLoaded)));
}

// The name is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle once the load suspends.
engine::Sequence WindowManager::LoadScene(std::string name, Callback onLoaded) {
  co_await GetScenes().LoadSceneAsync(name, engine::LoadSceneMode::Additive);
  if (onLoaded) onLoaded();
}

engine::Sequence WindowManager::UnloadScene(std::string name) { co_await GetScenes().UnloadSceneAsync(name); }

void WindowManager::OnFrame() {
  if (pendingUnloads.empty()) return;
  // Names are collected first and erased after the walk, since erasing inside the loop would
  // invalidate its iterators.
  std::vector<std::string> started;
  for (const std::string& name : pendingUnloads) {
    engine::Scene* scene = GetScenes().GetSceneByName(name);
    if (scene && scene->IsValid()) {
      StartSequence(UnloadScene(name));
      started.push_back(name);
    }
  }
  for (const std::string& name : started) {
    // One entry is erased per unload started. If a name was queued twice and both started, it is
    // in the list twice and both entries go.
    if (auto it = std::find(pendingUnloads.begin(), pendingUnloads.end(), name); it != pendingUnloads.end()) {
      pendingUnloads.erase(it);
    }
  }
}

} // namespace Corvane
