#pragma once
// The one queue behind delayed calls and sequence waits, so that both run in a single order:
// by due time (scaled seconds), then by order of scheduling.
//
//   Add(due, call)    schedules call; returns its id (ids grow with every Add, never 0)
//   Remove(id)        unschedules; false when it already ran or was removed
//   RunDue(time, frame)  runs, in order, every entry due at time that was added before frame
//                     began (an entry added during frame F runs in frame F + 1 at the earliest,
//                     so a zero wait always lasts until the next frame)
//   NextDue()         earliest due time, +inf when empty
//   NextDueAfter(time)  earliest due time later than time (beyond rounding), +inf when none
//
// Entries of the current frame wait in a short list and join a heap at the next RunDue, so the
// earliest due time is always at hand (a jump to it is cheap). Scheduling allocates nothing
// once the queue has grown to its working size.

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace engine {

class TimerQueue {
 public:
  using Id = std::uint64_t;
  // Differences below this are rounding of the clock sums, not a later time.
  static constexpr double kTolerance = 1e-9;

  Id Add(double due, long long frame, std::function<void()> call);
  bool Remove(Id id);
  void RunDue(double time, long long frame);
  double NextDue() const;
  double NextDueAfter(double time) const;
  bool Empty() const { return _size == 0; }
  std::size_t Size() const { return _size; }

 private:
  // An id is a running count above the index of its slot, so finding an entry needs no map.
  static constexpr int kSlotBits = 24;
  static constexpr Id kSlotMask = (Id{1} << kSlotBits) - 1;

  struct Slot {
    Id id = 0; // 0: free
    double due = 0.0;
    long long frame = 0;
    bool incoming = false;
    std::function<void()> call;
  };
  struct Queued {
    double due;
    Id id;
  };

  Slot* Find(Id id);
  void Free(Slot& slot);
  void Push(Queued queued);
  void Pop();
  // Keeps the heap's top a live entry, so NextDue can read it.
  void DropRemovedTop();
  void Scan(std::size_t index, double after, double& best) const;

  std::vector<Slot> _slots;
  std::vector<std::uint32_t> _free;
  // Min-heap by (due, id). Removed entries stay until they reach the top or are swept.
  std::vector<Queued> _heap;
  std::size_t _removedInHeap = 0;
  std::vector<Id> _incoming;
  std::size_t _size = 0;
  Id _count = 0;
};

} // namespace engine
