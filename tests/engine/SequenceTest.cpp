// Timed sequences: wake-ups among delayed calls, the frames their waits resume in, nesting,
// stopping, exceptions, awaited operations and freeing their frames.
#include "engine/core/Sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Debug.h"
#include "engine/core/DelayedCalls.h"
#include "engine/core/MainLoop.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

class SequenceTest : public ::testing::Test {
 protected:
  ManualClock clock;
  MainLoop loop{clock};
  Log log;
  // Its address is what matters: it is the key under which sequences and calls are grouped and
  // stopped.
  int owner = 0;
  Sequences& sequences() { return loop.GetSequences(); }
};

// Arguments of several kinds: the promise must not be initialised from them.
Sequence Steps(Log& log, std::string name, double seconds) {
  log.push_back(name + " begins");
  // name is a by-value parameter, so the coroutine frame keeps it over the wait; log is a
  // reference and must outlive the sequence.
  co_await WaitSeconds{seconds};
  log.push_back(name + " waited");
}

TEST_F(SequenceTest, WakeUpsInterleaveWithDelayedCallsByDueTime) {
  sequences().Start(&owner, Steps(log, "fader", 0.35));
  loop.GetDelayedCalls().Schedule(&owner, "FadeCards", 0.1, [&] { log.push_back("fade"); });
  loop.GetDelayedCalls().Schedule(&owner, "StartGame", 0.35, [&] { log.push_back("start"); });
  EXPECT_EQ(log, (Log{"fader begins"})) << "a sequence runs at once up to its first wait";
  // One frame spans all three due times, yet they run in time order: 0.1 first, then the two at
  // 0.35.
  loop.StepFrame(0.5);
  // Same due time: the sequence waited first, so it resumes first.
  EXPECT_EQ(log, (Log{"fader begins", "fade", "fader waited", "start"}));
}

TEST_F(SequenceTest, WaitsResumeInTheirFrames) {
  bool ready = false;
  auto run = [&]() -> Sequence {
    co_await NextFrame{};
    log.push_back("next " + std::to_string(loop.GetTime().frameCount));
    // A wait of zero seconds still gives up the current frame: asked for in frame 2, it resumes in
    // frame 3.
    co_await WaitSeconds{0.0};
    log.push_back("zero " + std::to_string(loop.GetTime().frameCount));
    co_await WaitUntil{[&] { return ready; }};
    log.push_back("ready " + std::to_string(loop.GetTime().frameCount));
    co_await WaitUntil{[] { return true; }};
    log.push_back("no wait " + std::to_string(loop.GetTime().frameCount));
  };
  loop.StepFrame(0.1); // frame 1
  sequences().Start(&owner, run());
  loop.StepFrame(0.1); // 2
  loop.StepFrame(0.1); // 3
  loop.StepFrame(0.1); // 4: still not ready
  ready = true;
  loop.StepFrame(0.1); // 5
  EXPECT_EQ(log, (Log{"next 2", "zero 3", "ready 5", "no wait 5"}));
  EXPECT_EQ(sequences().Count(&owner), 0);
}

TEST_F(SequenceTest, EndOfFrameWaitsComeAfterTheTimersOfTheSameFrame) {
  auto run = [&]() -> Sequence {
    for (int i = 0; i < 2; ++i) {
      // The second wait is asked for at the end of frame 1 and is not met by that same moment; it
      // lasts until the end of frame 2.
      co_await EndOfFrame{};
      log.push_back("end " + std::to_string(loop.GetTime().frameCount));
    }
  };
  loop.GetDelayedCalls().Schedule(&owner, "call", 0.0, [&] { log.push_back("call"); });
  sequences().Start(&owner, run());
  loop.StepFrame(0.1);
  loop.StepFrame(0.1);
  EXPECT_EQ(log, (Log{"call", "end 1", "end 2"}));
}

Sequence Inner(Log& log) {
  log.push_back("inner");
  co_await WaitSeconds{1.0};
  log.push_back("inner done");
}

Sequence Outer(Log& log) {
  co_await Inner(log);
  log.push_back("outer after inner");
  co_await WaitSeconds{1.0};
  log.push_back("outer done");
}

TEST_F(SequenceTest, AnAwaitedSequenceRunsAsAStep) {
  sequences().Start(&owner, Outer(log));
  while (loop.JumpToNextDue()) {
  }
  EXPECT_EQ(log, (Log{"inner", "inner done", "outer after inner", "outer done"}));
  // Outer stays suspended until Inner has ended, so the two waits of 1.0 follow one another and
  // the clock ends at 2.0.
  EXPECT_DOUBLE_EQ(loop.GetTime().time, 2.0);
}

// Counts its living instances. As a local of a coroutine it is destroyed with the coroutine's
// frame, so the count tells how many started frames still exist.
struct Witness {
  explicit Witness(int& alive) : alive(alive) { ++alive; }
  ~Witness() { --alive; }
  int& alive;
};

