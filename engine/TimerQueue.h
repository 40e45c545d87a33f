#pragma once
// The one queue behind delayed calls and sequence waits, so that both run in a single order:
// by due time (scaled seconds), then by order of scheduling.
//
//   Add(due, call)    schedules call; returns its id (ids grow with every Add)
//   Remove(id)        unschedules; false when it already ran or was removed
//   RunDue(time, frame)  runs, in order, every entry due at time that was added before frame
//                     began (an entry added during frame F runs in frame F + 1 at the earliest,
//                     so a zero wait always lasts until the next frame)
//   NextDue()         earliest due time, +inf when empty
//
// Entries of the current frame wait in a short list and join the sorted map at the next
// RunDue, so the earliest due time is always at hand (a jump to it is cheap).

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>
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
  bool Empty() const { return _entries.empty(); }
  std::size_t Size() const { return _entries.size(); }

 private:
  struct Entry {
    double due;
    long long frame;
    std::function<void()> call;
    bool sorted = false;
  };
  std::unordered_map<Id, Entry> _entries;
  std::map<std::pair<double, Id>, Id> _sorted;
  std::vector<Id> _incoming;
  Id _nextId = 1;
};

} // namespace engine
