#pragma once
// Runs the reader of every wire record of the program over one payload.

#include <cstdint>
#include <span>

namespace Corvane::fuzzing {

void FuzzEveryRecord(std::span<const std::uint8_t> payload);

} // namespace Corvane::fuzzing
