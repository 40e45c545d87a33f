#pragma once
// Scenes and their objects (World::GetScenes(), or GetScenes() from a component or object).
//
// Registry and loading:
//   Register(name, builder)       builder(Scene&) fills a fresh scene with objects in code
//   LoadScene(name, mode)         now. Replace: every object of every loaded scene is destroyed
//                                 (except those kept across scenes), those scenes stop being
//                                 valid, the new scene is built and becomes the active scene.
//                                 Additive: the new scene is built beside the others.
//                                 Returns the scene, or null (error line) for an unknown name.
//   LoadSceneAsync(name, mode)    the same, done at the start of the frame phase of a later frame
//                                 (before that frame's OnStart hooks); returns an AsyncOperation
//                                 to await. Requests complete in the order they were made.
//   UnloadSceneAsync(name)        unloads, on a later frame, the first valid scene of that name
//                                 not already being unloaded (when every one is, joins that
//                                 unload). The scene stays valid until then. An unknown name, or
//                                 the last loaded scene, is refused: warning line, invalid operation.
//   GetSceneByName(name)          the first valid loaded scene of that name, or null
//   GetActiveScene(), SetActiveScene(scene)   new objects go to the active scene
//   GetSceneCount(), GetSceneAt(i)   the loaded scenes in load order (not the kept scene)
//   GetKeptScene()                   holds the objects kept across scene changes
// The world starts with one empty active scene named "".
//
// Objects:
//   CreateObject(name, parent = null)    a new active object (in the parent's or the active scene)
//   Instantiate(source, parent = null)   a copy of source and its children (name, tag, active
//       flags, transform, components that can be copied; see Component.h). Without a parent the
//       copy is a root at source's world position, rotation and scale; with one, it keeps
//       source's local values under that parent. Hooks run after the whole copy is made.
//   Destroy(object), Destroy(component)  safe from anywhere (hooks, delayed calls, sequences):
//       the object and its children get no more hooks at once, their sequences stop and their
//       delayed calls are cancelled; OnDisable/OnDestroy run and memory is freed at the end of
//       the frame (depth first, parents before children).
//   KeepAcrossScenes(object)   moves the object's root hierarchy to the kept scene
//   BeginBuild()               a scoped batch: hooks of objects made inside run when it ends
//
// Finding (kept scene first, then loaded scenes in load order, objects in creation order;
// destroyed objects never; inactive ones only when asked):
//   FindObject(name), FindWithTag(tag), FindObjectsWithTag(tag),
//   FindObjectOfType<T>(includeInactive = false), FindObjectsOfType<T>(includeInactive = false)

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/MainLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace engine {

class World;

enum class LoadSceneMode { Replace, Additive };
using SceneBuilder = std::function<void(Scene&)>;

class SceneManager final : public LoopListener {
 public:
  explicit SceneManager(World& world);
  ~SceneManager() override;
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  World& GetWorld() const { return _world; }

  void Register(std::string name, SceneBuilder builder);
  bool IsRegistered(std::string_view name) const;

  Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Replace);
  AsyncOperation LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Replace);
  AsyncOperation UnloadSceneAsync(std::string_view name);

  Scene* GetSceneByName(std::string_view name) const;
  Scene& GetActiveScene() const { return *_active; }
  bool SetActiveScene(Scene& scene);
  int GetSceneCount() const { return static_cast<int>(_scenes.size()); }
  Scene& GetSceneAt(int index) const { return *_scenes.at(static_cast<std::size_t>(index)); }
  Scene& GetKeptScene() { return *_kept; }

  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  SceneObject& Instantiate(const SceneObject& source, SceneObject* parent = nullptr);
  void Destroy(SceneObject& object);
  void Destroy(Component& component);
  void KeepAcrossScenes(SceneObject& object);

  class BuildBatch {
   public:
    explicit BuildBatch(SceneManager& manager) : _manager(&manager) { ++_manager->_buildDepth; }
    BuildBatch(BuildBatch&& other) noexcept : _manager(std::exchange(other._manager, nullptr)) {}
    BuildBatch(const BuildBatch&) = delete;
    BuildBatch& operator=(const BuildBatch&) = delete;
    BuildBatch& operator=(BuildBatch&&) = delete;
    ~BuildBatch() {
      if (_manager) _manager->EndBuild();
    }

   private:
    SceneManager* _manager;
  };
  BuildBatch BeginBuild() { return BuildBatch(*this); }

  SceneObject* FindObject(std::string_view name, bool includeInactive = false) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // The components that cast to T and are live (enabled, on an active object; destroyed ones
  // until their memory goes), in no particular order. Kept up to date from the first call,
  // so a frequent question skips the finders' walk and sort.
  template <class T>
  const std::vector<Component*>& LiveOfType();
  // Visits every live object (see the finding order above).
  void ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive = false) const;

  // Loop phases.
  void OnFrame() override;
  void OnFixedStep() override;
  void OnEndOfFrame() override;
  bool WantsNextFrame() const override { return _startPending || !_requests.empty(); }

  // Destroys every object now, running their hooks (the world's end).
  void Shutdown();

 private:
  friend class Scene;
  friend class SceneObject;
  friend class Component;

  // Live components by the phase that calls them, each list in phase order (see Component.h):
  // not yet started; started, with a non-default OnFrame; started, with a non-default OnFixedStep.
  enum HookList { kStarting, kFrameHooks, kFixedStepHooks, kHookListCount };

  struct Request {
    enum class Kind { Load, Unload } kind;
    std::string name;
    LoadSceneMode mode;
    long long frame;
    AsyncOperation operation;
    Scene* target = nullptr; // unloads
  };

  Scene* Build(const std::string& name, LoadSceneMode mode);
  void RemoveScene(Scene& scene);
  void ProcessRequests();
  void EndBuild();
  void QueueSync(SceneObject& object);
  void ForgetPendingSync(SceneObject& object);
  void Attached(Component& component);
  void RefreshHierarchy(SceneObject& root);
  void Sync(Component& component);
  void SyncObject(SceneObject& object);
  // No more hooks, sequences or delayed calls; memory is freed at the end of the frame.
  void MarkDestroyed(Component& component);
  // Stops its sequences and cancels its delayed calls.
  void StopTimed(Component& component);
  void MoveToScene(SceneObject& root, Scene& scene);
  SceneObject& CopyTree(const SceneObject& source, Scene& scene, SceneObject* parent, CloneMap& map,
                        std::vector<std::pair<const Component*, Component*>>& copies);
  void FlushDestroyed();
  std::vector<Scene*> SearchOrder() const;
  template <class F>
  void VisitObjects(F&& visit, bool includeInactive) const;

  static bool Before(const Component& a, const Component& b);
  void AddToTypeIndex(Component& component);
  void RemoveFromTypeIndex(Component& component);
  // Indexed components that dynamic_cast to T and the finding order would visit, in that order.
  template <class T>
  std::vector<Component*> IndexedOfType(bool includeInactive) const;
  struct LiveKind {
    const void* key;
    bool (*is)(Component&);
    std::vector<Component*> live;
    bool stale = false; // entries no longer live wait for Sweep
    void Sweep();
  };
  LiveKind& AddLiveKind(const void* key, bool (*is)(Component&));
  void NoteLive(Component& component, bool live);
  // Before memory goes: no list may point to a freed component.
  void SweepLiveKinds();
  void AddToHookLists(Component& component);
  void RemoveFromHookLists(Component& component);
  void InsertInHookList(HookList list, Component& component);
  void EraseFromHookList(HookList list, Component& component);
  // For a phase walking the list: the entry goes at once from the phase's view and leaves the
  // list in one pass at PurgeDroppedEntries, not one erase per component.
  void DropFromHookListLater(HookList list, Component& component);
  void PurgeDroppedEntries(HookList list);
  void PurgeDroppedEntries();
  // The components of a list that may run now, copied so hooks can change the list.
  std::vector<Component*> Snapshot(HookList list);
  void Recycle(std::vector<Component*>&& buffer);

  World& _world;
  std::map<std::string, SceneBuilder, std::less<>> _builders;
  // Every attached component whose memory is not yet freed, grouped by its exact type, so the
  // type finders skip the object walk. Declared before the scenes: freeing objects updates it.
  // Keyed by address: a type seen under two addresses just gets two buckets, which is still right.
  std::unordered_map<const std::type_info*, unsigned> _typeBucketOf;
  std::vector<std::vector<Component*>> _typeBuckets;
  // Per bucket, which asked-for types its exact type is (or is not): a finder casts once.
  mutable std::vector<std::vector<std::pair<const void*, bool>>> _bucketIs;
  template <class T>
  static constexpr char kBucketKey = 0;
  template <class T>
  bool BucketIs(std::size_t index) const;
  std::vector<LiveKind> _liveKinds;
  // Per type bucket, the kinds its type is (bit i: _liveKinds[i]).
  static constexpr unsigned char kKindsNotAsked = 0xFF;
  std::vector<unsigned char> _liveKindsOfBucket;
  std::unique_ptr<Scene> _kept;
  std::vector<std::unique_ptr<Scene>> _scenes;
  std::vector<std::unique_ptr<Scene>> _dying;
  Scene* _active = nullptr;
  std::deque<Request> _requests;
  int _buildDepth = 0;
  std::vector<SceneObject*> _pendingSync;
  std::vector<SceneObject*> _destroyedObjects;
  std::vector<Component*> _destroyedComponents;
  bool _shuttingDown = false;
  bool _startPending = false;
  std::array<std::vector<Component*>, kHookListCount> _hooks;
  std::array<bool, kHookListCount> _unlistedLater{};
  std::vector<std::vector<Component*>> _spareBuffers;
  std::vector<std::vector<SceneObject*>> _spareObjectLists;
  unsigned long long _sceneSerial = 0;
  unsigned long long _objectSerial = 0;
  unsigned long long _componentSerial = 0;
};

