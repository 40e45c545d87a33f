/*
 * Copies of an operation share one state, so Complete on one copy finishes them all, and a second
 * Complete does nothing.
 */
#include "engine/core/AsyncOperation.h"

namespace engine {

AsyncOperation AsyncOperation::Create() {
  AsyncOperation operation;
  operation._state = std::make_shared<State>();
  return operation;
}

void AsyncOperation::OnCompleted(std::function<void()> callback) const {
  if (!callback) return;
  if (IsDone()) {
    callback();
  } else {
    _state->callbacks.push_back(std::move(callback));
  }
}

void AsyncOperation::Complete() const {
  if (!_state || _state->done) return;
  _state->done = true;
  // The list is moved out and done is already set, so a callback that registers another runs it at
  // once without disturbing this loop.
  auto callbacks = std::move(_state->callbacks);
  _state->callbacks.clear();
  for (auto& callback : callbacks) callback();
}

} // namespace engine
