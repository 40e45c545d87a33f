#pragma once
// The bounded wait of the loopback match tests.

#include "tests/support/PollUntil.h"

namespace trix::test {

using Corvane::testing::PollUntil;

} // namespace trix::test