// Stops early when visit returns true.
template <class F>
void SceneManager::VisitObjects(F&& visit, bool includeInactive) const {
  auto walk = [&](const Scene& scene) {
    for (const auto& object : scene._objects) {
      if (object->IsDestroyed() || (!includeInactive && !object->IsActiveInHierarchy())) continue;
      if (visit(*object)) return true;
    }
    return false;
  };
  if (walk(*_kept)) return;
  for (const auto& scene : _scenes) {
    if (walk(*scene)) return;
  }
}

template <class T>
std::vector<Component*> SceneManager::IndexedOfType(bool includeInactive) const {
  std::vector<Component*> hits;
  for (std::size_t index = 0; index < _typeBuckets.size(); ++index) {
    const std::vector<Component*>& bucket = _typeBuckets[index];
    if (bucket.empty() || !BucketIs<T>(index)) continue;
    for (Component* component : bucket) {
      const SceneObject& object = *component->_object;
      if (component->_destroyed || object._destroyed || !object._scene->_valid) continue;
      if (!includeInactive && !object._activeInHierarchy) continue;
      hits.push_back(component);
    }
  }
  std::sort(hits.begin(), hits.end(), [](const Component* a, const Component* b) { return Before(*a, *b); });
  return hits;
}

template <class T>
bool SceneManager::BucketIs(std::size_t index) const {
  if (_bucketIs.size() < _typeBuckets.size()) _bucketIs.resize(_typeBuckets.size());
  auto& answers = _bucketIs[index];
  const void* key = &kBucketKey<T>;
  for (const auto& [asked, is] : answers)
    if (asked == key) return is;
  // One exact type per bucket: the first member answers for all (the bucket is not empty).
  const bool is = dynamic_cast<T*>(_typeBuckets[index].front()) != nullptr;
  answers.emplace_back(key, is);
  return is;
}

template <class T>
const std::vector<Component*>& SceneManager::LiveOfType() {
  const void* key = &kBucketKey<T>;
  for (LiveKind& kind : _liveKinds) {
    if (kind.key != key) continue;
    kind.Sweep();
    return kind.live;
  }
  return AddLiveKind(key, [](Component& component) { return dynamic_cast<T*>(&component) != nullptr; }).live;
}

template <class T>
T* SceneManager::FindObjectOfType(bool includeInactive) const {
  std::vector<Component*> hits = IndexedOfType<T>(includeInactive);
  return hits.empty() ? nullptr : dynamic_cast<T*>(hits.front());
}

template <class T>
std::vector<T*> SceneManager::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> found;
  for (Component* component : IndexedOfType<T>(includeInactive)) found.push_back(dynamic_cast<T*>(component));
  return found;
}

} // namespace engine
