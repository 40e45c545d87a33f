#pragma once
// Named delayed calls on the main loop (MainLoop::GetDelayedCalls(); a component reaches them
// through Component::Invoke / CancelInvoke, which pass the component as owner).
//
//   Schedule(owner, name, delay, call, repeat = 0)
//       runs call once delay seconds (scaled) from now, in the loop's timers phase; with
//       repeat > 0 again every repeat seconds after that, until cancelled. A delay <= 0 runs in
//       the next frame. Calls due in the same frame run by due time, then by scheduling order,
//       interleaved with sequence wake-ups.
//   Cancel(owner, name)   cancels every pending call of that name of that owner; returns how many
//   CancelAll(owner)      cancels every pending call of the owner ("cancel everything of the table")
//   IsScheduled(owner, name), Count(owner)
//
// A call may schedule or cancel anything, including itself (a repeating call that cancels
// itself does not run again). The owner is only a key: it is never dereferenced.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/TimerQueue.h"

namespace engine {

class MainLoop;

class DelayedCalls {
 public:
  using Owner = const void*;

  DelayedCalls(MainLoop& loop, TimerQueue& timers) : _loop(loop), _timers(timers) {}
  DelayedCalls(const DelayedCalls&) = delete;
  DelayedCalls& operator=(const DelayedCalls&) = delete;

  void Schedule(Owner owner, std::string name, double delaySeconds, std::function<void()> call,
                double repeatSeconds = 0.0);
  int Cancel(Owner owner, std::string_view name);
  int CancelAll(Owner owner);
  bool IsScheduled(Owner owner, std::string_view name) const;
  int Count(Owner owner) const;

 private:
  using CallId = std::uint64_t;
  struct Call {
    Owner owner;
    std::string name;
    double due;
    double repeat;
    std::function<void()> call;
    TimerQueue::Id timer = 0;
  };
  void Arm(CallId id);
  void Fire(CallId id);
  void Forget(CallId id);

  MainLoop& _loop;
  TimerQueue& _timers;
  // Nodes from the small-block pool: every turn of a table schedules and fires a few.
  std::map<CallId, Call, std::less<CallId>, PoolAllocator<std::pair<const CallId, Call>>> _calls;
  // Ids ascending (they only grow). An owner's entry stays while it lives (CancelAll drops it),
  // so an owner scheduling one call after another reuses it.
  std::unordered_map<Owner, std::vector<CallId>> _byOwner;
  CallId _nextId = 1;
};

} // namespace engine
