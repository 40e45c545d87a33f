/*
 * Keeps the links between a scene node, its parent, its ordered children and its components, and
 * hands whatever reaches beyond the node to the SceneManager. Parent pointers and child lists
 * mirror each other, so SetParent changes both sides. Children are raw pointers, while components
 * are owned here. Attach ties in a new component, and changes to activity or parentage end in
 * RefreshHierarchy, after the new state is stored.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

namespace engine {

SceneObject::SceneObject(SceneManager& manager, Scene& scene, std::string name)
    : _manager(&manager), _scene(&scene), _name(std::move(name)) {}

SceneObject::~SceneObject() {
  if (_pendingSync) _manager->ForgetPendingSync(*this);
  // Members are destroyed after this body, so the components are still alive while the index drops
  // them.
  for (const auto& component : _components) _manager->RemoveFromTypeIndex(*component);
}

std::weak_ptr<const void> SceneObject::GetLifetime() const {
  // The object holds the only strong reference, so weak copies expire with it. The number itself
  // carries no meaning.
  if (!_lifetime) _lifetime = std::make_shared<const int>(0);
  return _lifetime;
}

World& SceneObject::GetWorld() const { return _manager->GetWorld(); }

void SceneObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  _manager->RefreshHierarchy(*this);
}

SceneObject* SceneObject::GetChild(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return _children[static_cast<std::size_t>(index)];
}

// Takes the first live match at each level and never goes back to try a later sibling of the same
// name. For "a/b" it finds "a" below this object, then "b" below that. A missing name or an empty
// path gives null.
SceneObject* SceneObject::FindChild(std::string_view path) const {
  const SceneObject* at = this;
  while (at && !path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const SceneObject* child : at->_children) {
      if (!child->_destroyed && child->_name == name) {
        next = child;
        break;
      }
    }
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return at == this ? nullptr : const_cast<SceneObject*>(at);
}

SceneObject& SceneObject::GetRoot() {
  SceneObject* at = this;
  while (at->_parent) at = at->_parent;
  return *at;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* at = this; at; at = at->_parent) {
    if (at == &ancestor) return true;
  }
  return false;
}

bool SceneObject::SetParent(SceneObject* parent, bool keepWorldTransform) {
  if (parent == _parent) return true;
  // IsChildOf counts the object itself, so this one test also refuses parenting to itself.
  if (parent && parent->IsChildOf(*this)) {
    Debug::LogError("Cannot make '" + _name + "' a child of itself or of its own descendant '" + parent->_name + "'");
    return false;
  }
  // World values are read while the old parent is still linked, since they are computed through
  // it.
  glm::vec3 position = _transform.Position();
  glm::quat rotation = _transform.Rotation();
  glm::vec3 scale = _transform.LossyScale();
  if (_parent) std::erase(_parent->_children, this);
  _parent = parent;
  // Local values are untouched here, so the setters below might see no difference; kept world
  // values must be dropped explicitly.
  _transform.Changed();
  if (parent) {
    parent->_children.push_back(this);
    if (parent->_scene != _scene) _manager->MoveToScene(*this, *parent->_scene);
  }
  if (keepWorldTransform) {
    _transform.SetPosition(position);
    _transform.SetRotation(rotation);
    glm::vec3 parentScale = parent ? parent->_transform.LossyScale() : glm::vec3(1.0f);
    // A world scale of 6 under a parent scale of 2 gives a local 3. A zero parent axis cannot be
    // divided out, so the world value is stored as it is.
    auto divide = [](float a, float b) { return b == 0.0f ? a : a / b; };
    _transform.SetLocalScale(
        {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y), divide(scale.z, parentScale.z)});
  }
  _manager->RefreshHierarchy(*this);
  return true;
}

int SceneObject::GetSiblingIndex() const {
  if (!_parent) {
    auto roots = _scene->RootObjects();
    return static_cast<int>(std::find(roots.begin(), roots.end(), this) - roots.begin());
  }
  auto& siblings = _parent->_children;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void SceneObject::SetSiblingIndex(int index) {
  if (!_parent) return; // roots keep creation order
  auto& siblings = _parent->_children;
  std::erase(siblings, this);
  // Clamped after the removal: with three children, SetAsLastSibling passes 3, which becomes 2,
  // the end of the shortened list.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

void SceneObject::SetAsLastSibling() {
  if (_parent) SetSiblingIndex(static_cast<int>(_parent->_children.size()));
}

Component& SceneObject::Attach(std::unique_ptr<Component> component) {
  Component& attached = *component;
  attached._object = this;
  attached._serial = ++_manager->_componentSerial;
  _manager->AddToTypeIndex(attached);
  // Objects mostly carry a few components: skip the first regrowths.
  if (_components.capacity() == 0) _components.reserve(4);
  _components.push_back(std::move(component));
  // A remembered null for this type would otherwise hide the new component from GetComponent.
  ForgetLookups();
  if (_destroyed) {
    attached._destroyed = true;
  } else {
    _manager->Attached(attached);
  }
  return attached;
}

void SceneObject::Destroy() { _manager->Destroy(*this); }

void SceneObject::KeepAcrossScenes() { _manager->KeepAcrossScenes(*this); }

} // namespace engine
