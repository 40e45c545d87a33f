/*
 * Drives the process frame by frame. RunFrame reads the clock once, walks the listeners and
 * pollers through their phases and runs due timers between the fixed steps and the end of the
 * frame. Run repeats this until Quit and uses the same due-time queries that drivers can call to
 * decide how long to wait. The lists may change while they are walked, so removals go through a
 * shared walk counter and a later sweep.
 */
#include "engine/core/MainLoop.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/DelayedCalls.h"
#include "engine/core/Sequence.h"
#include "engine/core/TimerQueue.h"

namespace engine {

namespace {
template <class T>
void AddUnique(std::vector<T*>& items, T* item) {
  // Null and an item already listed are ignored, so adding twice still gives one call per phase.
  if (item && std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
}
// Removal leaves a hole while a phase may be walking the list; holes are swept between phases.
template <class T>
void RemoveItem(std::vector<T*>& items, T* item, bool walking, bool& holes) {
  auto it = std::find(items.begin(), items.end(), item);
  if (it == items.end()) return;
  // Erasing here would shift later items under the index of the walk and make it skip one.
  if (walking) {
    *it = nullptr;
    holes = true;
  } else {
    items.erase(it);
  }
}
} // namespace

// _lastClock starts at the clock's present value, so the first frame's step counts from
// construction and not from the clock's zero.
MainLoop::MainLoop(Clock& clock)
    : _clock(clock),
      _lastClock(clock.Now()),
      _timers(std::make_unique<TimerQueue>()),
      _delayedCalls(std::make_unique<DelayedCalls>(*this, *_timers)),
      _sequences(std::make_unique<Sequences>(*this, *_timers)) {}

MainLoop::~MainLoop() {
  // Sequence frames may schedule or cancel delayed calls as they are destroyed.
  _sequences.reset();
  _delayedCalls.reset();
}

void MainLoop::AddPoller(LoopPoller* poller) { AddUnique(_pollers, poller); }
void MainLoop::RemovePoller(LoopPoller* poller) { RemoveItem(_pollers, poller, _walking > 0, _holes); }
void MainLoop::AddListener(LoopListener* listener) { AddUnique(_listeners, listener); }
void MainLoop::RemoveListener(LoopListener* listener) { RemoveItem(_listeners, listener, _walking > 0, _holes); }

void MainLoop::SetTargetFrameRate(int fps) { _targetFrameRate = fps; }

void MainLoop::SetTimeScale(double scale) { _time.timeScale = std::max(0.0, scale); }

// Sets flags and returns: the current frame still finishes its remaining phases before Run looks
// at them.
void MainLoop::Quit(int exitCode) {
  _quit = true;
  _exitCode = exitCode;
}

void MainLoop::ReadTime(bool newFrame) {
  double now = _clock.Now();
  // A clock that steps back gives a zero step, and _lastClock keeps the highest reading so no time
  // is counted twice. From 10.0, a reading of 9.5 adds 0, and a following 10.2 adds 0.2.
  double step = std::max(0.0, now - _lastClock);
  _lastClock = std::max(_lastClock, now);
  if (newFrame) {
    ++_time.frameCount;
    _time.unscaledDeltaTime = step;
    _time.deltaTime = step * _time.timeScale;
  } else {
    // The same frame, read again after a wait: it simply lasted longer.
    _time.unscaledDeltaTime += step;
    _time.deltaTime += step * _time.timeScale;
  }
  _time.unscaledTime += step;
  _time.time += step * _time.timeScale;
}

template <class F>
void MainLoop::ForEachListener(F&& call) {
  // A counter and not a flag, so a walk started inside another one does not sweep while the outer
  // walk still uses its indexes.
  ++_walking;
  // Listeners added during the walk are not called until the next phase.
  std::size_t count = _listeners.size();
  // Goes by index because a listener added by the call may reallocate the vector.
  for (std::size_t i = 0; i < count; ++i) {
    if (_listeners[i]) call(*_listeners[i]);
  }
  --_walking;
  SweepHoles();
}

void MainLoop::SweepHoles() {
  if (_walking > 0 || !_holes) return;
  _holes = false;
  std::erase(_listeners, nullptr);
  std::erase(_pollers, nullptr);
}

void MainLoop::RunFrame() {
  ReadTime(true);
  // Taken and zeroed together, so one sleep is reported to one frame.
  _time.sleptBefore = std::exchange(_sleptBefore, 0.0);
  // Both wake requests are reset before the phases run; what the phases ask for then stands until
  // the wait after the frame.
  _keepAwake = false;
  _wakeWithin = std::numeric_limits<double>::infinity();

  ForEachListener([](LoopListener& listener) { listener.OnInput(); });

  double maxWait = 0.0;
  // Computed after OnInput, so work that input has just scheduled shortens the wait. A timer due
  // in 0.02 s gives 0.02, one due in 3 s gives 0.05.
  if (IsServerMode() && _clock.CanBlock()) maxWait = std::min(SecondsUntilNextDue(), kServerMaxWaitSeconds);
  ++_walking;
  std::size_t pollers = _pollers.size();
  for (std::size_t i = 0; i < pollers; ++i) {
    if (_pollers[i]) _pollers[i]->Poll(maxWait);
  }
  --_walking;
  SweepHoles();
  if (maxWait > 0.0) ReadTime(false);

  ForEachListener([](LoopListener& listener) { listener.OnFrame(); });

  int fixedSteps = 0;
  // Whole steps only; the remainder carries over. With a fixedDeltaTime of 0.02, _fixedTime 0 and
  // time 0.05, steps run for 0.02 and 0.04, and 0.01 is left for later.
  while (_fixedTime + _time.fixedDeltaTime <= _time.time + TimerQueue::kTolerance) {
    if (++fixedSteps > kMaxFixedStepsPerFrame) {
      // A long stall: drop the backlog rather than spiral.
      _fixedTime = _time.time;
      break;
    }
    _fixedTime += _time.fixedDeltaTime;
    ForEachListener([](LoopListener& listener) { listener.OnFixedStep(); });
  }

  _timers->RunDue(_time.time, _time.frameCount);

  _sequences->RunEndOfFrame();
  ForEachListener([](LoopListener& listener) { listener.OnEndOfFrame(); });

  ForEachListener([](LoopListener& listener) { listener.OnDraw(); });
}

int MainLoop::Run() {
  // Clears an earlier quit so the loop can be run again; a Quit made before this point has no
  // effect on the loop.
  _quit = false;
  while (!_quit) {
    // Taken before the frame, so the frame's own work counts towards its slot: at 50 fps a frame
    // that took 5 ms leaves 15 ms.
    double frameStart = _clock.Now();
    RunFrame();
    if (_quit) break;
    if (!IsServerMode()) {
      const double nextFrame = frameStart + 1.0 / _targetFrameRate;
      const double idle = _waiter ? IdleSeconds() : 0.0;
      const double now = _clock.Now();
      if (idle > nextFrame - now) {
        // Nothing moves: wait for input or the next due thing, however long.
        _waiter->WaitForInput(std::min(idle, kLongestSleepSeconds));
        _sleptBefore = std::max(0.0, _clock.Now() - now);
      } else {
        _clock.SleepUntil(nextFrame);
      }
    } else if (!_clock.CanBlock()) {
      // Without this step a clock that moves only when told would stand still and no timer would
      // come due.
      _clock.SleepUntil(_clock.Now() + std::min(SecondsUntilNextDue(), kServerMaxWaitSeconds));
    }
  }
  return _exitCode;
}

double MainLoop::SecondsUntilNextDue() const {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  if (_sequences->WaitingForEndOfFrame()) return 0.0;
  for (const LoopListener* listener : _listeners) {
    if (listener && listener->WantsNextFrame()) return 0.0;
  }
  double due = _timers->NextDue();
  if (due == kNever) return kNever;
  // Timers are kept in scaled time and measured from this frame's time. Overdue ones return 0
  // before the time scale is looked at, so they count even when it is 0.
  double scaled = due - _time.time;
  if (scaled <= TimerQueue::kTolerance) return 0.0;
  if (_time.timeScale <= 0.0) return kNever;
  // Converts scaled to real seconds: 2 scaled seconds at a time scale of 0.5 take 4.
  return scaled / _time.timeScale;
}

double MainLoop::IdleSeconds() const { return std::min(IdleSecondsWithoutPolls(), std::max(0.0, PollSeconds())); }

double MainLoop::IdleSecondsWithoutPolls() const {
  if (_keepAwake) return 0.0;
  return std::max(0.0, std::min(SecondsUntilNextDue(), _wakeWithin));
}

double MainLoop::PollSeconds() const {
  double seconds = std::numeric_limits<double>::infinity();
  for (const LoopPoller* poller : _pollers) {
    // Starting from infinity means a loop without pollers sets no limit here.
    if (poller) seconds = std::min(seconds, poller->IdlePollSeconds());
  }
  return seconds;
}

double MainLoop::SecondsUntilNextTimedDue() const {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  double due = _timers->NextDueAfter(_time.time);
  if (due == kNever || _time.timeScale <= 0.0) return kNever;
  return (due - _time.time) / _time.timeScale;
}

void MainLoop::StepFrame(double seconds) {
  _clock.SleepUntil(_clock.Now() + std::max(0.0, seconds));
  RunFrame();
}

bool MainLoop::JumpToNextDue(double minSeconds, double maxSeconds) {
  double wait = SecondsUntilNextDue();
  if (std::isinf(wait) && std::isinf(maxSeconds)) return false;
  // The upper bound is raised to minSeconds because std::clamp needs ordered bounds. With nothing
  // due and a maxSeconds of 2, the infinite wait becomes a step of 2 seconds.
  StepFrame(std::clamp(wait, minSeconds, std::max(minSeconds, maxSeconds)));
  return true;
}

} // namespace engine
