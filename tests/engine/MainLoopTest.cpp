// The main loop: phase order, fixed steps and time scale, delayed calls (order, cancelling,
// repeating), jumps to the next due timer, pacing on the clock, and pollers' waits.
#include "engine/core/MainLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/DelayedCalls.h"
#include "engine/core/Sequence.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// One object serves as both listener and poller, so a single shared log shows where the poll falls
// among the listener's phases. The log is held by reference and must outlive the recorder.
struct Recorder : LoopListener, LoopPoller {
  explicit Recorder(Log& log) : log(log) {}
  void OnInput() override { log.push_back("input"); }
  void Poll(double) override { log.push_back("poll"); }
  void OnFrame() override { log.push_back("frame"); }
  void OnFixedStep() override { log.push_back("fixed"); }
  void OnEndOfFrame() override { log.push_back("end"); }
  void OnDraw() override { log.push_back("draw"); }
  Log& log;
};

class LoopTest : public ::testing::Test {
 protected:
  // The clock is declared before the loop because members are initialised in this order and the
  // loop is built on the clock.
  ManualClock clock;
  MainLoop loop{clock};
  Log log;
  int owner = 0;
  DelayedCalls& calls() { return loop.GetDelayedCalls(); }
  // The text is copied into the callable, so a temporary string may be passed. The fixture is
  // captured by pointer, so the call must run while the test is alive.
  auto Note(std::string text) {
    return [this, text] { log.push_back(text); };
  }
};

// The coroutine keeps a reference to the log, not a copy, so the log must live until the sequence
// has ended.
Sequence Waits(Log& log) {
  log.push_back("seq start");
  co_await EndOfFrame{};
  log.push_back("seq end of frame");
  co_await NextFrame{};
  log.push_back("seq next frame");
}

TEST_F(LoopTest, PhasesRunInTheDocumentedOrder) {
  Recorder recorder(log);
  loop.AddListener(&recorder);
  loop.AddPoller(&recorder);
  loop.GetSequences().Start(&owner, Waits(log));
  calls().Schedule(&owner, "call", 0.0, Note("delayed"));
  // Starting the sequence has already run it up to its first wait. Clearing here drops "seq
  // start", and the lists below hold only what the frames themselves do.
  log.clear();

  loop.StepFrame(0.02);
  EXPECT_EQ(log, (Log{"input", "poll", "frame", "fixed", "delayed", "seq end of frame", "end", "draw"}));
  log.clear();
  // A frame of zero length still runs the input, poll, frame, end and draw phases and wakes the
  // sequence, but adds no fixed step. The delayed call ran once in the frame before and does not
  // return.
  loop.StepFrame(0.0);
  EXPECT_EQ(log, (Log{"input", "poll", "frame", "seq next frame", "end", "draw"}));

  loop.RemoveListener(&recorder);
  loop.RemovePoller(&recorder);
  log.clear();
  loop.StepFrame(0.02);
  EXPECT_TRUE(log.empty());
}

TEST_F(LoopTest, FixedStepsFollowScaledTimeAndKeepTheRemainder) {
  int steps = 0;
  struct Fixed : LoopListener {
    int& steps;
    explicit Fixed(int& s) : steps(s) {}
    void OnFixedStep() override { ++steps; }
  } fixed(steps);
  loop.AddListener(&fixed);
  // The counts fit a fixed step of 0.02 s: 0.05 holds two steps and leaves 0.01, which the next
  // frame's 0.01 completes to a third.
  loop.StepFrame(0.05);
  EXPECT_EQ(steps, 2);
  loop.StepFrame(0.01); // 0.06 in all: the remainder makes a third step
  EXPECT_EQ(steps, 3);
  loop.SetTimeScale(0.0);
  // At scale 0 a whole real second adds no scaled time, so no step runs.
  loop.StepFrame(1.0);
  EXPECT_EQ(steps, 3);
  loop.SetTimeScale(1.0);
  loop.StepFrame(100.0); // a stall does not replay thousands of steps
  EXPECT_EQ(steps, 3 + MainLoop::kMaxFixedStepsPerFrame);
  loop.RemoveListener(&fixed);
}

