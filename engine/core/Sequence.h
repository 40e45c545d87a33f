#pragma once
// Timed sequences: C++20 coroutines run by the main loop.
//
// Write a sequence as a function returning Sequence and start it with Sequences::Start (or
// Component::StartSequence, which makes the component its owner):
//
//   Sequence Blink(Label& label) {
//     co_await WaitSeconds{0.35};              // scaled seconds; <= 0 waits one frame
//     label.SetVisible(false);
//     co_await NextFrame{};                    // resumes in the next frame's timers phase
//     co_await EndOfFrame{};                   // resumes in this frame's end phase
//     co_await WaitUntil{[&] { return ready; }};  // checked at once, then once per frame
//     co_await scenes.LoadSceneAsync("Menu");  // an AsyncOperation: until it is done
//     co_await OtherSequence();                // runs another sequence as a step of this one
//   }
//
// Start runs the sequence at once up to its first wait. Wake-ups are ordered with delayed
// calls (see DelayedCalls.h). A Sequence object that is never started frees its frame.
//
// Sequences (MainLoop::GetSequences()):
//   Start(owner, sequence) -> id (0 when the sequence was empty)
//   Stop(id), StopAll(owner) -> how many, IsRunning(id), Count(owner)
// A stopped sequence's frame is destroyed at once, or, when it stops itself (directly or by
// destroying its owner), as soon as it reaches its next wait. An exception escaping a sequence
// is logged as an error and ends that sequence.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/TimerQueue.h"

namespace engine {

class MainLoop;
class Sequences;

namespace detail {
struct SequenceRecord;
}

class Sequence {
 public:
  // Its frames come from the small-block pool: a table starts thousands of short sequences.
  struct promise_type : PooledBlocks {
    // User-declared so the promise is not an aggregate: GCC would otherwise initialise it from
    // the coroutine's arguments.
    promise_type() {}

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> handle) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    detail::SequenceRecord* record = nullptr;
    std::coroutine_handle<> parent;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  Sequence(Sequence&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  bool Valid() const { return static_cast<bool>(_handle); }
  Handle Release() { return std::exchange(_handle, {}); }

  // Awaiting a sequence runs it inside the awaiting one; it ends with it.
  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() & noexcept { return Awaiter{_handle}; }
  Awaiter operator co_await() && noexcept { return Awaiter{_handle}; }

 private:
  explicit Sequence(Handle handle) : _handle(handle) {}
  Handle _handle;
};

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) const;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) const;
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) const;
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate || predicate(); }
  void await_suspend(Sequence::Handle handle) const;
  void await_resume() const noexcept {}
};

namespace detail {
struct SequenceRecord {
  Sequences* runner = nullptr;
  std::uint64_t id = 0;
  const void* owner = nullptr;
  Sequence::Handle root;
  std::coroutine_handle<> current;
  TimerQueue::Id timer = 0;
  const std::function<bool()>* predicate = nullptr;
  bool atEndOfFrame = false;
  bool running = false;
  bool stopRequested = false;
  bool failed = false;
};
} // namespace detail

class Sequences {
 public:
  using Owner = const void*;
  using Id = std::uint64_t;

  Sequences(MainLoop& loop, TimerQueue& timers);
  ~Sequences();
  Sequences(const Sequences&) = delete;
  Sequences& operator=(const Sequences&) = delete;

  Id Start(Owner owner, Sequence sequence);
  bool Stop(Id id);
  int StopAll(Owner owner);
  bool IsRunning(Id id) const { return _records.contains(id); }
  int Count(Owner owner) const;
  bool WaitingForEndOfFrame() const { return !_endOfFrame.empty(); }

  // Loop side: resumes the sequences waiting for the end of the frame.
  void RunEndOfFrame();

 private:
  friend struct WaitSeconds;
  friend struct NextFrame;
  friend struct EndOfFrame;
  friend struct WaitUntil;
  friend struct Sequence::promise_type;

  void WaitFor(detail::SequenceRecord& record, double seconds);
  void WaitPredicate(detail::SequenceRecord& record, const std::function<bool()>* predicate);
  void WaitEndOfFrame(detail::SequenceRecord& record);
  void Resume(Id id);
  void Finish(Id id);
  void CancelWait(detail::SequenceRecord& record);

  MainLoop& _loop;
  TimerQueue& _timers;
  // Records sit in the map's nodes: their addresses hold until they are erased.
  std::unordered_map<Id, detail::SequenceRecord> _records;
  // Ids ascending: starting order. An owner's entry stays while it lives (StopAll drops it), so
  // an owner starting one sequence after another reuses it.
  std::unordered_map<Owner, std::vector<Id>> _byOwner;
  std::vector<Id> _endOfFrame;
  Id _nextId = 1;
};

} // namespace engine
