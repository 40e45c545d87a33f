#pragma once
// A bounded wait on a loop, shared by the loopback match tests.

#include <chrono>
#include <functional>

#include "net/transport/NetworkLoop.h"

namespace trix::test {

// Polls until done() or about five seconds have passed; returns done().
inline bool PollUntil(Corvane::NetworkLoop& loop, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    loop.Poll(0.005);
  }
  return true;
}

} // namespace trix::test
