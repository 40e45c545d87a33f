#pragma once
// A background operation of the platform (scene loads and unloads): done on a later frame.
//
//   IsDone()          true once finished (an invalid operation is always done)
//   IsValid()         false for a request that was refused (e.g. an unknown scene)
//   OnCompleted(cb)   runs cb when it finishes (at once when it already has); callbacks run in
//                     the order they were given
//   co_await op       inside a sequence: waits until IsDone() (checked once per frame)

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Sequence.h"

namespace engine {

class AsyncOperation {
 public:
  AsyncOperation() = default;

  bool IsValid() const { return static_cast<bool>(_state); }
  bool IsDone() const { return !_state || _state->done; }
  void OnCompleted(std::function<void()> callback) const;

  WaitUntil operator co_await() const {
    return WaitUntil{[state = _state] { return !state || state->done; }};
  }

  // The side that does the work.
  static AsyncOperation Create();
  void Complete() const;

 private:
  struct State {
    bool done = false;
    std::vector<std::function<void()>> callbacks;
  };
  std::shared_ptr<State> _state;
};

} // namespace engine
