#pragma once
// Completion<T>: a result that arrives later, on the main loop: resolved once with a
// value or rejected once with a description. Whatever comes after the first outcome is
// ignored, so a late connection event can never answer a request twice. The handlers
// given to Then run when the outcome arrives (or at once, if it is already there).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Corvane {

template <class T>
class Completion {
 public:
  using OnValue = std::function<void(T)>;
  using OnFailure = std::function<void(const std::string&)>;

  static std::shared_ptr<Completion> Create() { return std::make_shared<Completion>(); }

  void Then(OnValue onValue, OnFailure onFailure) {
    _onValue = std::move(onValue);
    _onFailure = std::move(onFailure);
    Deliver();
  }
  // False when an outcome was already there.
  bool Resolve(T value) {
    if (_settled) return false;
    _settled = true;
    _value.emplace(std::move(value));
    Deliver();
    return true;
  }
  bool Reject(std::string description) {
    if (_settled) return false;
    _settled = true;
    _failure = std::move(description);
    Deliver();
    return true;
  }
  bool Settled() const { return _settled; }

 private:
  void Deliver() {
    if (!_settled || _delivered || !(_onValue || _onFailure)) return;
    _delivered = true;
    // Moved out first: a handler may drop the last owner of this completion.
    auto onValue = std::move(_onValue);
    auto onFailure = std::move(_onFailure);
    if (_value) {
      T value = std::move(*_value);
      if (onValue) onValue(std::move(value));
    } else {
      const std::string failure = _failure;
      if (onFailure) onFailure(failure);
    }
  }

  bool _settled = false;
  bool _delivered = false;
  std::optional<T> _value;
  std::string _failure;
  OnValue _onValue;
  OnFailure _onFailure;
};

template <class T>
using CompletionPtr = std::shared_ptr<Completion<T>>;

} // namespace Corvane
