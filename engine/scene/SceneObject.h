#pragma once
// A scene object: a named node of a scene with a tag, an active flag, a parent and children,
// a transform and components. Objects are made by SceneManager::CreateObject / Instantiate or
// by Scene::CreateObject inside a scene builder, and belong to their scene.
//
//   GetName/SetName, GetTag/SetTag/CompareTag
//   IsActiveSelf(), IsActiveInHierarchy(), SetActive(bool)  (runs OnEnable/OnDisable, see Component.h)
//   GetParent(), GetChildren(), GetChildCount(), GetChild(i), FindChild("a/b") (path of child names)
//   SetParent(parent, keepWorldTransform = true)    null makes it a root; a parent in another
//       scene moves the object there. Refused (error line) for itself or a descendant.
//   GetSiblingIndex(), SetSiblingIndex(i), SetAsFirstSibling(), SetAsLastSibling()
//   GetTransform()
//   AddComponent<T>(args...) -> T&, GetComponent<T>(), GetComponents<T>(),
//   GetComponentInChildren<T>(includeInactive = false) (this object first, then depth first),
//   GetComponentsInChildren<T>(includeInactive = false), GetComponentInParent<T>()
//   GetScene(), GetWorld(), GetScenes()
//   Destroy(): see SceneManager::Destroy. IsDestroyed() is true from the call on.
//   KeepAcrossScenes(): the object's whole root hierarchy survives replacing scene loads.
//
// A destroyed object stays in memory, and in its parent's children, until the end of the
// frame; it gets no more hooks and is not found by the Find functions. Where a link may
// outlive its target, hold a Ref (Ref.h) instead of a pointer.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;
class SceneManager;
class World;

class SceneObject : public PooledBlocks {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  const std::string& GetName() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& GetTag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return _tag == tag; }

  bool IsActiveSelf() const { return _activeSelf; }
  bool IsActiveInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);

  SceneObject* GetParent() const { return _parent; }
  using Children = std::vector<SceneObject*, PoolAllocator<SceneObject*>>;
  using Components = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;
  const Children& GetChildren() const { return _children; }
  int GetChildCount() const { return static_cast<int>(_children.size()); }
  SceneObject* GetChild(int index) const;
  SceneObject* FindChild(std::string_view path) const;
  SceneObject& GetRoot();
  bool IsChildOf(const SceneObject& ancestor) const;
  bool SetParent(SceneObject* parent, bool keepWorldTransform = true);
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  Transform& GetTransform() { return _transform; }
  const Transform& GetTransform() const { return _transform; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const Components& GetAllComponents() const { return _components; }

  Scene& GetScene() const { return *_scene; }
  SceneManager& GetScenes() const { return *_manager; }
  World& GetWorld() const;

  void Destroy();
  bool IsDestroyed() const { return _destroyed; }
  void KeepAcrossScenes();
  // Expires when the object's memory is freed (see Ref.h).
  std::weak_ptr<const void> GetLifetime() const;

 private:
  friend class SceneManager;
  friend class Scene;
  SceneObject(SceneManager& manager, Scene& scene, std::string name);
  Component& Attach(std::unique_ptr<Component> component);
  template <class F>
  void Walk(bool includeInactive, F&& visit) const;

  SceneManager* _manager;
  Scene* _scene;
  std::string _name;
  std::string _tag = "Untagged";
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _destroyed = false;
  bool _freeing = false;          // its memory goes in this round of the end-of-frame flush
  bool _pendingSync = false;      // queued for its hooks at the end of the build batch
  unsigned long long _serial = 0; // order of joining its scene
  SceneObject* _parent = nullptr;
  Children _children;
  Transform _transform{*this};
  Components _components;
  // GetComponent's answers by type (null included), so the frame's many lookups cast
  // once: forgotten whenever a component joins or is destroyed.
  mutable std::vector<std::pair<const void*, void*>, PoolAllocator<std::pair<const void*, void*>>> _lookups;
  void ForgetLookups() const { _lookups.clear(); }
  template <class T>
  static constexpr char kLookupKey = 0;
  // Made on first use: most objects are never linked by a Ref.
  mutable std::shared_ptr<const int> _lifetime;
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& added = *component;
  Attach(std::move(component));
  return added;
}

template <class T>
T* SceneObject::GetComponent() const {
  const void* key = &kLookupKey<T>;
  for (const auto& [known, found] : _lookups)
    if (known == key) return static_cast<T*>(found);
  T* typed = nullptr;
  for (const auto& component : _components) {
    if (component->_destroyed) continue;
    if ((typed = dynamic_cast<T*>(component.get()))) break;
  }
  _lookups.emplace_back(key, typed);
  return typed;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> found;
  if (!GetComponent<T>()) return found; // remembered: most objects have none
  for (const auto& component : _components) {
    if (component->_destroyed) continue;
    if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
  }
  return found;
}

template <class F>
void SceneObject::Walk(bool includeInactive, F&& visit) const {
  if (_destroyed || (!includeInactive && !_activeInHierarchy)) return;
  visit(*this);
  for (const SceneObject* child : _children) child->Walk(includeInactive, visit);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  Walk(includeInactive, [&](const SceneObject& object) {
    if (!found) found = object.GetComponent<T>();
  });
  return found;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  Walk(includeInactive, [&](const SceneObject& object) {
    for (T* component : object.GetComponents<T>()) found.push_back(component);
  });
  return found;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* object = this; object; object = object->_parent) {
    if (T* found = object->GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return _object->GetComponent<T>();
}

} // namespace engine
