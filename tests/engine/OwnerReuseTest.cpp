// An owner keeps its bookkeeping entry between sequences and between delayed calls; an entry
// left empty must read as nothing pending and take new work like a fresh one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/DelayedCalls.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Sequence.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// The name is taken by value so that it lives in the coroutine across the wait. The log is only
// referenced and must outlive the sequence.
Sequence Wait(Log& log, std::string name, double seconds) {
  co_await WaitSeconds{seconds};
  log.push_back(name);
}

class OwnerReuseTest : public ::testing::Test {
 protected:
  ManualClock clock;
  MainLoop loop{clock};
  Log log;
  int owner = 0;
  int other = 0;
  Sequences& sequences() { return loop.GetSequences(); }
  DelayedCalls& calls() { return loop.GetDelayedCalls(); }
  // Each frame lasts 0.1 s, enough to finish waits of 0 and 0.05 but not one of 1.0.
  void Frame() { loop.StepFrame(0.1); }
};

TEST_F(OwnerReuseTest, SequencesAfterTheOwnersEarlierOnesEnded) {
  sequences().Start(&owner, Wait(log, "first", 0.0));
  Frame();
  EXPECT_EQ(sequences().Count(&owner), 0);
  // The owner's only sequence has ended, so stopping must find nothing and return 0.
  EXPECT_EQ(sequences().StopAll(&owner), 0);

  Sequences::Id second = sequences().Start(&owner, Wait(log, "second", 0.05));
  sequences().Start(&owner, Wait(log, "third", 1.0));
  sequences().Start(&other, Wait(log, "other", 0.05));
  EXPECT_EQ(sequences().Count(&owner), 2);
  Frame();
  EXPECT_FALSE(sequences().IsRunning(second));
  EXPECT_EQ(sequences().Count(&owner), 1);
  // Only "third" is left, still waiting for its full second. Stopping it here is why its name is
  // missing from the final log.
  EXPECT_EQ(sequences().StopAll(&owner), 1);
  EXPECT_EQ(sequences().Count(&owner), 0);

  sequences().Start(&owner, Wait(log, "fourth", 0.0));
  EXPECT_EQ(sequences().Count(&owner), 1);
  Frame();
  EXPECT_EQ(log, (Log{"first", "second", "other", "fourth"}));
}

TEST_F(OwnerReuseTest, DelayedCallsAfterTheOwnersEarlierOnesRanOrWereCancelled) {
  calls().Schedule(&owner, "once", 0.0, [&] { log.push_back("once"); });
  Frame();
  EXPECT_EQ(calls().Count(&owner), 0);
  EXPECT_FALSE(calls().IsScheduled(&owner, "once"));
  EXPECT_EQ(calls().Cancel(&owner, "once"), 0);

  calls().Schedule(&owner, "a", 0.05, [&] { log.push_back("a"); });
  calls().Schedule(&owner, "b", 0.05, [&] { log.push_back("b"); });
  calls().Schedule(&owner, "a", 0.05, [&] { log.push_back("a again"); });
  calls().Schedule(&other, "a", 0.05, [&] { log.push_back("other a"); });
  // Scheduling a name twice adds a second call instead of replacing the first, so two are removed.
  // The other owner's "a" is untouched, and "b" is left for the next cancel.
  EXPECT_EQ(calls().Cancel(&owner, "a"), 2);
  EXPECT_TRUE(calls().IsScheduled(&owner, "b"));
  EXPECT_EQ(calls().CancelAll(&owner), 1);
  EXPECT_EQ(calls().CancelAll(&owner), 0);
  EXPECT_EQ(calls().Count(&owner), 0);

  calls().Schedule(&owner, "later", 0.0, [&] { log.push_back("later"); });
  EXPECT_EQ(calls().Count(&owner), 1);
  Frame();
  // The clock stood at 0.1 when these were scheduled: "later" is due at 0.1 and "other a" at 0.15,
  // so "later" runs first although it was scheduled last.
  EXPECT_EQ(log, (Log{"once", "later", "other a"})); // by due time
}

} // namespace
} // namespace engine
