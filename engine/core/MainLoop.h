#pragma once
// The main loop: one thread runs everything of a process, one frame at a time.
//
// Frame phases (RunFrame), in this order:
//   1. time     the clock is read; GetTime() holds this frame's values (see Time.h)
//   2. input    LoopListener::OnInput of every listener
//   3. network  LoopPoller::Poll(maxWait) of every poller (maxWait: see the modes below)
//   4. frame    LoopListener::OnFrame (per-frame steps of components; starts come first)
//   5. fixed    LoopListener::OnFixedStep, once per whole fixedDeltaTime of scaled time
//               passed since the last fixed step (at most 10 per frame, the rest is dropped)
//   6. timers   due delayed calls and sequence wake-ups (WaitSeconds, NextFrame, WaitUntil,
//               awaited operations), ordered by due time, then by order of scheduling
//   7. end      sequences waiting on EndOfFrame resume, then LoopListener::OnEndOfFrame
//               (scenes destroy what was destroyed during the frame here)
//   8. draw     LoopListener::OnDraw
// Listeners and pollers run in the order they were added; adding or removing one from
// inside a phase is safe (a removed one is not called again, an added one from the next phase).
//
// Modes (SetTargetFrameRate):
//   fps > 0   client: Run() paces frame starts 1/fps apart with Clock::SleepUntil; pollers
//             get maxWait 0. The default is 60.
//             With a waiter (SetWaiter: the window's events), a client sleeps while nothing
//             moves: after a frame in which nobody called KeepAwake() (the back end does when
//             the picture changed or input waits), the waiter blocks until input comes or
//             IdleSeconds() pass (the next timer, a poller's interval, WakeWithin). A frame
//             after such a sleep has Time::sleptBefore > 0.
//             A driver that runs frames itself (the browser's page, called back for its
//             events) asks IdleSecondsWithoutPolls() when it is woken for the network's
//             events anyway, and reports its waits with NoteSleep.
//   fps <= 0  server: Run() does not sleep between frames; the pollers get
//             maxWait = min(SecondsUntilNextDue(), 0.05), so an idle server sleeps in its poll
//             and a message is handled as soon as it arrives. After a poll that could block,
//             the frame's time is read again, so the later phases see the time they run at.
//   With a clock that cannot block (ManualClock) maxWait is always 0, and Run() in server
//   mode moves the clock on by min(SecondsUntilNextDue(), 0.05) between frames.
//
// Manual-clock drivers (tests, simulations):
//   StepFrame(dt)      moves the clock on by dt and runs one frame.
//   JumpToNextDue()    moves the clock to the next due delayed call or sequence wake-up and
//                      runs one frame there (cheap: the next due time is kept sorted).
//
// Delayed calls: GetDelayedCalls() (DelayedCalls.h). Sequences: GetSequences() (Sequence.h).

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/DelayedCalls.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"

namespace engine {

// A source of input the loop waits on (the network). The loop calls Poll once per frame in
// the network phase; maxWaitSeconds is how long it may block waiting for input (0 = do not block).
class LoopPoller {
 public:
  static constexpr double kDefaultIdlePollSeconds = 0.02;
  virtual ~LoopPoller() = default;
  virtual void Poll(double maxWaitSeconds) = 0;
  // The longest a sleeping client may go without calling Poll (+inf: none of its own).
  virtual double IdlePollSeconds() const { return kDefaultIdlePollSeconds; }
};

// What a sleeping client blocks on between frames: the window's events.
class LoopWaiter {
 public:
  virtual ~LoopWaiter() = default;
  // Returns when input arrived or after seconds (unscaled; may be +inf).
  virtual void WaitForInput(double seconds) = 0;
};

// Receives the loop's phases; override only what is needed.
class LoopListener {
 public:
  virtual ~LoopListener() = default;
  virtual void OnInput() {}
  virtual void OnFrame() {}
  virtual void OnFixedStep() {}
  virtual void OnEndOfFrame() {}
  virtual void OnDraw() {}
  // True while work waits for the next frame (components to start, scene loads): the loop then
  // neither blocks nor jumps ahead.
  virtual bool WantsNextFrame() const { return false; }
};

class MainLoop {
 public:
  static constexpr double kServerMaxWaitSeconds = 0.05;
  static constexpr int kMaxFixedStepsPerFrame = 10;
  // A sleeping client still looks round once a second.
  static constexpr double kLongestSleepSeconds = 1.0;

