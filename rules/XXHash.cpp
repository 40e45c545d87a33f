/*
 * Computes the same XXH32 value on hosts of either byte order, choosing the path at compile time.
 */
#include "rules/XXHash.h"

#include <bit>

#include <xxhash.h>

namespace trix {

namespace {

// The hash is defined over little-endian bytes, whatever the host's order.
[[maybe_unused]] std::uint32_t ToLittleEndian(std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
  return bits;
}

} // namespace

std::uint32_t XXHash::GetHash(std::span<const std::int32_t> buf) const {
  if constexpr (std::endian::native == std::endian::little) {
    // On little-endian hosts memory already has the required byte order, so the whole buffer is
    // hashed in one call.
    return XXH32(buf.data(), buf.size_bytes(), seed);
  } else {
    XXH32_state_t* state = XXH32_createState();
    XXH32_reset(state, seed);
    for (std::int32_t value : buf) {
      // Feeding the swapped values one by one gives the same digest as one contiguous buffer.
      const std::uint32_t bytes = ToLittleEndian(value);
      XXH32_update(state, &bytes, sizeof bytes);
    }
    const std::uint32_t hash = XXH32_digest(state);
    XXH32_freeState(state);
    return hash;
  }
}

} // namespace trix
