// Every test of this program draws without a display and plays without a sound device.
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

class OffscreenEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OffscreenEnvironment);

} // namespace
