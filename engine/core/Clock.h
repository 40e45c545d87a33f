#pragma once
// Where the main loop gets its time from.
//
//   Clock         interface: Now() in seconds (monotonic, from an arbitrary start),
//                 SleepUntil(t) to pace frames, CanBlock() whether waiting really waits.
//   RealClock     the steady system clock; Now() is 0 at construction; SleepUntil sleeps.
//   ManualClock   time moves only when told: Advance(seconds), or SleepUntil(t) which jumps
//                 straight to t (never backwards). CanBlock() is false, so the loop never
//                 blocks on it: a test or a simulation runs as fast as the machine allows
//                 while every timing stays exact.

#include <chrono>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() const = 0;
  virtual void SleepUntil(double seconds) = 0;
  virtual bool CanBlock() const = 0;
};

class RealClock final : public Clock {
 public:
  RealClock();
  double Now() const override;
  void SleepUntil(double seconds) override;
  bool CanBlock() const override { return true; }

 private:
  std::chrono::steady_clock::time_point _start;
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(double start = 0.0) : _now(start) {}
  double Now() const override { return _now; }
  void SleepUntil(double seconds) override {
    if (seconds > _now) _now = seconds;
  }
  bool CanBlock() const override { return false; }
  // Negative steps are ignored: the loop's time never runs backwards.
  void Advance(double seconds) {
    if (seconds > 0) _now += seconds;
  }

 private:
  double _now;
};

} // namespace engine
