#pragma once
// The bounded wait of the tests that run real connections: polls a network loop until a
// condition holds or the time is up, so a lost message fails the test instead of hanging it.

#include <chrono>
#include <functional>

#include "net/transport/NetworkLoop.h"

namespace Corvane::testing {

// Polls until done() holds or about maxSeconds of real time have passed; returns done().
inline bool PollUntil(NetworkLoop& loop, const std::function<bool()>& done, double maxSeconds = 10.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return done();
    loop.Poll(0.01);
  }
  return true;
}

} // namespace Corvane::testing
