#pragma once
// SignalPipe: turns the arrivals of a few signals into work on the network loop's
// thread. The handler only writes the signal's number into a pipe the loop watches, so
// a loop that sleeps until its next timer wakes at once, and onSignal runs once per
// arrival outside the handler, where it may do anything.
//
//   SignalPipe stops({SIGINT, SIGTERM}, loop, [&](int signal) { ... });

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "net/transport/NetworkLoop.h"

namespace Corvane {

class SignalPipe {
 public:
  // Catches each of signals (one SignalPipe per signal at a time); SIGCHLD only for
  // children that ended.
  SignalPipe(std::initializer_list<int> signals, NetworkLoop& loop, std::function<void(int signal)> onSignal);
  // Puts the default handling back.
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // Runs onSignal for what has arrived but not been read yet (also without a poll).
  void Drain();

 private:
  std::vector<int> _signals;
  int _read = -1;
  int _write = -1;
  std::function<void(int)> _onSignal;
  std::unique_ptr<NetworkLoop::ReadableWatch> _watch;
};

} // namespace Corvane