  // Runs on clock (not owned; must outlive the loop).
  explicit MainLoop(Clock& clock);
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  void AddPoller(LoopPoller* poller); // non-owning; removed with RemovePoller
  void RemovePoller(LoopPoller* poller);
  void AddListener(LoopListener* listener); // non-owning; removed with RemoveListener
  void RemoveListener(LoopListener* listener);

  void SetWaiter(LoopWaiter* waiter) { _waiter = waiter; } // non-owning; null: no sleeping
  // This frame changed what is on screen, or input waits: the next frame comes at once.
  void KeepAwake() { _keepAwake = true; }
  // Something of this frame changes again by itself within seconds (unscaled): a caret's
  // blink, a gesture's end. A sleeping client wakes by then.
  void WakeWithin(double seconds) { _wakeWithin = std::min(_wakeWithin, seconds); }
  // How long a client may sleep after this frame: 0 when it must not (KeepAwake, work for
  // the next frame), else the least of the next timer, the pollers' intervals and WakeWithin.
  double IdleSeconds() const;
  // The same without the pollers' intervals: for a platform that wakes the loop for every
  // network event itself (the browser calls the page back for each socket event).
  double IdleSecondsWithoutPolls() const;
  // The least of the pollers' intervals (+inf when none asks to be polled).
  double PollSeconds() const;
  // A driver that slept outside Run() reports how long, before the next frame (sleptBefore).
  void NoteSleep(double seconds) { _sleptBefore = std::max(0.0, seconds); }

  void SetTargetFrameRate(int fps);
  int GetTargetFrameRate() const { return _targetFrameRate; }
  bool IsServerMode() const { return _targetFrameRate <= 0; }

  void RunFrame();
  // Runs frames until Quit(); returns the exit code.
  int Run();
  void Quit(int exitCode = 0);
  bool IsQuitRequested() const { return _quit; }
  int GetExitCode() const { return _exitCode; }

  // Unscaled seconds from now until the next delayed call or sequence wake-up is due:
  // 0 when something waits for the next frame (a sequence, or a listener's WantsNextFrame),
  // +inf when nothing waits at all (or the time scale is 0 and only scaled waits are pending).
  double SecondsUntilNextDue() const;
  // The same, but blind to what waits only for the next frame: unscaled seconds until the next
  // delayed call or sequence wake-up due later than now (+inf if none). A driver that steps a
  // frame for next-frame work steps no further than this, so timers still fire on time.
  double SecondsUntilNextTimedDue() const;

  void StepFrame(double seconds);
  // Moves the clock to the next due time, clamped to [minSeconds, maxSeconds], and runs a frame.
  // Returns false (and runs nothing) when nothing is due and maxSeconds is infinite.
  bool JumpToNextDue(double minSeconds = 0.0, double maxSeconds = std::numeric_limits<double>::infinity());

  const Time& GetTime() const { return _time; }
  void SetTimeScale(double scale); // negative becomes 0
  Clock& GetClock() { return _clock; }

  DelayedCalls& GetDelayedCalls() { return *_delayedCalls; }
  Sequences& GetSequences() { return *_sequences; }

 private:
  void ReadTime(bool newFrame);
  void RunTimers();
  template <class F>
  void ForEachListener(F&& call);
  void SweepHoles();

  Clock& _clock;
  Time _time;
  double _lastClock = 0.0;
  double _fixedTime = 0.0;
  int _targetFrameRate = 60;
  LoopWaiter* _waiter = nullptr;
  bool _keepAwake = false;
  double _wakeWithin = std::numeric_limits<double>::infinity();
  double _sleptBefore = 0.0;
  bool _quit = false;
  int _walking = 0;
  bool _holes = false; // a removal during a walk left a null in a list
  int _exitCode = 0;
  std::vector<LoopPoller*> _pollers;
  std::vector<LoopListener*> _listeners;
  std::unique_ptr<TimerQueue> _timers;
  std::unique_ptr<DelayedCalls> _delayedCalls;
  std::unique_ptr<Sequences> _sequences;
};

} // namespace engine
