// TRIX_ASSERT: silent when the invariant holds, and a failed one aborts with file, line and
// expression even in a build that defines NDEBUG.
#ifndef NDEBUG
#define NDEBUG
#endif
#include "engine/core/Assert.h"

#include <gtest/gtest.h>

namespace {

int Checked(int value) {
  TRIX_ASSERT(value >= 0 && value < 4);
  return value;
}

TEST(AssertDeathTest, HoldsSilentlyAndAbortsWithWhereAndWhat) {
  EXPECT_EQ(Checked(3), 3);
  EXPECT_DEATH(Checked(4), "AssertTest\\.cpp:[0-9]+: assertion failed: value >= 0 && value < 4");
}

} // namespace
