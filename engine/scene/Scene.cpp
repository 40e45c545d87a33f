/*
 * Owns the objects of one scene, in the order they were created. Callers get plain pointers and
 * references, while the scene's list keeps the ownership. Both listing methods return fresh
 * vectors, so objects created during a loop over one do not disturb it.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"

namespace engine {

Scene::Scene(SceneManager& manager, std::string name, bool kept)
    : _manager(manager), _name(std::move(name)), _kept(kept), _serial(kept ? 0 : ++manager._sceneSerial) {}

Scene::~Scene() = default;

std::vector<SceneObject*> Scene::RootObjects() const {
  std::vector<SceneObject*> roots;
  for (const auto& object : _objects) {
    if (!object->GetParent()) roots.push_back(object.get());
  }
  return roots;
}

std::vector<SceneObject*> Scene::Objects() const {
  std::vector<SceneObject*> objects;
  objects.reserve(_objects.size());
  for (const auto& object : _objects) objects.push_back(object.get());
  return objects;
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
  auto object = std::unique_ptr<SceneObject>(new SceneObject(_manager, *this, std::move(name)));
  // Taken before the move below; the object stays at its heap address, so the reference remains
  // valid.
  SceneObject& created = *object;
  created._serial = ++_manager._objectSerial;
  _objects.push_back(std::move(object));
  // A parent from another scene is ignored, and the new object becomes a root here.
  if (parent && &parent->GetScene() == this) {
    created._parent = parent;
    if (parent->_children.capacity() == 0) parent->_children.reserve(4);
    parent->_children.push_back(&created);
    created._activeInHierarchy = parent->IsActiveInHierarchy();
  }
  return created;
}

} // namespace engine