TEST_F(LoopTest, TimeTracksScaledAndUnscaledSeconds) {
  // The first frame adds 0.5 to both totals. The second adds 0.25 unscaled and 0.25 * 2 = 0.5
  // scaled, giving 0.75 and 1.0. The deltas describe the last frame only.
  loop.StepFrame(0.5);
  loop.SetTimeScale(2.0);
  loop.StepFrame(0.25);
  const Time& time = loop.GetTime();
  EXPECT_EQ(time.frameCount, 2);
  EXPECT_DOUBLE_EQ(time.unscaledTime, 0.75);
  EXPECT_DOUBLE_EQ(time.time, 1.0);
  EXPECT_DOUBLE_EQ(time.deltaTime, 0.5);
  EXPECT_DOUBLE_EQ(time.unscaledDeltaTime, 0.25);
}

TEST_F(LoopTest, DelayedCallsRunByDueTimeThenSchedulingOrder) {
  calls().Schedule(&owner, "late", 0.3, Note("late"));
  calls().Schedule(&owner, "a", 0.1, Note("a"));
  calls().Schedule(&owner, "b", 0.1, Note("b"));
  calls().Schedule(&owner, "early", 0.05, Note("early"));
  // Time reaches 0.2, which covers 0.05 and both calls at 0.1. The calls with equal due times keep
  // the order in which they were scheduled, and "late" at 0.3 waits until the next step brings
  // time to 0.4.
  loop.StepFrame(0.2);
  EXPECT_EQ(log, (Log{"early", "a", "b"}));
  loop.StepFrame(0.2);
  EXPECT_EQ(log, (Log{"early", "a", "b", "late"}));
}

// The turn loop relies on this: a call scheduled from a call for "now" runs in the next frame,
// after whatever was already due in that frame.
TEST_F(LoopTest, AZeroDelayWaitsForTheNextFrame) {
  calls().Schedule(&owner, "first", 0.1, [&] {
    log.push_back("first");
    calls().Schedule(&owner, "chained", 0.0, Note("chained"));
  });
  calls().Schedule(&owner, "second", 0.1, Note("second"));
  loop.StepFrame(0.1);
  EXPECT_EQ(log, (Log{"first", "second"}));
  // The chained call was due at 0.1, a time already reached, so only the frame boundary held it
  // back. A step of zero length is enough to run it.
  loop.StepFrame(0.0);
  EXPECT_EQ(log, (Log{"first", "second", "chained"}));
}

TEST_F(LoopTest, CancellingByNameOrOwnerLeavesTheRest) {
  int other = 0;
  calls().Schedule(&owner, "Turn", 0.1, Note("turn 1"));
  calls().Schedule(&owner, "Turn", 0.2, Note("turn 2"));
  calls().Schedule(&owner, "Score", 0.1, Note("score"));
  calls().Schedule(&other, "Turn", 0.1, Note("other turn"));
  // Cancelling needs both owner and name to match and returns how many calls it removed. The
  // owner's "Score" and the other owner's "Turn" therefore stay.
  EXPECT_EQ(calls().Cancel(&owner, "Turn"), 2);
  EXPECT_FALSE(calls().IsScheduled(&owner, "Turn"));
  EXPECT_TRUE(calls().IsScheduled(&owner, "Score"));
  loop.StepFrame(0.5);
  EXPECT_EQ(log, (Log{"score", "other turn"}));

  calls().Schedule(&owner, "EndGame", 3.0, Note("end"));
  calls().Schedule(&owner, "Whiten", 0.05, Note("whiten"));
  EXPECT_EQ(calls().CancelAll(&owner), 2);
  EXPECT_EQ(calls().CancelAll(&owner), 0);
  // Five seconds pass both due times, 3.0 and 0.05, so a call that survived the cancelling would
  // show up in the log.
  loop.StepFrame(5.0);
  EXPECT_EQ(log, (Log{"score", "other turn"})); // neither "end" nor "whiten"
}

TEST_F(LoopTest, ACallMayCancelOthersDueInTheSameFrame) {
  calls().Schedule(&owner, "round", 0.1, [&] {
    log.push_back("round");
    // Both calls are already due when this runs, as the step of 1.0 passes 0.1. The cancelled one
    // must still be skipped, so calls due in a frame cannot be run from a fixed list without
    // checking them again. It also cancels while its own callback is running.
    calls().CancelAll(&owner);
  });
  calls().Schedule(&owner, "next", 0.1, Note("next"));
  loop.StepFrame(1.0);
  EXPECT_EQ(log, (Log{"round"}));
  EXPECT_EQ(calls().Count(&owner), 0);
}

