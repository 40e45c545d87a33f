#pragma once
// LifeToken: wraps a callback so that it does nothing once its owner has gone. A
// database back end on worker threads may answer after the addon that asked.

#include <memory>
#include <utility>

namespace trix {

class LifeToken {
 public:
  template <class F>
  auto Guard(F f) const {
    return [alive = std::weak_ptr<const int>(_alive), f = std::move(f)](auto&&... args) {
      if (!alive.expired()) f(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<const int> _alive = std::make_shared<const int>(0);
};

} // namespace trix
