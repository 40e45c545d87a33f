/*
 * Runs the life of scenes, objects and components: it fills scenes through registered builders,
 * gives components their hooks, and frees what was destroyed at the end of the frame. Sync
 * compares what a component's object and enabled flag now ask for with its _created and _live
 * flags and runs the hooks that are due; while a build batch is open, objects queue and are synced
 * when the outermost batch closes. The frame and fixed-step phases call components from lists
 * sorted by scene, object and component serials. Leaving a list only clears a bit or sets a flag,
 * and the pointer goes in a later sweep, so FlushDestroyed must sweep before it frees memory.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>

#include "engine/core/Assert.h"
#include "engine/core/Debug.h"
#include "engine/core/DelayedCalls.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
template <class F>
void PreOrder(SceneObject& root, F&& visit) {
  // The children are read after this call, so children the visit adds to root are walked too.
  visit(root);
  // Copy: a hook may reparent while we walk.
  const SceneObject::Children children = root.GetChildren();
  for (SceneObject* child : children) PreOrder(*child, visit);
}
// For walks that run no hooks: the tree cannot change under them.
template <class F>
void PreOrderNoHooks(SceneObject& root, F&& visit) {
  visit(root);
  for (SceneObject* child : root.GetChildren()) PreOrderNoHooks(*child, visit);
}
} // namespace

// The kept scene is held outside _scenes, so a replacing load, which collects from _scenes, does
// not remove it. The unnamed scene gives _active something to point to before the first load.
SceneManager::SceneManager(World& world)
    : _world(world), _kept(std::make_unique<Scene>(*this, "KeptAcrossScenes", true)) {
  _scenes.push_back(std::make_unique<Scene>(*this, ""));
  _active = _scenes.back().get();
  _world.GetLoop().AddListener(this);
}

// Shutdown runs the remaining hooks while the manager's members still exist, so those hooks can
// still call into it.
SceneManager::~SceneManager() {
  Shutdown();
  _world.GetLoop().RemoveListener(this);
}

// Registering a name again replaces its builder. Names are not taken out again here, which lets a
// queued load rely on the check made when it was requested.
void SceneManager::Register(std::string name, SceneBuilder builder) { _builders[std::move(name)] = std::move(builder); }

bool SceneManager::IsRegistered(std::string_view name) const { return _builders.contains(name); }

// ---- loading ----

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    Debug::LogError("Scene '" + std::string(name) + "' cannot be loaded: no scene of that name is registered");
    return nullptr;
  }
  return Build(std::string(name), mode);
}

// Expects a registered name: the builder lookup is not checked. With A and B loaded, replacing by
// C collects A and B first, appends C, then removes the two, so C ends up at index 0.
Scene* SceneManager::Build(const std::string& name, LoadSceneMode mode) {
  std::vector<Scene*> replaced;
  if (mode == LoadSceneMode::Replace) {
    for (auto& loaded : _scenes) replaced.push_back(loaded.get());
  }
  _scenes.push_back(std::make_unique<Scene>(*this, name));
  // The reference stays good while _scenes grows or shrinks, because each Scene is its own heap
  // allocation.
  Scene& scene = *_scenes.back();
  // The new scene is active before the old ones go, so there is always an active scene.
  if (mode == LoadSceneMode::Replace || !_active) _active = &scene;
  for (Scene* old : replaced) RemoveScene(*old);
  // The builder may be replaced while it runs (a builder registering scenes).
  SceneBuilder builder = _builders.find(name)->second;
  {
    // The inner scope closes the batch before the return, so the hooks of the built objects have
    // run when the caller gets the scene, unless an outer batch is still open.
    BuildBatch batch(*this);
    if (builder) builder(scene);
  }
  return &scene;
}

// Takes the scene out of the loaded list at once but keeps it in _dying, because its objects still
// refer to it until FlushDestroyed frees them. A second call for the same scene does nothing.
void SceneManager::RemoveScene(Scene& scene) {
  if (!scene._valid) return;
  // Cleared first: from here on Snapshot and the type finders skip the components of this scene.
  scene._valid = false;
  for (SceneObject* root : scene.RootObjects()) Destroy(*root);
  // A queued unload of this scene has nothing left to do. Without its target, ProcessRequests just
  // completes the operation instead of following a pointer to a scene that may be freed by then.
  for (Request& request : _requests) {
    if (request.target == &scene) request.target = nullptr;
  }
  auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](const auto& owned) { return owned.get() == &scene; });
  if (it != _scenes.end()) {
    _dying.push_back(std::move(*it));
    _scenes.erase(it);
  }
  // If the active scene goes, the earliest loaded one that is left takes over.
  if (_active == &scene) _active = _scenes.empty() ? nullptr : _scenes.front().get();
}

AsyncOperation SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    Debug::LogError("Scene '" + std::string(name) + "' cannot be loaded: no scene of that name is registered");
    return {};
  }
  AsyncOperation operation = AsyncOperation::Create();
  // The frame number holds the request back: one made in frame 10 is skipped by ProcessRequests
  // while the count is 10 and carried out in frame 11.
  _requests.push_back(Request{Request::Kind::Load, std::string(name), mode, _world.GetTime().frameCount, operation});
  return operation;
}

// With scenes A, A and B loaded, the first call for A takes the first A, the second call takes the
// second, and a third gets the operation of the first, since both are already being unloaded.
AsyncOperation SceneManager::UnloadSceneAsync(std::string_view name) {
  Scene* target = nullptr;
  Scene* joined = nullptr;
  for (auto& scene : _scenes) {
    if (scene->_name != name) continue;
    if (!scene->_unloading) {
      target = scene.get();
      break;
    }
    if (!joined) joined = scene.get();
  }
  if (!target && joined) {
    for (Request& request : _requests) {
      if (request.kind == Request::Kind::Unload && request.target == joined) return request.operation;
    }
  }
  if (!target) {
    Debug::LogWarning("Scene '" + std::string(name) + "' cannot be unloaded: it is not loaded");
    return {};
  }
  // Counts only scenes not already on their way out, so queued unloads cannot add up to removing
  // them all. With A and B loaded and A queued, the count is 1 and unloading B is refused.
  int remaining = 0;
  for (auto& scene : _scenes) remaining += scene->_unloading ? 0 : 1;
  if (remaining <= 1) {
    Debug::LogWarning("Scene '" + std::string(name) + "' cannot be unloaded: it is the last loaded scene");
    return {};
  }
  target->_unloading = true;
  AsyncOperation operation = AsyncOperation::Create();
  Request request{Request::Kind::Unload, std::string(name), LoadSceneMode::Additive, _world.GetTime().frameCount,
                  operation};
  // Kept as a pointer rather than looked up by name later, since several loaded scenes can share a
  // name. RemoveScene clears it if the scene goes earlier.
  request.target = target;
  _requests.push_back(std::move(request));
  return operation;
}

// Requests are queued in frame order, so the first one from the current frame ends the loop.
// Requests that builders or hooks add meanwhile carry the current frame and wait for a later one.
void SceneManager::ProcessRequests() {
  long long frame = _world.GetTime().frameCount;
  while (!_requests.empty() && _requests.front().frame < frame) {
    // Taken off the queue before it is carried out, because Build and RemoveScene can add to the
    // queue or walk it.
    Request request = std::move(_requests.front());
    _requests.pop_front();
    if (request.kind == Request::Kind::Load) {
      Build(request.name, request.mode);
    } else if (request.target) {
      RemoveScene(*request.target);
    }
    // Completed after the work is done, and also when an unload lost its target to a replacing
    // load.
    request.operation.Complete();
  }
}

// Names need not be unique, as an additive load can repeat one; the earliest loaded match wins.
Scene* SceneManager::GetSceneByName(std::string_view name) const {
  for (const auto& scene : _scenes) {
    if (scene->_valid && scene->_name == name) return scene.get();
  }
  return nullptr;
}

// Refuses the kept scene and removed scenes: _active has to be one of _scenes, where RemoveScene
// finds a successor for it.
bool SceneManager::SetActiveScene(Scene& scene) {
  if (!scene._valid || scene._kept) return false;
  _active = &scene;
  return true;
}

// ---- objects ----

SceneObject& SceneManager::CreateObject(std::string name, SceneObject* parent) {
  // A child of a destroyed parent would be freed with it at the end of the frame, so the new
  // object becomes a root in the active scene instead.
  if (parent && parent->IsDestroyed()) parent = nullptr;
  Scene& scene = parent ? parent->GetScene() : *_active;
  return scene.CreateObject(std::move(name), parent);
}

// Copies parents before children and records each original with its copy in map. The copied
// components are not remapped here: a reference may lead to an object that is copied later, so
// Instantiate does that once the tree is complete.
SceneObject& SceneManager::CopyTree(const SceneObject& source, Scene& scene, SceneObject* parent, CloneMap& map,
                                    std::vector<std::pair<const Component*, Component*>>& copies) {
  SceneObject& copy = scene.CreateObject(source.GetName(), parent);
  map.Add(&source, &copy);
  copy.SetTag(source.GetTag());
  // Set directly, without running hooks; Instantiate settles the hierarchy flags with
  // RefreshHierarchy afterwards.
  copy._activeSelf = source.IsActiveSelf();
  copy.GetTransform().CopyLocalFrom(source.GetTransform());
  for (const auto& component : source.GetAllComponents()) {
    if (component->IsDestroyed()) continue;
    std::unique_ptr<Component> clone = component->Clone();
    if (!clone) {
      // typeid applied to a reference to a polymorphic object gives its dynamic type, so the log
      // line names the concrete class.
      const Component& original = *component;
      Debug::LogError(std::string("A component of type ") + typeid(original).name() + " of '" + source.GetName() +
                      "' cannot be copied and was left out of the copy");
      continue;
    }
    Component& attached = copy.Attach(std::move(clone));
    map.Add(component.get(), &attached);
    copies.emplace_back(component.get(), &attached);
  }
  for (const SceneObject* child : source.GetChildren()) {
    if (!child->IsDestroyed()) CopyTree(*child, scene, &copy, map, copies);
  }
  return copy;
}

SceneObject& SceneManager::Instantiate(const SceneObject& source, SceneObject* parent) {
  if (parent && parent->IsDestroyed()) parent = nullptr;
  // Holds back the hooks until the function returns, so none of them sees a half-made copy or a
  // reference not yet remapped.
  BuildBatch batch(*this);
  Scene& scene = parent ? parent->GetScene() : *_active;
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> copies;
  SceneObject& copy = CopyTree(source, scene, parent, map, copies);
  // CopyTree copied local values, which meant something under source's parent. A source at local x
  // = 2 under an unrotated, unscaled parent at x = 10 gives a root copy at x = 12; with a parent
  // passed in, the copy keeps 2.
  if (!parent) {
    copy.GetTransform().SetLocalPosition(source.GetTransform().Position());
    copy.GetTransform().SetLocalRotation(source.GetTransform().Rotation());
    copy.GetTransform().SetLocalScale(source.GetTransform().LossyScale());
  }
  for (auto& [original, clone] : copies) clone->RemapReferences(map);
  // The batch is still open, so this only settles the active flags and queues the objects that
  // changed.
  RefreshHierarchy(copy);
  return copy;
}

// Moves the whole hierarchy even when given a child, because a parent and its children have to
// share a scene. A root already destroyed stays where it is.
void SceneManager::KeepAcrossScenes(SceneObject& object) {
  SceneObject& root = object.GetRoot();
  if (root.IsDestroyed()) return;
  MoveToScene(root, *_kept);
}

// Expects the root of a hierarchy that lies wholly in one scene: only objects found in the old
// scene's list are moved.
void SceneManager::MoveToScene(SceneObject& root, Scene& scene) {
  Scene& from = *root._scene;
  if (&from == &scene) return;
  std::unordered_set<SceneObject*> moving;
  PreOrderNoHooks(root, [&](SceneObject& object) { moving.insert(&object); });
  // Serials change below: entries waiting to leave a list must not break its order.
  PurgeDroppedEntries();
  // Keep creation order among the moved objects.
  std::vector<std::unique_ptr<SceneObject>> stay;
  for (auto& owned : from._objects) {
    if (moving.contains(owned.get())) {
      // The object's place in the phase order changes: relist its components under it.
      std::vector<std::pair<Component*, unsigned char>> listed;
      for (auto& component : owned->_components) {
        if (!component->_listed) continue;
        listed.emplace_back(component.get(), component->_listed);
        // This only clears the bits. The old entry leaves when InsertInHookList purges that list,
        // before any comparison there could meet the new serials.
        RemoveFromHookLists(*component);
      }
      owned->_scene = &scene;
      // New serials place the moved objects behind those already in the target scene while keeping
      // their own order: with the counter at 12, objects 5 and 9 become 13 and 14. The order by
      // serial then still matches the order of _objects.
      owned->_serial = ++_objectSerial;
      for (auto [component, lists] : listed) {
        // Bit n stands for list n: a value of 6 (2 + 4) puts the component back in kFrameHooks and
        // kFixedStepHooks.
        for (int list = 0; list < kHookListCount; ++list) {
          if (lists & (1u << list)) InsertInHookList(static_cast<HookList>(list), *component);
        }
      }
      scene._objects.push_back(std::move(owned));
    } else {
      stay.push_back(std::move(owned));
    }
  }
  from._objects = std::move(stay);
}

// ---- hooks ----

void SceneManager::EndBuild() {
  TRIX_ASSERT(_buildDepth > 0);
  // Only the outermost batch syncs. The depth must reach 0 before the walk, since Sync returns at
  // once while a batch is open.
  if (--_buildDepth > 0) return;
  // Hooks may build more objects, which join the list.
  for (std::size_t i = 0; i < _pendingSync.size(); ++i) {
    // Read by index because hooks can make the list grow. A hook that opens and closes its own
    // batch enters EndBuild again; that call syncs the list from its start and clears it, and this
    // loop then ends at the size check.
    SceneObject* object = _pendingSync[i];
    if (object && !object->IsDestroyed()) SyncObject(*object);
  }
  // The flags are cleared together with the list, so a set flag means the object is still in it
  // and QueueSync need not search.
  for (SceneObject* object : _pendingSync) {
    if (object) object->_pendingSync = false;
  }
  _pendingSync.clear();
}

void SceneManager::QueueSync(SceneObject& object) {
  if (object._pendingSync) return;
  object._pendingSync = true;
  _pendingSync.push_back(&object);
}

// An object freed while a batch is held must not be synced at its end.
void SceneManager::ForgetPendingSync(SceneObject& object) {
  // Overwritten with null rather than erased, so that the positions EndBuild is counting through
  // do not shift.
  std::replace(_pendingSync.begin(), _pendingSync.end(), &object, static_cast<SceneObject*>(nullptr));
}

// Inside a batch the object is queued, not the component: SyncObject later visits its components
// in order, so several additions need one entry.
void SceneManager::Attached(Component& component) {
  if (_buildDepth > 0) {
    QueueSync(component.GetObject());
    return;
  }
  Sync(component);
}

// Brings one component in line with its object's active state and its own enabled flag; with
// nothing changed it does nothing. OnCreate runs once, on first activation, even for a disabled
// component. OnStart is not run here but in OnFrame.
void SceneManager::Sync(Component& component) {
  if (component._destroyed || _buildDepth > 0) return;
  SceneObject& object = component.GetObject();
  if (object.IsDestroyed()) return;
  bool active = object.IsActiveInHierarchy();
  if (active && !component._created) {
    // Set before the hook, so a Sync triggered from inside OnCreate does not run it again. The
    // same holds for _live and the two hooks below.
    component._created = true;
    component.OnCreate();
    if (component._destroyed || object.IsDestroyed()) return;
  }
  // _enabled is read after OnCreate, so a component that disables itself there does not get
  // OnEnable.
  bool live = active && component._enabled;
  if (live && !component._live) {
    component._live = true;
    NoteLive(component, true);
    // Makes WantsNextFrame ask for another frame, in which OnStart can run.
    if (!component._started) _startPending = true;
    // Listed before OnEnable: if that hook disables the component again, the nested Sync finds the
    // entries to take out.
    AddToHookLists(component);
    component.OnEnable();
  } else if (!live && component._live) {
    component._live = false;
    NoteLive(component, false);
    RemoveFromHookLists(component);
    component.OnDisable();
  }
}

// When the object is inactive its components lose their sequences but keep their delayed calls;
// both end only when a component is destroyed, through StopTimed.
void SceneManager::SyncObject(SceneObject& object) {
  // Index walk: a hook may add components to this object.
  for (std::size_t i = 0; i < object._components.size(); ++i) {
    Component& component = *object._components[i];
    Sync(component);
    // A hook destroyed the object, so the remaining components get no more hooks here;
    // FlushDestroyed runs those still owed.
    if (object.IsDestroyed()) return;
    // Sequences end when their object leaves the active hierarchy.
    if (!object.IsActiveInHierarchy() && component._ownsTimed) _world.GetLoop().GetSequences().StopAll(&component);
  }
}

// Works in two passes, so that hooks see the finished active flags of the whole tree: the first
// sets flags and runs no hooks, the second syncs the objects whose flag changed.
void SceneManager::RefreshHierarchy(SceneObject& root) {
  // A buffer of its own: hooks below may refresh other hierarchies meanwhile.
  std::vector<SceneObject*> changed;
  if (!_spareObjectLists.empty()) {
    changed = std::move(_spareObjectLists.back());
    _spareObjectLists.pop_back();
  }
  PreOrderNoHooks(root, [&](SceneObject& object) {
    // Parents are visited first, so the parent's flag is already the new one. Switching off a root
    // turns an active child and then its active grandchild to false; a child that was already
    // inactive does not change and is not listed.
    bool active = object._activeSelf && (!object._parent || object._parent->_activeInHierarchy);
    if (active != object._activeInHierarchy) {
      object._activeInHierarchy = active;
      changed.push_back(&object);
    }
  });
  for (SceneObject* object : changed) {
    if (_buildDepth > 0) {
      QueueSync(*object);
    } else if (!object->IsDestroyed()) {
      SyncObject(*object);
    }
  }
  // Emptied but not freed, so the next refresh reuses its capacity. Nested refreshes each take a
  // list of their own from the spares.
  changed.clear();
  _spareObjectLists.push_back(std::move(changed));
}

void SceneManager::StopTimed(Component& component) {
  if (!component._ownsTimed) return;
  _world.GetLoop().GetSequences().StopAll(&component);
  _world.GetLoop().GetDelayedCalls().CancelAll(&component);
}

// Leaves _live as it is: that flag tells FlushDestroyed that OnDisable is still owed.
void SceneManager::MarkDestroyed(Component& component) {
  component._destroyed = true;
  component.GetObject().ForgetLookups();
  RemoveFromHookLists(component);
  StopTimed(component);
}

// Marks the whole hierarchy at once but queues only its top object; hooks and freeing follow in
// FlushDestroyed. If a child was destroyed earlier in the frame and its parent now follows, the
// child's own entry is dropped, so it is not freed a second time.
void SceneManager::Destroy(SceneObject& object) {
  if (object._destroyed) return;
  bool coversEarlier = false;
  PreOrder(object, [&](SceneObject& each) {
    coversEarlier = coversEarlier || each._destroyed;
    each._destroyed = true;
    for (auto& component : each._components) {
      coversEarlier = coversEarlier || component->_destroyed;
      MarkDestroyed(*component);
    }
  });
  // Earlier destroyed descendants are now covered by this root.
  if (coversEarlier) {
    std::erase_if(_destroyedObjects, [&](SceneObject* queued) { return queued->IsChildOf(object); });
    std::erase_if(_destroyedComponents, [&](Component* queued) { return queued->GetObject().IsChildOf(object); });
  }
  _destroyedObjects.push_back(&object);
}

void SceneManager::Destroy(Component& component) {
  if (component._destroyed) return;
  MarkDestroyed(component);
  _destroyedComponents.push_back(&component);
}

// Works in rounds: run the hooks owed to everything queued, sweep the lists, then free. What the
// hooks destroy in one round is queued for the next, until nothing is left.
void SceneManager::FlushDestroyed() {
  auto finish = [this](Component& component) {
    // The flags decide which hooks are owed: a component that is not live gets no OnDisable, and
    // one whose object was never active gets no OnDestroy.
    if (component._live) {
      component._live = false;
      NoteLive(component, false);
      RemoveFromHookLists(component);
      component.OnDisable();
    }
    if (component._created && !component._hooksDone) {
      component._hooksDone = true;
      component.OnDestroy();
    }
    // Whatever the hooks scheduled for it must not outlive it.
    StopTimed(component);
  };
  while (!_destroyedObjects.empty() || !_destroyedComponents.empty()) {
    // Moved into locals because hooks may queue more while these are walked. The clear calls give
    // the moved-from vectors a known, empty state.
    std::vector<SceneObject*> objects = std::move(_destroyedObjects);
    std::vector<Component*> components = std::move(_destroyedComponents);
    _destroyedObjects.clear();
    _destroyedComponents.clear();
    for (SceneObject* root : objects) {
      PreOrder(*root, [&](SceneObject& object) {
        // Walked by index, as a hook may add components to the object.
        for (std::size_t i = 0; i < object._components.size(); ++i) finish(*object._components[i]);
      });
    }
    for (Component* component : components) finish(*component);

    // Hooks may have destroyed more; those are handled in the next round. Free this round,
    // after the lists have let go of what they still point to.
    PurgeDroppedEntries();
    // Has to come before the freeing: the sweep reads _live through the stored pointers.
    SweepLiveKinds();
    for (Component* component : components) {
      // Its object may have been destroyed by a hook meanwhile: then it goes with it.
      SceneObject& object = component->GetObject();
      if (object.IsDestroyed()) continue;
      RemoveFromTypeIndex(*component);
      std::erase_if(object._components, [&](const auto& owned) { return owned.get() == component; });
      object.ForgetLookups();
    }
    for (SceneObject* root : objects) {
      if (std::find(_destroyedObjects.begin(), _destroyedObjects.end(), root) != _destroyedObjects.end()) continue;
      // The mark lets one pass over the scene free the whole hierarchy, with no search per object.
      // That pass covers only the root's scene.
      PreOrderNoHooks(*root, [&](SceneObject& object) { object._freeing = true; });
      // Descendants queued again by a hook are freed now with their root.
      std::erase_if(_destroyedObjects, [&](SceneObject* queued) { return queued->_freeing; });
      // The parent may live on, or be freed only in a later round, and must not keep a pointer to
      // a freed child.
      if (root->_parent) std::erase(root->_parent->_children, root);
      root->_parent = nullptr;
      Scene& scene = *root->_scene;
      std::erase_if(scene._objects, [&](const auto& owned) { return owned->_freeing; });
    }
  }
  // A removed scene can go once its last object is freed, as nothing of its own refers to it any
  // more.
  std::erase_if(_dying, [](const auto& scene) { return scene->_objects.empty(); });
}

// ---- live components by kind ----

SceneManager::LiveKind& SceneManager::AddLiveKind(const void* key, bool (*is)(Component&)) {
  TRIX_ASSERT(_liveKinds.size() < 7); // a bit each, kKindsNotAsked apart
  LiveKind& kind = _liveKinds.emplace_back(LiveKind{key, is, {}});
  _liveKindsOfBucket.clear(); // asked again, with the new kind
  for (const std::vector<Component*>& bucket : _typeBuckets) {
    // One exact type per bucket: the first member answers for all.
    if (bucket.empty() || !is(*bucket.front())) continue;
    for (Component* component : bucket) {
      if (component->_live) kind.live.push_back(component);
    }
  }
  // The reference points into a vector, so it holds only until another kind is added and the
  // vector grows.
  return kind;
}

void SceneManager::LiveKind::Sweep() {
  if (!stale) return;
  stale = false;
  std::erase_if(live, [](const Component* component) { return !component->_live; });
}

// Which kinds a component belongs to is worked out once per type bucket and remembered as bits: a
// type matching kinds 0 and 2 gets 1 + 4 = 5. Later components of that bucket need no casts.
void SceneManager::NoteLive(Component& component, bool live) {
  const unsigned bucket = component._typeBucket;
  if (_liveKinds.empty() || bucket == Component::kNotIndexed) return;
  if (_liveKindsOfBucket.size() <= bucket) _liveKindsOfBucket.resize(bucket + 1, kKindsNotAsked);
  unsigned char& kinds = _liveKindsOfBucket[bucket];
  if (kinds == kKindsNotAsked) {
    kinds = 0;
    for (std::size_t i = 0; i < _liveKinds.size(); ++i) {
      if (_liveKinds[i].is(component)) kinds = static_cast<unsigned char>(kinds | (1u << i));
    }
  }
  if (!kinds) return;
  for (std::size_t i = 0; i < _liveKinds.size(); ++i) {
    if (!(static_cast<unsigned>(kinds) & (1u << i))) continue;
    LiveKind& kind = _liveKinds[i];
    // Leaving is swept in one pass (a teardown takes hundreds at once); a return sweeps
    // first, so it is listed once.
    if (live) {
      kind.Sweep();
      kind.live.push_back(&component);
    } else {
      kind.stale = true;
    }
  }
}

void SceneManager::SweepLiveKinds() {
  for (LiveKind& kind : _liveKinds) kind.Sweep();
}

// ---- hook lists ----

bool SceneManager::Before(const Component& a, const Component& b) {
  // Orders by scene, then object, then component. The hook lists are searched with this order, so
  // a listed component's serials must not change unless it is taken out first, as MoveToScene
  // does.
  const SceneObject& x = *a._object;
  const SceneObject& y = *b._object;
  if (x._scene->_serial != y._scene->_serial) return x._scene->_serial < y._scene->_serial;
  if (x._serial != y._serial) return x._serial < y._serial;
  return a._serial < b._serial;
}

// typeid gives the final type only once construction has finished, so this must not be called from
// a component's constructor. The stored bucket and slot let removal find the entry without a
// search.
void SceneManager::AddToTypeIndex(Component& component) {
  auto [at, added] = _typeBucketOf.try_emplace(&typeid(component), static_cast<unsigned>(_typeBuckets.size()));
  if (added) _typeBuckets.emplace_back();
  std::vector<Component*>& bucket = _typeBuckets[at->second];
  component._typeBucket = at->second;
  component._typeSlot = static_cast<unsigned>(bucket.size());
  bucket.push_back(&component);
}

// The last entry fills the gap: removing a from a, b, c leaves c, b, with c now at slot 0. Buckets
// are therefore unordered and the finders sort their hits. An emptied bucket stays, because other
// tables use its index.
void SceneManager::RemoveFromTypeIndex(Component& component) {
  if (component._typeBucket == Component::kNotIndexed) return;
  std::vector<Component*>& bucket = _typeBuckets[component._typeBucket];
  TRIX_ASSERT(component._typeSlot < bucket.size() && bucket[component._typeSlot] == &component);
  Component* last = bucket.back();
  bucket[component._typeSlot] = last;
  last->_typeSlot = component._typeSlot;
  bucket.pop_back();
  component._typeBucket = Component::kNotIndexed;
}

void SceneManager::InsertInHookList(HookList list, Component& component) {
  const unsigned char bit = static_cast<unsigned char>(1u << list);
  if (component._listed & bit) return;
  // An entry waiting to leave may be this very component: sweep first, so it is listed once.
  PurgeDroppedEntries(list);
  component._listed |= bit;
  std::vector<Component*>& items = _hooks[list];
  // Mostly appended: new objects and components come last.
  if (items.empty() || Before(*items.back(), component)) {
    items.push_back(&component);
    return;
  }
  // The binary search needs a sorted list, and the purge above has removed entries whose serials
  // may no longer fit.
  auto at = std::lower_bound(items.begin(), items.end(), &component,
                             [](const Component* a, const Component* b) { return Before(*a, *b); });
  items.insert(at, &component);
}

void SceneManager::EraseFromHookList(HookList list, Component& component) {
  // A contract's teardown unlists hundreds of components: one sweep for all of them (before
  // the next insertion or before their memory goes), not one shift of the list each.
  DropFromHookListLater(list, component);
}

// The bit decides whether a component is listed; its pointer may stay in the vector until the
// purge. Whoever walks the vector directly must test the bit, as Snapshot does.
void SceneManager::DropFromHookListLater(HookList list, Component& component) {
  const unsigned char bit = static_cast<unsigned char>(1u << list);
  if (!(component._listed & bit)) return;
  component._listed &= static_cast<unsigned char>(~bit);
  _unlistedLater[list] = true;
}

// Reads _listed through each pointer, so it has to run while the dropped components still exist.
void SceneManager::PurgeDroppedEntries(HookList list) {
  if (!_unlistedLater[list]) return;
  _unlistedLater[list] = false;
  const unsigned char bit = static_cast<unsigned char>(1u << list);
  std::erase_if(_hooks[list], [bit](const Component* component) { return !(component->_listed & bit); });
}

void SceneManager::PurgeDroppedEntries() {
  for (int list = 0; list < kHookListCount; ++list) PurgeDroppedEntries(static_cast<HookList>(list));
}

// A component that has not started is only in kStarting, so it gets neither OnFrame nor
// OnFixedStep before its OnStart.
void SceneManager::AddToHookLists(Component& component) {
  if (!component._started) {
    InsertInHookList(kStarting, component);
    return;
  }
  // Listed unless the hook is already known to be the default one. The phase finds out by calling
  // it and drops the component if the bit is set afterwards.
  if (!(component._defaultHooks & Component::kDefaultFrame)) InsertInHookList(kFrameHooks, component);
  if (!(component._defaultHooks & Component::kDefaultFixedStep)) InsertInHookList(kFixedStepHooks, component);
}

void SceneManager::RemoveFromHookLists(Component& component) {
  if (!component._listed) return;
  for (int list = 0; list < kHookListCount; ++list) EraseFromHookList(static_cast<HookList>(list), component);
}

// Callers test _live and _destroyed again before each hook, since an earlier hook in the same walk
// may have changed them, and hand the buffer back through Recycle.
std::vector<Component*> SceneManager::Snapshot(HookList list) {
  std::vector<Component*> buffer;
  if (!_spareBuffers.empty()) {
    buffer = std::move(_spareBuffers.back());
    _spareBuffers.pop_back();
  }
  const unsigned char bit = static_cast<unsigned char>(1u << list);
  for (Component* component : _hooks[list]) {
    if (!(component->_listed & bit)) continue; // unlisted later
    // As the object walk would see it: an object deactivated inside a held build batch, or
    // one left in a scene that is gone, keeps its components listed until they are synced.
    const SceneObject& object = *component->_object;
    if (component->_live && !component->_destroyed && object._activeInHierarchy && object._scene->_valid) {
      buffer.push_back(component);
    }
  }
  return buffer;
}

void SceneManager::Recycle(std::vector<Component*>&& buffer) {
  buffer.clear();
  _spareBuffers.push_back(std::move(buffer));
}

// ---- finding and per-frame ----

std::vector<Scene*> SceneManager::SearchOrder() const {
  // Leaves out the scenes in _dying, whose objects are already destroyed.
  std::vector<Scene*> order{_kept.get()};
  for (const auto& scene : _scenes) order.push_back(scene.get());
  return order;
}

void SceneManager::ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive) const {
  for (Scene* scene : SearchOrder()) {
    // Copied: the visitor may create or move objects.
    for (SceneObject* object : scene->Objects()) {
      // Tested just before each visit, so an object destroyed or deactivated by an earlier visit
      // is skipped.
      if (object->IsDestroyed() || (!includeInactive && !object->IsActiveInHierarchy())) continue;
      visit(*object);
    }
  }
}

SceneObject* SceneManager::FindObject(std::string_view name, bool includeInactive) const {
  SceneObject* found = nullptr;
  VisitObjects(
      [&](SceneObject& object) {
        if (object.GetName() == name) found = &object;
        return found != nullptr;
      },
      includeInactive);
  return found;
}

SceneObject* SceneManager::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  VisitObjects(
      [&](SceneObject& object) {
        if (object.CompareTag(tag)) found = &object;
        return found != nullptr;
      },
      false);
  return found;
}

std::vector<SceneObject*> SceneManager::FindObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> found;
  VisitObjects(
      [&](SceneObject& object) {
        if (object.CompareTag(tag)) found.push_back(&object);
        // Returning false keeps the walk going, so all matches are collected.
        return false;
      },
      false);
  return found;
}

// Requests come first, so the objects of a scene loaded here can get OnStart and OnFrame in this
// same frame.
void SceneManager::OnFrame() {
  ProcessRequests();
  // Cleared after the requests, whose new components start just below, and before the starts: a
  // component that goes live during an OnStart sets it again and starts in the next frame.
  _startPending = false;
  if (!_hooks[kStarting].empty()) {
    std::vector<Component*> starting = Snapshot(kStarting);
    for (Component* component : starting) {
      if (component->_started || !component->_live || component->_destroyed) continue;
      component->_started = true;
      DropFromHookListLater(kStarting, *component);
      // Moved to the other lists before OnStart, so that a component disabling itself there is
      // taken out of them again. The frame snapshot below is taken later, so a component started
      // now also gets its first OnFrame now.
      AddToHookLists(*component);
      component->OnStart();
    }
    PurgeDroppedEntries(kStarting);
    Recycle(std::move(starting));
  }
  if (_hooks[kFrameHooks].empty()) return;
  std::vector<Component*> framed = Snapshot(kFrameHooks);
  for (Component* component : framed) {
    if (!component->_live || component->_destroyed) continue;
    component->OnFrame();
    // Tested after the call, which can set the bit; from then on the component costs nothing in
    // this phase.
    if (component->_defaultHooks & Component::kDefaultFrame) DropFromHookListLater(kFrameHooks, *component);
  }
  PurgeDroppedEntries(kFrameHooks);
  Recycle(std::move(framed));
}

void SceneManager::OnFixedStep() {
  if (_hooks[kFixedStepHooks].empty()) return;
  std::vector<Component*> stepped = Snapshot(kFixedStepHooks);
  for (Component* component : stepped) {
    if (!component->_live || component->_destroyed) continue;
    component->OnFixedStep();
    if (component->_defaultHooks & Component::kDefaultFixedStep) DropFromHookListLater(kFixedStepHooks, *component);
  }
  PurgeDroppedEntries(kFixedStepHooks);
  Recycle(std::move(stepped));
}

void SceneManager::OnEndOfFrame() { FlushDestroyed(); }

// The flag stops a hook from entering again. It is reset at the end, so the destructor can call
// this once more after an explicit Shutdown; the scenes themselves stay loaded, without the
// destroyed objects.
void SceneManager::Shutdown() {
  if (_shuttingDown) return;
  _shuttingDown = true;
  _requests.clear();
  for (Scene* scene : SearchOrder()) {
    for (SceneObject* root : scene->RootObjects()) Destroy(*root);
  }
  FlushDestroyed();
  _shuttingDown = false;
}

} // namespace engine