TEST_F(LoopTest, RepeatingCallsKeepTheirRhythmUntilTheyCancelThemselves) {
  int runs = 0;
  // The first delay is 0 and the period 5, so the runs fall at 0, 5 and 10. The third run cancels
  // the call from inside its own callback; that leaves nothing due, so the jump returns false and
  // the loop below ends.
  calls().Schedule(
      &owner, "Ping", 0.0,
      [&] {
        ++runs;
        log.push_back(std::to_string(loop.GetTime().time));
        if (runs == 3) calls().Cancel(&owner, "Ping");
      },
      5.0);
  while (loop.JumpToNextDue()) {
  }
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(log, (Log{"0.000000", "5.000000", "10.000000"}));
}

TEST_F(LoopTest, JumpToNextDueLandsOnTheTimerAndRespectsTheTimeScale) {
  EXPECT_FALSE(loop.JumpToNextDue());
  calls().Schedule(&owner, "x", 3.0, Note("x"));
  loop.SetTimeScale(2.0);
  // Delays count in scaled time but this answer is in real seconds: 3.0 at scale 2 is 1.5 s, which
  // is also how far the jump moves the clock.
  EXPECT_DOUBLE_EQ(loop.SecondsUntilNextDue(), 1.5);
  ASSERT_TRUE(loop.JumpToNextDue());
  EXPECT_EQ(log, (Log{"x"}));
  EXPECT_DOUBLE_EQ(clock.Now(), 1.5);

  calls().Schedule(&owner, "frozen", 1.0, Note("frozen"));
  loop.SetTimeScale(0.0);
  // With scaled time stopped, no real wait reaches the call, so the answer is infinite and a jump
  // without a bound refuses to move.
  EXPECT_TRUE(std::isinf(loop.SecondsUntilNextDue()));
  EXPECT_FALSE(loop.JumpToNextDue());
  ASSERT_TRUE(loop.JumpToNextDue(0.0, 10.0)); // bounded: time passes, the scaled call does not
  EXPECT_EQ(log, (Log{"x"}));
}

TEST_F(LoopTest, RunPacesClientFramesOnTheClock) {
  loop.SetTargetFrameRate(10);
  int frames = 0;
  calls().Schedule(
      &owner, "tick", 0.0,
      [&] {
        if (++frames == 5) loop.Quit(3);
      },
      0.1);
  // Ten frames a second put the five frames at 0, 0.1, 0.2, 0.3 and 0.4. Quitting in the fifth
  // ends the run without waiting for another frame, so the clock stops at 0.4, not 0.5. The quit
  // code becomes the result of the run.
  EXPECT_EQ(loop.Run(), 3);
  EXPECT_EQ(loop.GetTime().frameCount, 5);
  EXPECT_NEAR(clock.Now(), 0.4, 1e-9);
}

// A clock that blocks like a real one, but whose waiting is done by the poller.
struct BlockingTestClock : Clock {
  double now = 0.0;
  double Now() const override { return now; }
  // Taking the larger value keeps time from running backwards when the requested moment has
  // already passed.
  void SleepUntil(double t) override { now = std::max(now, t); }
  bool CanBlock() const override { return true; }
};

struct WaitingPoller : LoopPoller {
  explicit WaitingPoller(BlockingTestClock& clock) : clock(clock) {}
  // The full wait is spent, as if nothing had arrived. The clock moves inside the poll, so the
  // loop has to read the time again afterwards to notice calls that became due meanwhile.
  void Poll(double maxWait) override {
    waits.push_back(maxWait);
    clock.now += maxWait;
  }
  BlockingTestClock& clock;
  std::vector<double> waits;
};

