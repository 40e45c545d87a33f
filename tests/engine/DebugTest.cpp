// The logging facade: a capture sees every line as written and gives the sink back when it ends.
#include "engine/core/Debug.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Debug, CaptureSeesLinesUnchangedAndRestoresPreviousSink) {
  LogCapture outer;
  {
    LogCapture inner;
    Debug::Log("plain");
    Debug::LogErrorFormat("seat {0} card {1} {2}", 2, "S14");
    ASSERT_EQ(inner.Lines().size(), 2u);
    EXPECT_EQ(inner.Lines()[1].type, LogType::Error);
    EXPECT_TRUE(inner.Contains("seat 2 card S14 {2}"));
  }
  Debug::LogWarning("after");
  ASSERT_EQ(outer.Lines().size(), 1u);
  EXPECT_EQ(outer.Lines()[0].text, "after");
}

} // namespace
} // namespace engine
