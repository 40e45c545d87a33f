// The search threads: every job of a batch runs exactly once, on as many threads as
// allowed, batch after batch; and a decision is the same on any number of threads.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "ai/SearchPool.h"

namespace trix::ai {
namespace {

TEST(SearchPoolTest, RunsEveryJobOnceInEveryBatch) {
  SearchPool pool(4);
  EXPECT_EQ(pool.Threads(), 4);
  struct Case {
    int count;
    int use;
  };
  const Case cases[] = {{0, 4}, {1, 4}, {5, 1}, {8, 2}, {8, 4}, {100, 3}, {3, 16}};
  for (int round = 0; round < 200; ++round) {
    for (const Case& c : cases) {
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.count));
      pool.Run(c.count, c.use, [&](int k) { runs[static_cast<std::size_t>(k)].fetch_add(1); });
      for (int k = 0; k < c.count; ++k)
        ASSERT_EQ(runs[static_cast<std::size_t>(k)].load(), 1) << c.count << " jobs on " << c.use << ", job " << k;
    }
  }
}

TEST(SearchPoolTest, WithoutWorkersRunsOnTheCaller) {
  SearchPool pool(1);
  EXPECT_EQ(pool.Threads(), 1);
  std::vector<int> order;
  pool.Run(4, 4, [&](int k) { order.push_back(k); });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

} // namespace
} // namespace trix::ai
