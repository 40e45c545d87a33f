// The windowed client's log: every debug line goes to the file, the terminal stays quiet
// unless --verbose asked for the lines there too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/trix/ClientLog.h"
#include "engine/core/Debug.h"

namespace trix {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ClientLogTest, LinesGoToTheFileAndToTheTerminalOnlyWhenVerbose) {
  const auto folder = std::filesystem::temp_directory_path() / "trix-client-log-test";
  std::filesystem::remove_all(folder);
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "verbose" : "quiet");
    const auto file = folder / "config" / "client.log"; // the folder is made when missing
    ::testing::internal::CaptureStderr();
    {
      const ClientLog log(file, verbose);
      EXPECT_EQ(log.Error(), "");
      engine::Debug::Log("CallGameServer called");
      engine::Debug::LogError("PlayerIndex: 3");
    }
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    const std::string written = ReadAll(file);
    // A fresh file each run, one stamped line per call.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2);
    EXPECT_NE(written.find("] CallGameServer called\n"), std::string::npos) << written;
    EXPECT_NE(written.find("] Error: PlayerIndex: 3\n"), std::string::npos) << written;
    EXPECT_EQ(written.front(), '[');
    EXPECT_EQ(terminal, verbose ? written : "");
  }
  std::filesystem::remove_all(folder);
}

TEST(ClientLogTest, AFileThatCannotBeWrittenIsSaid) {
  const ClientLog log("/proc/no-such-folder/client.log", false);
  EXPECT_NE(log.Error().find("cannot write the log file /proc/no-such-folder/client.log"), std::string::npos);
  engine::Debug::LogError("goes nowhere, and does not crash");
}

} // namespace
} // namespace trix
