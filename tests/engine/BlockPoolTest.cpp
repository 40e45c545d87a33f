// The small-block pool behind scene objects and components: blocks handed out while others
// live never overlap, whatever the sizes, through waves of frees and reuse, on any thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/BlockPool.h"

namespace engine {
namespace {

struct Live {
  unsigned char* block;
  std::size_t size;
  unsigned char mark;
};

Live Take(std::size_t size, unsigned char mark) {
  auto* block = static_cast<unsigned char*>(BlockPool::Allocate(size));
  std::memset(block, mark, size);
  return {block, size, mark};
}

// Every byte of every live block still holds its own mark: no two overlapped.
void ExpectIntact(const std::vector<Live>& live) {
  for (const Live& item : live) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(item.block) % alignof(std::max_align_t), 0u) << item.size;
    for (std::size_t i = 0; i < item.size; ++i) {
      ASSERT_EQ(item.block[i], item.mark) << "size " << item.size << " byte " << i;
    }
  }
}

TEST(BlockPoolTest, LiveBlocksNeverOverlapThroughWavesOfFreesAndReuse) {
  // Sizes on and beside the granule edges, the largest pooled size and beyond it.
  const std::vector<std::size_t> sizes{1, 15, 16, 17, 31, 32, 33, 100, 1000, 1023, 1024, 1025, 5000};
  std::vector<Live> live;
  unsigned char mark = 1;
  for (int wave = 0; wave < 3; ++wave) {
    for (int copy = 0; copy < 200; ++copy) {
      for (std::size_t size : sizes) live.push_back(Take(size, mark++));
    }
    ExpectIntact(live);
    // A scene's teardown: every other block goes back, then the next build takes them again.
    std::vector<Live> kept;
    for (std::size_t i = 0; i < live.size(); ++i) {
      if (i % 2) {
        BlockPool::Release(live[i].block, live[i].size);
      } else {
        kept.push_back(live[i]);
      }
    }
    live = std::move(kept);
  }
  ExpectIntact(live);
  for (const Live& item : live) BlockPool::Release(item.block, item.size);
}

TEST(BlockPoolTest, ABlockFreedOnAnotherThreadServesThatThread) {
  std::vector<Live> live;
  for (int i = 0; i < 100; ++i) live.push_back(Take(48, static_cast<unsigned char>(i + 1)));
  std::vector<Live> theirs;
  std::thread other([&] {
    for (int i = 0; i < 50; ++i) BlockPool::Release(live[static_cast<std::size_t>(i)].block, 48);
    for (int i = 0; i < 80; ++i) theirs.push_back(Take(48, static_cast<unsigned char>(200 + i % 50)));
  });
  other.join();
  live.erase(live.begin(), live.begin() + 50);
  for (int i = 0; i < 80; ++i) live.push_back(Take(48, static_cast<unsigned char>(150 + i % 40)));
  ExpectIntact(live);
  ExpectIntact(theirs);
  for (const Live& item : live) BlockPool::Release(item.block, item.size);
  for (const Live& item : theirs) BlockPool::Release(item.block, item.size);
}

} // namespace
} // namespace engine