TEST(ServerLoop, PollersWaitUntilTheNextDueTimeBoundedByTheServiceInterval) {
  BlockingTestClock clock;
  MainLoop loop(clock);
  // A rate of 0 lets the pollers do the waiting, while the positive rate set near the end of this
  // test gives them a wait of zero.
  loop.SetTargetFrameRate(0);
  WaitingPoller poller(clock);
  loop.AddPoller(&poller);
  int owner = 0;
  bool ran = false;

  loop.RunFrame(); // nothing due: the service interval
  loop.GetDelayedCalls().Schedule(&owner, "soon", 0.01, [&] { ran = true; });
  loop.RunFrame(); // the call is due before the interval ends
  EXPECT_TRUE(ran) << "a call that became due during the wait runs in that frame";
  // The body uses no captured variable. One that did would read it through the lambda object,
  // which would then have to outlive the sequence.
  auto waitForever = [&]() -> Sequence { co_await NextFrame{}; };
  loop.GetSequences().Start(&owner, waitForever());
  loop.RunFrame(); // someone waits for the next frame: no blocking

  ASSERT_EQ(poller.waits.size(), 3u);
  EXPECT_DOUBLE_EQ(poller.waits[0], MainLoop::kServerMaxWaitSeconds);
  EXPECT_NEAR(poller.waits[1], 0.01, 1e-12);
  EXPECT_DOUBLE_EQ(poller.waits[2], 0.0);

  loop.SetTargetFrameRate(30); // client mode never blocks in the poll
  loop.RunFrame();
  EXPECT_DOUBLE_EQ(poller.waits.back(), 0.0);
  loop.RemovePoller(&poller);
}

