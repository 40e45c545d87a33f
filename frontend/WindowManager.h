#pragma once
// Windows: small scenes loaded on top of the current screen and removed again by name.
//
//   WindowManager::Instance(world)    the one manager of the world, made on first use on a kept
//                                     object "WindowManager"
//   OpenWindow(name, onLoaded)        loads the scene additively in the background, then calls
//                                     onLoaded; returns at once
//   LoadScene(name, onLoaded)         the sequence behind OpenWindow (awaitable)
//   CloseWindow(name)                 queues the close; nothing else happens in the call
// Every frame the queue is walked in order: each name whose scene is loaded and valid starts
// its unload and leaves the queue (first occurrence); the others wait for a later frame, so a
// close asked before its window exists closes it once it is there.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Sequence.h"
#include "engine/scene/Component.h"

namespace engine {
class World;
}

namespace Corvane {

class WindowManager final : public engine::Component {
 public:
  using Callback = std::function<void()>;

  static WindowManager& Instance(engine::World& world);

  void OpenWindow(std::string name, Callback onLoaded);
  engine::Sequence LoadScene(std::string name, Callback onLoaded);
  void CloseWindow(std::string name) { pendingUnloads.push_back(std::move(name)); }
  engine::Sequence UnloadScene(std::string name);

  const std::vector<std::string>& PendingUnloads() const { return pendingUnloads; }

 protected:
  void OnFrame() override;
  void OnDestroy() override;

 private:
  std::vector<std::string> pendingUnloads;
};

} // namespace Corvane
