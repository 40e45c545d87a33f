/*
 * Gives components their links to the world, their enabled state, and their sequences and delayed
 * calls. World, scenes, loop and time are all reached through the owning object, so those calls
 * need an attached component. Sequences and delayed calls live in the loop's own services with
 * this component as their owner, which is how the stop and cancel calls find them. CloneMap holds
 * the original and copy pairs that RemapReferences looks up.
 */
#include "engine/scene/Component.h"

#include <typeinfo>

#include "engine/core/Debug.h"
#include "engine/core/DelayedCalls.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

// A linear search in which the first matching pair wins. A null or unmapped pointer comes back as
// it was, so links out of the copied tree keep their target.
SceneObject* CloneMap::MapObject(const SceneObject* original) const {
  for (const auto& [from, to] : _objects) {
    if (from == original) return to;
  }
  return const_cast<SceneObject*>(original);
}

Component* CloneMap::MapComponent(const Component* original) const {
  for (const auto& [from, to] : _components) {
    if (from == original) return to;
  }
  return const_cast<Component*>(original);
}

void CloneMap::Add(const SceneObject* original, SceneObject* copy) { _objects.emplace_back(original, copy); }
void CloneMap::Add(const Component* original, Component* copy) { _components.emplace_back(original, copy); }

Transform& Component::GetTransform() const { return _object->GetTransform(); }
World& Component::GetWorld() const { return _object->GetWorld(); }
SceneManager& Component::GetScenes() const { return _object->GetScenes(); }
MainLoop& Component::GetLoop() const { return GetWorld().GetLoop(); }
const Time& Component::GetTime() const { return GetWorld().GetTime(); }

// Setting the same value again does nothing, so Sync runs only on a real change. Without an object
// only the flag is stored.
void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  if (_object) _object->GetScenes().Sync(*this);
}

// The number held is never read; only the block's lifetime counts. The component holds the sole
// shared owner, so the weak pointers expire with it.
std::weak_ptr<const void> Component::GetLifetime() const {
  if (!_lifetime) _lifetime = std::make_shared<const int>(0);
  return _lifetime;
}

bool Component::IsActiveAndEnabled() const {
  return _enabled && !_destroyed && _object && _object->IsActiveInHierarchy();
}

Sequences::Id Component::StartSequence(Sequence sequence) {
  // The enabled flag is not tested: a disabled component on an active object may still start a
  // sequence.
  if (_destroyed || !_object->IsActiveInHierarchy()) {
    Debug::LogError("A sequence could not be started because the object '" + _object->GetName() +
                    "' is inactive or destroyed");
    return 0;
  }
  _ownsTimed = true;
  return GetLoop().GetSequences().Start(this, std::move(sequence));
}

bool Component::StopSequence(Sequences::Id id) { return GetLoop().GetSequences().Stop(id); }

void Component::StopAllSequences() { GetLoop().GetSequences().StopAll(this); }

void Component::Invoke(std::string name, double delaySeconds, std::function<void()> call) {
  // A repeat of 0.0 stands for a single call.
  InvokeRepeating(std::move(name), delaySeconds, 0.0, std::move(call));
}

void Component::InvokeRepeating(std::string name, double delaySeconds, double repeatSeconds,
                                std::function<void()> call) {
  // A destroyed component would be called after it is freed.
  if (_destroyed) return;
  _ownsTimed = true;
  GetLoop().GetDelayedCalls().Schedule(this, std::move(name), delaySeconds, std::move(call), repeatSeconds);
}

void Component::CancelInvoke(std::string_view name) { GetLoop().GetDelayedCalls().Cancel(this, name); }

void Component::CancelInvoke() { GetLoop().GetDelayedCalls().CancelAll(this); }

bool Component::IsInvoking(std::string_view name) const { return GetLoop().GetDelayedCalls().IsScheduled(this, name); }

} // namespace engine