TEST(ServerLoop, AManualClockNeverBlocksAndRunAdvancesIt) {
  ManualClock clock;
  MainLoop loop(clock);
  loop.SetTargetFrameRate(-1);
  struct Probe : LoopPoller {
    std::vector<double> waits;
    void Poll(double maxWait) override { waits.push_back(maxWait); }
  } probe;
  loop.AddPoller(&probe);
  int owner = 0;
  loop.GetDelayedCalls().Schedule(&owner, "quit", 0.12, [&] { loop.Quit(); });
  // The poller never moves this clock, so the run has to advance it to 0.12 itself; otherwise the
  // call would never be due and the run would not end.
  loop.Run();
  EXPECT_NEAR(clock.Now(), 0.12, 1e-9);
  for (double wait : probe.waits) EXPECT_EQ(wait, 0.0);
  loop.RemovePoller(&probe);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

// Lets the manual clock pass what the loop waits for, and remembers each wait.
struct SleepRecorder : LoopWaiter {
  explicit SleepRecorder(ManualClock& c) : clock(c) {}
  // Advancing by the whole wait stands for a sleep that no input cuts short. The wait must be
  // finite, or the clock would end at infinity.
  void WaitForInput(double seconds) override {
    waits.push_back(seconds);
    clock.Advance(seconds);
  }
  ManualClock& clock;
  std::vector<double> waits;
};

struct IntervalPoller : LoopPoller {
  void Poll(double) override {}
  double IdlePollSeconds() const override { return interval; }
  // Infinity means this poller sets no deadline, leaving the idle time to timers and components.
  double interval = std::numeric_limits<double>::infinity();
};

// What the frame's draw phase reports, as a back end would.
struct DrawReport : LoopListener {
  explicit DrawReport(MainLoop& l) : loop(l) {}
  // Both wishes are repeated on each draw. An infinite limit changes nothing, while staying awake
  // brings the idle time to zero whatever the timers say.
  void OnDraw() override {
    if (changed) loop.KeepAwake();
    loop.WakeWithin(wakeWithin);
  }
  MainLoop& loop;
  bool changed = false;
  double wakeWithin = std::numeric_limits<double>::infinity();
};

TEST_F(LoopTest, AStillClientMaySleepUntilTheNextDueThingButNotAfterAChangedFrame) {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double timer;      // a delayed call this far ahead (<0: none)
    double poll;       // a poller's interval
    double wakeWithin; // asked for by a component
    bool changed;      // the frame changed what is on screen
    double idle;
    double idleWithoutPolls; // for a platform woken by the network's events itself
  };
  // The idle time is the smallest of timer, poll interval and requested wake-up: 2.5, 0.02 and 0.4
  // give 0.02, or 0.4 when polls are left out. A changed frame overrides them all with 0.
  const Case cases[] = {
      {"the next timer", 2.5, kNever, kNever, false, 2.5, 2.5},
      {"a poll due before the timer", 2.5, 0.02, kNever, false, 0.02, 2.5},
      {"only a poll", -1.0, 0.02, kNever, false, 0.02, kNever},
      {"a component's own change before the timer", 2.5, 0.02, 0.4, false, 0.02, 0.4},
      {"nothing due at all", -1.0, kNever, kNever, false, kNever, kNever},
      {"a changed screen", 2.5, 0.02, kNever, true, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The timer of the previous case is still pending, since no case waits for it, and would
    // otherwise set the idle time of the next one.
    calls().CancelAll(&owner);
    IntervalPoller poller;
    poller.interval = c.poll;
    DrawReport report(loop);
    report.changed = c.changed;
    report.wakeWithin = c.wakeWithin;
    loop.AddPoller(&poller);
    loop.AddListener(&report);
    if (c.timer >= 0.0) calls().Schedule(&owner, "due", c.timer, [] {});
    loop.RunFrame();
    EXPECT_DOUBLE_EQ(loop.IdleSeconds(), c.idle);
    EXPECT_DOUBLE_EQ(loop.IdleSecondsWithoutPolls(), c.idleWithoutPolls);
    // Both objects die at the end of this round while the loop lives on, so they must be taken out
    // first.
    loop.RemoveListener(&report);
    loop.RemovePoller(&poller);
  }
}

TEST_F(LoopTest, ASleepReportedByADriverMarksOnlyTheFrameAfterIt) {
  // The noted sleep is handed to the next frame and then used up, so the second frame reports 0
  // without any reset.
  loop.NoteSleep(0.7);
  loop.StepFrame(0.7);
  EXPECT_DOUBLE_EQ(loop.GetTime().sleptBefore, 0.7);
  loop.StepFrame(0.016);
  EXPECT_DOUBLE_EQ(loop.GetTime().sleptBefore, 0.0) << "frame rates count the next one again";
}

TEST_F(LoopTest, RunWaitsForInputExactlyUntilTheNextTimerWhenNothingMoves) {
  SleepRecorder sleeper(clock);
  loop.SetWaiter(&sleeper);
  DrawReport report(loop);
  loop.AddListener(&report);
  double firedAt = -1.0;
  calls().Schedule(&owner, "think", 0.8, [&] {
    firedAt = clock.Now();
    loop.Quit(0);
  });
  loop.Run();
  EXPECT_EQ(sleeper.waits, (std::vector<double>{0.8})) << "one sleep, not 48 paced frames";
  EXPECT_NEAR(firedAt, 0.8, 1e-9);
  EXPECT_GT(loop.GetTime().sleptBefore, 0.79) << "the frame after the sleep says so";

  // A longer wait still looks round once a second.
  sleeper.waits.clear();
  calls().Schedule(&owner, "think", 2.5, [&] { loop.Quit(0); });
  // The loop can run again after quitting; the earlier request does not end this run. The 2.5 s
  // are split as 1 + 1 + 0.5.
  loop.Run();
  ASSERT_EQ(sleeper.waits.size(), 3u);
  EXPECT_NEAR(sleeper.waits[0] + sleeper.waits[1] + sleeper.waits[2], 2.5, 1e-9);
  EXPECT_DOUBLE_EQ(sleeper.waits[0], MainLoop::kLongestSleepSeconds);

  // While the screen changes, frames are paced at the frame rate and nothing sleeps.
  sleeper.waits.clear();
  report.changed = true;
  int frames = 0;
  calls().Schedule(&owner, "think", 0.5, [&] { loop.Quit(0); });
  struct Count : LoopListener {
    void OnFrame() override { ++*frames; }
    int* frames;
  } count;
  count.frames = &frames;
  loop.AddListener(&count);
  loop.Run();
  EXPECT_TRUE(sleeper.waits.empty());
  // Half a second at 60 frames a second is 30 frames; the margin of two allows for the frames at
  // either end.
  EXPECT_NEAR(frames, 30, 2);
  loop.RemoveListener(&count);
  loop.RemoveListener(&report);
  // The waiter is a local of this test while the loop belongs to the fixture and is destroyed
  // later, so the loop must let go of it here.
  loop.SetWaiter(nullptr);
}

} // namespace
} // namespace engine
