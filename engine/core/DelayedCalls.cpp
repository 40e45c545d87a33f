/*
 * Schedule stores a record under a fresh id, lists that id under its owner, and Arm queues a timer
 * that leads to Fire. The timer carries only the id, so Fire looks the record up and does nothing
 * when it is gone. Records are removed through Forget, which keeps the queue, the owner's list and
 * the records in step.
 */
#include "engine/core/DelayedCalls.h"

#include <algorithm>

#include "engine/core/MainLoop.h"

namespace engine {

void DelayedCalls::Schedule(Owner owner, std::string name, double delaySeconds, std::function<void()> call,
                            double repeatSeconds) {
  CallId id = _nextId++;
  double due = _loop.GetTime().time + std::max(0.0, delaySeconds);
  _calls.emplace(id, Call{owner, std::move(name), due, std::max(0.0, repeatSeconds), std::move(call)});
  _byOwner[owner].push_back(id);
  Arm(id);
}

void DelayedCalls::Arm(CallId id) {
  Call& call = _calls.at(id);
  // Tagged with the current frame, so a repeat shorter than a frame still runs at most once per
  // frame.
  call.timer = _timers.Add(call.due, _loop.GetTime().frameCount, [this, id] { Fire(id); });
}

void DelayedCalls::Fire(CallId id) {
  auto it = _calls.find(id);
  if (it == _calls.end()) return;
  // The queue has already dropped this entry; 0, which no timer id uses, tells Forget there is
  // nothing to remove.
  it->second.timer = 0;
  if (it->second.repeat <= 0.0) {
    // A one-shot call is over once it starts: it is no longer scheduled while it runs.
    std::function<void()> call = std::move(it->second.call);
    Forget(id);
    call();
    return;
  }
  // Copy: the call may cancel itself, which erases the record.
  std::function<void()> call = it->second.call;
  call();
  it = _calls.find(id);
  if (it == _calls.end()) return;
  // Counts from the last due time, not from now, so late frames add no drift: due at 10 with
  // repeat 2 and run at 10.3, it is next due at 12.
  it->second.due += it->second.repeat;
  Arm(id);
}

void DelayedCalls::Forget(CallId id) {
  auto it = _calls.find(id);
  if (it == _calls.end()) return;
  if (it->second.timer != 0) _timers.Remove(it->second.timer);
  auto owned = _byOwner.find(it->second.owner);
  if (owned != _byOwner.end()) {
    std::vector<CallId>& ids = owned->second;
    if (auto at = std::find(ids.begin(), ids.end(), id); at != ids.end()) ids.erase(at);
  }
  _calls.erase(it);
}

int DelayedCalls::Cancel(Owner owner, std::string_view name) {
  auto owned = _byOwner.find(owner);
  if (owned == _byOwner.end()) return 0;
  // Collected first, because Forget erases from the very list being walked.
  std::vector<CallId> matching;
  for (CallId id : owned->second) {
    if (_calls.at(id).name == name) matching.push_back(id);
  }
  for (CallId id : matching) Forget(id);
  return static_cast<int>(matching.size());
}

int DelayedCalls::CancelAll(Owner owner) {
  auto owned = _byOwner.find(owner);
  if (owned == _byOwner.end()) return 0;
  // With the owner's entry gone, Forget skips searching the list for each id.
  std::vector<CallId> ids = std::move(owned->second);
  _byOwner.erase(owned);
  for (CallId id : ids) Forget(id);
  return static_cast<int>(ids.size());
}

bool DelayedCalls::IsScheduled(Owner owner, std::string_view name) const {
  auto owned = _byOwner.find(owner);
  if (owned == _byOwner.end()) return false;
  return std::any_of(owned->second.begin(), owned->second.end(), [&](CallId id) { return _calls.at(id).name == name; });
}

int DelayedCalls::Count(Owner owner) const {
  auto owned = _byOwner.find(owner);
  return owned == _byOwner.end() ? 0 : static_cast<int>(owned->second.size());
}

} // namespace engine
