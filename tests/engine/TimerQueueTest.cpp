// The timer heap: removed entries never run and their ids stay dead, mass cancellation keeps
// the order, and the next due time skips what is due now.
#include "engine/core/TimerQueue.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

using Log = std::vector<std::string>;
constexpr double kNever = std::numeric_limits<double>::infinity();

class TimerQueueTest : public ::testing::Test {
 protected:
  TimerQueue queue;
  Log log;
  TimerQueue::Id Add(double due, long long frame, std::string name) {
    return queue.Add(due, frame, [this, name] { log.push_back(name); });
  }
};

TEST_F(TimerQueueTest, RemovedEntriesNeverRunAndTheirIdsStayDeadWhenTheSlotIsReused) {
  const TimerQueue::Id first = Add(1.0, 0, "first");
  Add(2.0, 0, "second");
  queue.RunDue(0.0, 1); // both now wait in order
  EXPECT_TRUE(queue.Remove(first));
  EXPECT_EQ(queue.NextDue(), 2.0) << "the removed entry is not the next one any more";
  const TimerQueue::Id reused = Add(0.5, 1, "third");
  EXPECT_GT(reused, first);
  EXPECT_FALSE(queue.Remove(first));
  EXPECT_FALSE(queue.Remove(0));
  queue.RunDue(5.0, 2);
  EXPECT_EQ(log, (Log{"third", "second"}));
  EXPECT_TRUE(queue.Empty());
  EXPECT_FALSE(queue.Remove(reused)) << "it already ran";
}

TEST_F(TimerQueueTest, ManyCancelledFarOffEntriesLeaveTheOrderIntact) {
  std::vector<TimerQueue::Id> timeouts;
  for (int round = 0; round < 200; ++round) {
    timeouts.push_back(Add(1000.0 + round, round, "timeout"));
    if (round % 3 == 0) Add(0.5 * round, round, "tick " + std::to_string(round));
    queue.RunDue(0.0, round + 1);
    // Re-armed over and over, as a watchdog is.
    if (timeouts.size() > 1) {
      EXPECT_TRUE(queue.Remove(timeouts[timeouts.size() - 2]));
    }
  }
  EXPECT_EQ(queue.Size(), 1u + 67u - log.size());
  queue.RunDue(2000.0, 500);
  ASSERT_EQ(log.size(), 68u);
  EXPECT_EQ(log.front(), "tick 0");
  EXPECT_EQ(log[66], "tick 198");
  EXPECT_EQ(log.back(), "timeout");
}

TEST_F(TimerQueueTest, NextDueAfterSkipsWhatIsDueNow) {
  EXPECT_EQ(queue.NextDueAfter(0.0), kNever);
  Add(1.0, 0, "next frame"); // due at the current time
  Add(1.0 + 1e-12, 0, "rounding");
  EXPECT_EQ(queue.NextDueAfter(1.0), kNever);
  Add(1.25, 0, "later");
  Add(1.5, 0, "latest");
  EXPECT_EQ(queue.NextDueAfter(1.0), 1.25) << "still waiting to join the heap";
  queue.RunDue(0.9, 1);
  EXPECT_EQ(queue.NextDue(), 1.0);
  EXPECT_EQ(queue.NextDueAfter(1.0), 1.25);
  EXPECT_EQ(queue.NextDueAfter(1.25), 1.5);
  EXPECT_EQ(queue.NextDueAfter(1.5), kNever);
}

} // namespace
} // namespace engine
