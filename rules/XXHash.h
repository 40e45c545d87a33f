#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include <xxhash.h>

#include "rules/HashFunction.h"

namespace trix {

// XXH32 over the little-endian bytes of 32-bit integers.
class XXHash final : public HashFunction {
 public:
  // The signed seed is taken bit for bit as the unsigned XXH32 seed.
  explicit XXHash(std::int32_t seedValue) : seed(static_cast<std::uint32_t>(seedValue)) {}

  std::uint32_t GetHash(std::span<const std::int32_t> buf) const override;
  // Inline: the deal draws through it 51 times.
  std::uint32_t GetHash(std::int32_t buf) const override {
    auto bytes = static_cast<std::uint32_t>(buf);
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap32(bytes);
    return XXH32(&bytes, sizeof bytes, seed);
  }

  std::uint32_t Seed() const { return seed; }

 private:
  std::uint32_t seed;
};

} // namespace trix
