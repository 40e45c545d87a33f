// Per-thread free lists of small blocks, carved from large chunks that are never returned.
#include "engine/core/BlockPool.h"

#include <array>
#include <mutex>
#include <vector>

namespace engine {
namespace {

constexpr std::size_t kClasses = BlockPool::kLargest / BlockPool::kGranule;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// Chunks stay listed here so that leak checkers see them as reachable after a thread ends.
void KeepChunk(void* chunk) {
  static std::mutex guard;
  static auto* chunks = new std::vector<void*>();
  const std::lock_guard lock(guard);
  chunks->push_back(chunk);
}

struct ThreadBlocks {
  std::array<FreeBlock*, kClasses> free{};
  char* next = nullptr;
  char* end = nullptr;

  void* Carve(std::size_t bytes) {
    if (static_cast<std::size_t>(end - next) < bytes) {
      next = static_cast<char*>(::operator new(kChunkBytes));
      end = next + kChunkBytes;
      KeepChunk(next);
    }
    void* block = next;
    next += bytes;
    return block;
  }
};

thread_local ThreadBlocks tBlocks;

std::size_t ClassOf(std::size_t size) { return (size + BlockPool::kGranule - 1) / BlockPool::kGranule - 1; }

} // namespace

void* BlockPool::Allocate(std::size_t size) {
  if (size != 0 && size <= kLargest) {
    const std::size_t index = ClassOf(size);
    if (FreeBlock* block = tBlocks.free[index]) {
      tBlocks.free[index] = block->next;
      return block;
    }
    return tBlocks.Carve((index + 1) * kGranule);
  }
  return ::operator new(size);
}

void BlockPool::Release(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size != 0 && size <= kLargest) {
    const std::size_t index = ClassOf(size);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = tBlocks.free[index];
    tBlocks.free[index] = freed;
    return;
  }
  ::operator delete(block); // unsized: not every compiler here has sized deallocation
}

} // namespace engine
