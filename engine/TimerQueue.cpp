#include "engine/TimerQueue.h"

#include <algorithm>

namespace engine {

TimerQueue::Id TimerQueue::Add(double due, long long frame, std::function<void()> call) {
  Id id = _nextId++;
  _entries.emplace(id, Entry{due, frame, std::move(call)});
  _incoming.push_back(id);
  return id;
}

bool TimerQueue::Remove(Id id) {
  auto it = _entries.find(id);
  if (it == _entries.end()) return false;
  if (it->second.sorted) {
    _sorted.erase({it->second.due, id});
  } else {
    _incoming.erase(std::find(_incoming.begin(), _incoming.end(), id));
  }
  _entries.erase(it);
  return true;
}

void TimerQueue::RunDue(double time, long long frame) {
  // Entries of earlier frames join the sorted map; those of this frame keep waiting.
  std::vector<Id> stay;
  for (Id id : _incoming) {
    Entry& entry = _entries.at(id);
    if (entry.frame < frame) {
      entry.sorted = true;
      _sorted.emplace(std::make_pair(entry.due, id), id);
    } else {
      stay.push_back(id);
    }
  }
  _incoming = std::move(stay);

  // New entries land in _incoming, so the map only shrinks while we walk it.
  while (!_sorted.empty()) {
    auto first = _sorted.begin();
    if (first->first.first > time + kTolerance) break;
    Id id = first->second;
    _sorted.erase(first);
    auto node = _entries.extract(id);
    std::function<void()> call = std::move(node.mapped().call);
    call();
  }
}

double TimerQueue::NextDue() const {
  double next = _sorted.empty() ? std::numeric_limits<double>::infinity() : _sorted.begin()->first.first;
  for (Id id : _incoming) next = std::min(next, _entries.at(id).due);
  return next;
}

} // namespace engine
