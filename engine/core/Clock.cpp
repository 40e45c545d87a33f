/*
 * Reads time and sleeps in seconds counted from one steady-clock start.
 */
#include "engine/core/Clock.h"

#include <thread>

namespace engine {

RealClock::RealClock() : _start(std::chrono::steady_clock::now()) {}

double RealClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
}

void RealClock::SleepUntil(double seconds) {
  auto target =
      _start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  // The deadline is absolute: time already spent shortens the sleep, and a past one returns at
  // once.
  std::this_thread::sleep_until(target);
}

} // namespace engine
