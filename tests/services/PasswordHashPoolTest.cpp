// The password workers: work runs off the loop's thread while the loop goes on, the
// completion comes back on the loop; a pool that is gone drops completions not yet run.
// And the per-address limit of the requests that cost a derivation.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/transport/NetworkLoop.h"
#include "services/auth/AddressRateLimit.h"
#include "services/crypto/PasswordHashPool.h"
#include "tests/support/PollUntil.h"

namespace trix {
namespace {

// Hashing is slow under the thread checker: a longer bound than the other loopback tests.
bool PollUntil(Corvane::NetworkLoop& loop, const std::function<bool()>& done) {
  return Corvane::testing::PollUntil(loop, done, 20.0);
}

TEST(PasswordHashPool, WorkRunsOffTheLoopAndItsCompletionOnIt) {
  Corvane::NetworkLoop loop;
  PasswordHashPool pool(2, loop.MakeRemotePost());
  const auto loopThread = std::this_thread::get_id();
  std::atomic<bool> release{false};
  std::thread::id workThread;
  std::thread::id doneThread;
  bool done = false;
  pool.Run(
      [&] {
        workThread = std::this_thread::get_id();
        while (!release) std::this_thread::yield(); // held until the loop has gone on
      },
      [&] {
        doneThread = std::this_thread::get_id();
        done = true;
      });
  // The loop keeps polling while the work is held: nothing waits for it.
  for (int i = 0; i < 5; ++i) loop.Poll(0.001);
  EXPECT_FALSE(done);
  release = true;
  ASSERT_TRUE(PollUntil(loop, [&] { return done; }));
  EXPECT_NE(workThread, loopThread);
  EXPECT_EQ(doneThread, loopThread);
}

TEST(PasswordHashPool, WithoutWorkersTheCompletionStillComesOnALaterPoll) {
  Corvane::NetworkLoop loop;
  PasswordHashPool pool(0, loop.MakeRemotePost());
  bool worked = false;
  bool done = false;
  pool.Run([&] { worked = true; }, [&] { done = true; });
  EXPECT_TRUE(worked);
  EXPECT_FALSE(done) << "never inside the call that started it";
  ASSERT_TRUE(PollUntil(loop, [&] { return done; }));
}

TEST(PasswordHashPool, CompletionsOfAPoolThatIsGoneAreDropped) {
  Corvane::NetworkLoop loop;
  bool done = false;
  {
    PasswordHashPool pool(1, loop.MakeRemotePost());
    std::atomic<bool> worked{false};
    pool.Run([&] { worked = true; }, [&] { done = true; });
    while (!worked) std::this_thread::yield();
  }
  for (int i = 0; i < 20; ++i) loop.Poll(0.001);
  EXPECT_FALSE(done);
}

TEST(AddressRateLimit, BurstThenRefillPerAddressAndLoopbackFree) {
  using namespace std::chrono_literals;
  AddressRateLimit limit({60, 3, false}); // one a second after a burst of three
  const auto t0 = AddressRateLimit::Clock::time_point{} + 1h;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.Allow("10.0.0.1", t0)) << i;
  EXPECT_FALSE(limit.Allow("10.0.0.1", t0));
  EXPECT_TRUE(limit.Allow("10.0.0.2", t0)) << "another address has its own bucket";
  EXPECT_FALSE(limit.Allow("10.0.0.1", t0 + 500ms));
  EXPECT_TRUE(limit.Allow("10.0.0.1", t0 + 1s));
  EXPECT_FALSE(limit.Allow("10.0.0.1", t0 + 1s));
  for (const char* local : {"127.0.0.1", "127.5.5.5", "::1"}) {
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(limit.Allow(local, t0)) << local;
  }
  // Idle addresses are forgotten once full again.
  EXPECT_TRUE(limit.Allow("10.0.0.3", t0 + 1h));
  EXPECT_EQ(limit.TrackedAddresses(), 1u);

  AddressRateLimit loopbackToo({60, 1, true});
  EXPECT_TRUE(loopbackToo.Allow("127.0.0.1", t0));
  EXPECT_FALSE(loopbackToo.Allow("127.0.0.1", t0));
  AddressRateLimit off({0, 1, true});
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(off.Allow("10.0.0.1", t0));
}

} // namespace
} // namespace trix