// Suspends inside Inner, so freeing it has to take down two frames: its own and that of the
// sequence it awaits.
Sequence HoldsWitness(int& alive, Log& log) {
  Witness witness(alive);
  co_await Inner(log);
  log.push_back("never");
}

// Stopping frees the frames (the witness is destroyed; ASan sees no leak) and the pending
// wake-up never fires.
TEST_F(SequenceTest, StoppingMidWaitFreesTheFramesOfNestedSequences) {
  int alive = 0;
  int other = 0;
  Sequences::Id id = sequences().Start(&owner, HoldsWitness(alive, log));
  sequences().Start(&owner, HoldsWitness(alive, log));
  Sequences::Id kept = sequences().Start(&other, HoldsWitness(alive, log));
  EXPECT_EQ(alive, 3);
  EXPECT_TRUE(sequences().Stop(id));
  EXPECT_FALSE(sequences().Stop(id));
  EXPECT_EQ(alive, 2);
  // Returns 1 because the first sequence is gone already and the third has another owner.
  EXPECT_EQ(sequences().StopAll(&owner), 1);
  EXPECT_EQ(alive, 1);
  EXPECT_TRUE(sequences().IsRunning(kept));
  // Five seconds go past Inner's wait of 1.0, so a wake-up left by a stopped sequence would add
  // another "inner done". The kept sequence runs to its end and frees itself, which brings alive
  // to 0.
  loop.StepFrame(5.0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "inner done"), 1);
  EXPECT_EQ(alive, 0);
}

TEST_F(SequenceTest, ASequenceThatStopsItselfEndsAtItsNextWait) {
  int alive = 0;
  auto run = [&]() -> Sequence {
    Witness witness(alive);
    co_await NextFrame{};
    // The coroutine's frame cannot be freed while its own code is running, so the stop takes
    // effect at the next co_await.
    sequences().StopAll(&owner);
    log.push_back("still running until the next wait");
    co_await NextFrame{};
    log.push_back("never");
  };
  sequences().Start(&owner, run());
  loop.StepFrame(0.1);
  loop.StepFrame(0.1);
  EXPECT_EQ(log, (Log{"still running until the next wait"}));
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(loop.SecondsUntilNextDue(), std::numeric_limits<double>::infinity());
}

TEST_F(SequenceTest, AnEscapingExceptionIsLoggedAndEndsOnlyThatSequence) {
  LogCapture capture;
  auto fails = [&]() -> Sequence {
    co_await NextFrame{};
    throw std::runtime_error("bad card");
  };
  Sequences::Id failing = sequences().Start(&owner, fails());
  // Its wait ends in the second frame, after the failure in the first, which shows that the loop
  // goes on serving other sequences.
  sequences().Start(&owner, Steps(log, "other", 0.2));
  loop.StepFrame(0.1);
  EXPECT_FALSE(sequences().IsRunning(failing));
  EXPECT_TRUE(capture.Contains("A sequence ended with an error: bad card"));
  loop.StepFrame(0.1);
  EXPECT_EQ(log.back(), "other waited");
}

TEST_F(SequenceTest, AwaitingAnOperationResumesInTheFrameItCompletes) {
  AsyncOperation operation = AsyncOperation::Create();
  auto run = [&]() -> Sequence {
    co_await operation;
    log.push_back("loaded " + std::to_string(loop.GetTime().frameCount));
    co_await AsyncOperation{}; // a refused request counts as done
    log.push_back("refused " + std::to_string(loop.GetTime().frameCount));
  };
  operation.OnCompleted([&] { log.push_back("callback"); });
  sequences().Start(&owner, run());
  loop.StepFrame(0.1);
  loop.StepFrame(0.1);
  // Completing outside a frame runs the callbacks at once, but the waiting sequence resumes in the
  // next frame, the third. A callback added after completion runs immediately.
  operation.Complete();
  operation.OnCompleted([&] { log.push_back("late callback"); });
  loop.StepFrame(0.1);
  EXPECT_EQ(log, (Log{"callback", "late callback", "loaded 3", "refused 3"}));
}

TEST_F(SequenceTest, AnUnstartedSequenceAndTheLoopsEndFreeTheirFrames) {
  int alive = 0;
  {
    // The body has not begun, so no witness exists yet; leaving the block frees the unstarted
    // coroutine with its Sequence object.
    Sequence never = HoldsWitness(alive, log);
    EXPECT_EQ(alive, 0) << "a sequence does not run before it is started";
  }
  {
    ManualClock shortClock;
    MainLoop shortLoop(shortClock);
    // The sequence is left waiting inside Inner, so the end of the loop has to free both frames.
    shortLoop.GetSequences().Start(&owner, HoldsWitness(alive, log));
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

} // namespace
} // namespace engine
