#pragma once
// A component: behaviour attached to a scene object (SceneObject::AddComponent<T>(args...)).
// Derive from Component and override the hooks you need.
//
// Hooks, in the order they run for one component:
//   OnCreate     once, when the component first exists on an object active in the hierarchy
//                (at AddComponent, or at the object's first activation). Objects made by a scene
//                builder or by Instantiate get it after the whole build, so references set by
//                the builder are in place; per object, components in the order they were added,
//                each component's OnCreate directly followed by its OnEnable.
//   OnEnable     each time it becomes enabled and active in the hierarchy
//   OnStart      once, at the start of the first frame phase in which it is enabled and
//                active (before its first OnFrame); components made during that phase start
//                in the next frame
//   OnFrame      every frame phase while enabled and active (after every OnStart of the frame)
//   OnFixedStep  every fixed step (0.02 s of scaled time) while enabled, active and started
//   OnDisable    each time it stops being enabled and active (disabled, deactivated, destroyed)
//   OnDestroy    once, at the end of the frame in which it or its object was destroyed (only
//                when OnCreate ran)
// Within a phase, components run scene by scene (kept objects first, then scenes in load
// order), object by object in creation order, component by component in adding order.
// The default OnFrame and OnFixedStep do nothing and take the component out of that phase, so
// the loop only visits components that override them; an override need not (and should not)
// call Component::OnFrame() or Component::OnFixedStep().
//
// Sequences: StartSequence(seq) runs a sequence owned by this component; it is stopped when
// the object becomes inactive in the hierarchy or is destroyed, or by StopSequence(id) /
// StopAllSequences(). Starting one on an inactive or destroyed object logs an error and returns 0.
// Disabling the component alone does not stop its sequences.
//
// Delayed calls: Invoke(name, delay, call), InvokeRepeating(name, delay, repeat, call),
// CancelInvoke(name), CancelInvoke() (all of this component), IsInvoking(name). They survive
// disabling and deactivation and are cancelled when the component or its object is destroyed.
//
// Copying (Instantiate): derive from Copyable<Derived> to copy a component by its copy
// constructor; override RemapReferences to point links into the copied tree. A component
// that cannot be copied is left out of the copy with an error line.
//
// Reaching the world without globals: GetObject(), GetTransform(), GetWorld(), GetTime(),
// GetScenes(), GetLoop().

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"

namespace engine {

class SceneObject;
class Transform;
class World;
class SceneManager;
class MainLoop;
class Component;

// Maps the objects and components of a copied tree to their copies.
class CloneMap {
 public:
  // The copy of original when it lies inside the copied tree, else original itself.
  template <class T>
  T* Map(T* original) const;
  SceneObject* MapObject(const SceneObject* original) const;
  Component* MapComponent(const Component* original) const;

  void Add(const SceneObject* original, SceneObject* copy);
  void Add(const Component* original, Component* copy);

 private:
  std::vector<std::pair<const SceneObject*, SceneObject*>> _objects;
  std::vector<std::pair<const Component*, Component*>> _components;
};

class Component : public PooledBlocks {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component& operator=(const Component&) = delete;

  SceneObject& GetObject() const { return *_object; }
  Transform& GetTransform() const;
  World& GetWorld() const;
  SceneManager& GetScenes() const;
  MainLoop& GetLoop() const;
  const Time& GetTime() const;

  bool IsEnabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return _destroyed; }
  bool HasStarted() const { return _started; }
  // Expires when the component's memory is freed (see Ref.h).
  std::weak_ptr<const void> GetLifetime() const;

  // Convenience forwarding to the object.
  template <class T>
  T* GetComponent() const;

  Sequences::Id StartSequence(Sequence sequence);
  bool StopSequence(Sequences::Id id);
  void StopAllSequences();

  void Invoke(std::string name, double delaySeconds, std::function<void()> call);
  void InvokeRepeating(std::string name, double delaySeconds, double repeatSeconds, std::function<void()> call);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  virtual void RemapReferences(const CloneMap& /*map*/) {}

 protected:
  // Copies only the enabled flag; the copy is attached anew.
  Component(const Component& other) : _enabled(other._enabled) {}

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnFrame() { _defaultHooks |= kDefaultFrame; }
  virtual void OnFixedStep() { _defaultHooks |= kDefaultFixedStep; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  friend class SceneManager;

  // Hooks found to be the empty defaults.
  static constexpr unsigned char kDefaultFrame = 1;
  static constexpr unsigned char kDefaultFixedStep = 2;

  SceneObject* _object = nullptr;
  unsigned long long _serial = 0; // adding order among all components
  // Place in the scene manager's index of components by type.
  static constexpr unsigned kNotIndexed = ~0u;
  unsigned _typeBucket = kNotIndexed;
  unsigned _typeSlot = 0;
  unsigned char _defaultHooks = 0;
  unsigned char _listed = 0; // which of the scene manager's hook lists hold it
  bool _enabled = true;
  bool _created = false;
  bool _live = false; // OnEnable ran and OnDisable has not yet
  bool _started = false;
  bool _destroyed = false;
  bool _hooksDone = false; // OnDestroy ran
  // Ever owned a sequence or a delayed call: most never do, and need no stop when they go.
  bool _ownsTimed = false;
  // Made on first use: most components are never linked by a Ref.
  mutable std::shared_ptr<const int> _lifetime;
};

template <class Derived, class Base = Component>
class Copyable : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

template <class T>
T* CloneMap::Map(T* original) const {
  if (!original) return nullptr;
  if constexpr (std::is_base_of_v<Component, T>) {
    return static_cast<T*>(MapComponent(original));
  } else {
    return MapObject(original);
  }
}

} // namespace engine
