// The loop's next timed due time leaves out what only waits for the next frame.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/DelayedCalls.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Sequence.h"

namespace engine {
namespace {

Sequence EveryFrame() {
  for (;;) co_await NextFrame{};
}

TEST(NextTimedDue, IgnoresWhatWaitsOnlyForTheNextFrame) {
  ManualClock clock;
  MainLoop loop(clock);
  int owner = 0;
  constexpr double kNever = std::numeric_limits<double>::infinity();
  EXPECT_EQ(loop.SecondsUntilNextTimedDue(), kNever);

  loop.GetSequences().Start(&owner, EveryFrame());
  loop.GetDelayedCalls().Schedule(&owner, "now", 0.0, [] {});
  EXPECT_EQ(loop.SecondsUntilNextDue(), 0.0);
  EXPECT_EQ(loop.SecondsUntilNextTimedDue(), kNever);

  bool fired = false;
  loop.GetDelayedCalls().Schedule(&owner, "soon", 0.005, [&] { fired = true; });
  EXPECT_EQ(loop.SecondsUntilNextDue(), 0.0);
  EXPECT_NEAR(loop.SecondsUntilNextTimedDue(), 0.005, 1e-12);

  // Stepping no further than that lands the frame on the call.
  loop.StepFrame(loop.SecondsUntilNextTimedDue());
  EXPECT_TRUE(fired);
  EXPECT_NEAR(loop.GetTime().time, 0.005, 1e-12);

  loop.SetTimeScale(2.0);
  loop.GetDelayedCalls().Schedule(&owner, "scaled", 0.01, [] {});
  EXPECT_NEAR(loop.SecondsUntilNextTimedDue(), 0.005, 1e-12);
  loop.SetTimeScale(0.0);
  EXPECT_EQ(loop.SecondsUntilNextTimedDue(), kNever);
}

} // namespace
} // namespace engine
