/*
 * Hashes a single value by viewing it as a one-element span.
 */
#include "rules/HashFunction.h"

namespace trix {

std::uint32_t HashFunction::GetHash(std::int32_t data) const {
  const std::int32_t one[1] = {data};
  return GetHash(std::span<const std::int32_t>(one));
}

} // namespace trix
