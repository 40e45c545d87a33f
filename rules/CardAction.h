#pragma once

#include <cstdint>

namespace trix {

// One score entry of a trick or of the finishing order: Score goes to seat LatcheIndex.
struct CardAction {
  std::int32_t LatcheIndex = -1;
  std::int32_t Score = 0;

  CardAction() = default;
  explicit CardAction(std::int32_t latcheIndex) : LatcheIndex(latcheIndex) {}
  CardAction(std::int32_t latcheIndex, std::int32_t score) : LatcheIndex(latcheIndex), Score(score) {}

  bool operator==(const CardAction&) const = default;
};

} // namespace trix
