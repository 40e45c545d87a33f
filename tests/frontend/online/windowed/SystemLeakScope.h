#pragma once
// While it lives, allocations are not leak-checked: the display's system libraries (X11,
// D-Bus, fontconfig, the drivers SDL loads and unloads) keep memory that the leak checker
// reports at exit. The game's own code is leak-checked by the headless tests.

#if defined(__SANITIZE_ADDRESS__)
#define TRIX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRIX_LEAK_CHECKED 1
#endif
#endif

#ifdef TRIX_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace trix::test {

struct SystemLeakScope {
  // User-provided in both builds, so a scope object is never an "unused variable".
#ifdef TRIX_LEAK_CHECKED
  SystemLeakScope() { __lsan_disable(); }
  ~SystemLeakScope() { __lsan_enable(); }
#else
  SystemLeakScope() {}
  ~SystemLeakScope() {}
#endif
  SystemLeakScope(const SystemLeakScope&) = delete;
  SystemLeakScope& operator=(const SystemLeakScope&) = delete;
};

} // namespace trix::test
