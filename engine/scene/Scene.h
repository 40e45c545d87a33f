#pragma once
// One loaded scene: a name and the objects that belong to it (see SceneManager.h).
//
//   Name(), IsValid()            valid from the end of its load until its unload completes
//                                (or a replacing load removes it)
//   RootObjects()                objects without a parent, in creation order
//   Objects()                    every object, in creation order (destroyed ones included
//                                until the end of their frame)
//   CreateObject(name, parent)   a new, active object in this scene (the parent must be in it
//                                too, else the object becomes a root); the way builders fill a scene
//   IsKeptScene()                the scene that holds the objects kept across scene changes

#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneManager;
class SceneObject;

class Scene {
 public:
  Scene(SceneManager& manager, std::string name, bool kept = false);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return _name; }
  bool IsValid() const { return _valid; }
  bool IsKeptScene() const { return _kept; }
  std::vector<SceneObject*> RootObjects() const;
  std::vector<SceneObject*> Objects() const;
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  SceneManager& Manager() const { return _manager; }

 private:
  friend class SceneManager;
  friend class SceneObject;

  SceneManager& _manager;
  std::string _name;
  bool _kept;
  unsigned long long _serial; // load order; the kept scene comes first
  bool _valid = true;
  bool _unloading = false;
  std::vector<std::unique_ptr<SceneObject>> _objects;
};

} // namespace engine
