#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "rules/HashFunction.h"

namespace trix {

class GameUtils {
 public:
  GameUtils() = delete;

  // The next draw in [start, start + length). Advances the 16-bit counter first
  // (wrapping 32767 to -32768) and hashes its new value. A length of 0 gives start.
  // Hash is HashFunction or a final class derived from it (then the call binds statically).
  template <class Hash = HashFunction>
  static std::int32_t Next(const Hash& randomHashObject, std::uint32_t start, std::uint32_t length,
                           std::int16_t& randomCount) {
    // The counter is stored back before use, so the first draw after a reset hashes 1.
    randomCount = static_cast<std::int16_t>(randomCount + 1);
    const std::uint32_t hash = randomHashObject.GetHash(static_cast<std::int32_t>(randomCount));
    // Unsigned reduction: hashes of 2^31 and above must not turn into negative indices.
    return static_cast<std::int32_t>(start + Remainder(hash, length));
  }

  // Fisher-Yates from the end: the first draw picks among all elements and fills the last place.
  // Works on any list with size() and operator[].
  template <class List, class Hash = HashFunction>
  static void Shuffle(List& list, const Hash& randomHashObject, std::int16_t& randomCount) {
    auto n = static_cast<std::int32_t>(list.size());
    while (n > 1) {
      // Already below n, so no further reduction is needed.
      const std::int32_t j = Next(randomHashObject, 0, static_cast<std::uint32_t>(n), randomCount);
      --n;
      if (j != n) {
        using std::swap;
        swap(list[static_cast<std::size_t>(j)], list[static_cast<std::size_t>(n)]);
      }
    }
  }

  // hash mod length on unsigned values; 0 for a length of 0.
  static std::uint32_t Remainder(std::uint32_t hash, std::uint32_t length) {
    if (length >= 2 && length < kFastLengths) {
      const std::uint64_t fraction = kReciprocals[length] * hash;
      return static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * length) >> 64);
    }
    return length == 0 ? 0u : hash % length;
  }

 private:
  // ceil(2^64 / d) for the lengths a deck shuffle draws from: the remainder becomes two
  // multiplications instead of a division, exact for every 32-bit hash (Lemire's direct remainder).
  static constexpr std::size_t kFastLengths = 53;
  static constexpr std::array<std::uint64_t, kFastLengths> kReciprocals = [] {
    std::array<std::uint64_t, kFastLengths> reciprocals{};
    for (std::size_t d = 2; d < kFastLengths; ++d) reciprocals[d] = UINT64_MAX / d + 1;
    return reciprocals;
  }();
};

} // namespace trix
