#pragma once
// Small blocks for scene objects and components. A table makes and frees some four hundred
// objects and nine hundred components at every contract; the general allocator sorts such a
// wave of frees into bins and merges them again at the next large request, which cost a
// headless game about a third of its time. Here each thread keeps a free list per size, so
// a teardown and the next build reuse the same memory directly.
//
//   BlockPool::Allocate(size)         a block of at least size bytes, aligned for any
//                                     ordinary type (sizes above kLargest go to operator new)
//   BlockPool::Release(block, size)   gives it back; size as it was allocated
//   PooledBlocks                      a base whose operator new and delete use the pool
//   PoolAllocator<T>                  an allocator for the small vectors objects carry
//
// Blocks freed on another thread join that thread's lists. Memory stays with the pool for
// the process's life. Under AddressSanitizer PooledBlocks steps aside, so a use after free
// of an object or component is still reported.

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TRIX_POOLED_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRIX_POOLED_BLOCKS 0
#endif
#endif
#ifndef TRIX_POOLED_BLOCKS
#define TRIX_POOLED_BLOCKS 1
#endif

namespace engine {

class BlockPool {
 public:
  static constexpr std::size_t kGranule = 16;
  static constexpr std::size_t kLargest = 1024;

  static void* Allocate(std::size_t size);
  static void Release(void* block, std::size_t size) noexcept;
};

struct PooledBlocks {
#if TRIX_POOLED_BLOCKS
  static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { BlockPool::Release(block, size); }
  // Over-aligned types keep the general allocator.
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* block, std::size_t /*size*/, std::align_val_t align) noexcept {
    ::operator delete(block, align);
  }
#endif
};

template <class T>
struct PoolAllocator {
  static_assert(alignof(T) <= BlockPool::kGranule, "pooled blocks are aligned to the granule");
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {} // NOLINT: converts like std::allocator
  T* allocate(std::size_t count) {
#if TRIX_POOLED_BLOCKS
    return static_cast<T*>(BlockPool::Allocate(count * sizeof(T)));
#else
    return static_cast<T*>(::operator new(count * sizeof(T)));
#endif
  }
  void deallocate(T* block, [[maybe_unused]] std::size_t count) noexcept {
#if TRIX_POOLED_BLOCKS
    BlockPool::Release(block, count * sizeof(T));
#else
    ::operator delete(block);
#endif
  }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

} // namespace engine
