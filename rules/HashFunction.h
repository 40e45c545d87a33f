#pragma once

#include <cstdint>
#include <span>

namespace trix {

// Source of the deal's draws. Every device must get the same values for the same input.
class HashFunction {
 public:
  virtual ~HashFunction() = default;

  virtual std::uint32_t GetHash(std::span<const std::int32_t> data) const = 0;
  // Same as hashing the one-element array; derived classes may do it faster.
  virtual std::uint32_t GetHash(std::int32_t data) const;
};

} // namespace trix
