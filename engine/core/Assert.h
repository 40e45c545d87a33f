#pragma once
// TRIX_ASSERT(condition): a broken invariant of our own code, never bad input (input is
// refused with its logged answer). Active in every build type: prints file, line and the
// expression to standard error, then aborts.

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

[[noreturn]] inline void AssertFailed(const char* file, int line, const char* expression) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, expression);
  std::fflush(stderr);
  std::abort();
}

} // namespace engine::detail

#define TRIX_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::engine::detail::AssertFailed(__FILE__, __LINE__, #condition))
