#include "engine/core/TimerQueue.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {
// Heap order: std::push_heap keeps the largest on top, so "larger" is the later entry.
struct Later {
  template <class Q>
  bool operator()(const Q& a, const Q& b) const {
    return a.due > b.due || (a.due == b.due && a.id > b.id);
  }
};
} // namespace

TimerQueue::Slot* TimerQueue::Find(Id id) {
  const Id index = id & kSlotMask;
  if (id == 0 || index >= _slots.size() || _slots[index].id != id) return nullptr;
  return &_slots[index];
}

TimerQueue::Id TimerQueue::Add(double due, long long frame, std::function<void()> call) {
  std::uint32_t index;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    if (_slots.size() > kSlotMask) throw std::length_error("too many timers pending at once");
    index = static_cast<std::uint32_t>(_slots.size());
    _slots.emplace_back();
  }
  const Id id = (++_count << kSlotBits) | index;
  Slot& slot = _slots[index];
  slot.id = id;
  slot.due = due;
  slot.frame = frame;
  slot.incoming = true;
  slot.call = std::move(call);
  _incoming.push_back(id);
  ++_size;
  return id;
}

void TimerQueue::Free(Slot& slot) {
  const auto index = static_cast<std::uint32_t>(slot.id & kSlotMask);
  slot.id = 0;
  slot.call = nullptr;
  _free.push_back(index);
  --_size;
}

void TimerQueue::Push(Queued queued) {
  _heap.push_back(queued);
  std::push_heap(_heap.begin(), _heap.end(), Later{});
}

void TimerQueue::Pop() {
  std::pop_heap(_heap.begin(), _heap.end(), Later{});
  _heap.pop_back();
}

void TimerQueue::DropRemovedTop() {
  while (!_heap.empty() && !Find(_heap.front().id)) {
    Pop();
    --_removedInHeap;
  }
}

bool TimerQueue::Remove(Id id) {
  Slot* slot = Find(id);
  if (!slot) return false;
  if (slot->incoming) {
    _incoming.erase(std::find(_incoming.begin(), _incoming.end(), id));
    Free(*slot);
    return true;
  }
  Free(*slot);
  ++_removedInHeap;
  DropRemovedTop();
  // Many cancelled far-off entries (timeouts re-armed over and over) would pile up otherwise.
  if (_removedInHeap > 32 && _removedInHeap * 2 > _heap.size()) {
    std::erase_if(_heap, [this](const Queued& queued) { return !Find(queued.id); });
    std::make_heap(_heap.begin(), _heap.end(), Later{});
    _removedInHeap = 0;
  }
  return true;
}

void TimerQueue::RunDue(double time, long long frame) {
  // Entries of earlier frames join the heap; those of this frame keep waiting.
  std::size_t kept = 0;
  for (Id id : _incoming) {
    Slot& slot = _slots[id & kSlotMask];
    if (slot.frame < frame) {
      slot.incoming = false;
      Push({slot.due, id});
    } else {
      _incoming[kept++] = id;
    }
  }
  _incoming.resize(kept);

  // New entries land in _incoming, so the heap only shrinks while we run it.
  while (!_heap.empty()) {
    const Queued first = _heap.front();
    Slot* slot = Find(first.id);
    if (!slot) {
      Pop();
      --_removedInHeap;
      continue;
    }
    if (first.due > time + kTolerance) break;
    Pop();
    std::function<void()> call = std::move(slot->call);
    Free(*slot);
    call();
  }
}

double TimerQueue::NextDue() const {
  double next = _heap.empty() ? std::numeric_limits<double>::infinity() : _heap.front().due;
  for (Id id : _incoming) next = std::min(next, _slots[id & kSlotMask].due);
  return next;
}

void TimerQueue::Scan(std::size_t index, double after, double& best) const {
  if (index >= _heap.size()) return;
  const Queued& queued = _heap[index];
  // Below a node everything is due no sooner.
  if (queued.due >= best) return;
  if (queued.due > after && _slots[queued.id & kSlotMask].id == queued.id) {
    best = queued.due;
    return;
  }
  Scan(2 * index + 1, after, best);
  Scan(2 * index + 2, after, best);
}

double TimerQueue::NextDueAfter(double time) const {
  const double after = time + kTolerance;
  double next = std::numeric_limits<double>::infinity();
  // Only entries due by now are passed over, and those are few: the next frame's work.
  Scan(0, after, next);
  for (Id id : _incoming) {
    const double due = _slots[id & kSlotMask].due;
    if (due > after) next = std::min(next, due);
  }
  return next;
}

} // namespace engine
