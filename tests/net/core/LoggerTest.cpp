// The server log file: the level filter, missing folders made, stamped lines appended.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "net/core/Logger.h"

namespace Corvane {
namespace {

// Checks the log file by writing through Logger and reading the result back as lines. Each test
// works in a folder of its own, removed before and after, because a Logger appends and old content
// would mix with the new. A file that does not exist reads as no lines.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

class LoggerTest : public ::testing::Test {
 protected:
  // Process id and test name make the folder unique among parallel runs; a leftover from an
  // earlier process with the same id is cleared first.
  void SetUp() override {
    _root = std::filesystem::temp_directory_path() / ("trix-logger-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(_root);
  }
  void TearDown() override { std::filesystem::remove_all(_root); }
  std::filesystem::path _root;
};

TEST_F(LoggerTest, WritesOnlyEntriesUpToItsLevel) {
  struct Case {
    LogLevel level;
    std::vector<std::string> written;
  };
  const std::vector<Case> cases = {
      {LogLevel::None, {}},
      {LogLevel::Error, {"error"}},
      {LogLevel::Warning, {"error", "warning"}},
      {LogLevel::Verbose, {"error", "warning", "verbose"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A separate file per level, since the loggers append and would otherwise see each other's
    // entries.
    const auto path = _root / ("level" + std::to_string(n++) + ".log");
    Logger logger(c.level, path.string());
    logger.Log(LogLevel::Error, "error");
    logger.Log(LogLevel::Warning, "warning");
    logger.Log(LogLevel::Verbose, "verbose");
    std::vector<std::string> texts;
    // Cuts the time stamp off, so only the text after the first "] " is compared.
    for (const auto& line : ReadLines(path)) texts.push_back(line.substr(line.find("] ") + 2));
    EXPECT_EQ(texts, c.written) << "level " << static_cast<int>(c.level);
  }
}

TEST_F(LoggerTest, CreatesMissingDirectoriesAndAppendsStampedLines) {
  const auto path = _root / "a" / "b" / "master.log";
  {
    Logger first(LogLevel::Verbose, path.string());
    // Checked before anything is logged: the constructor makes the folders, not the first entry.
    EXPECT_TRUE(std::filesystem::is_directory(path.parent_path()));
    first.Log(LogLevel::Verbose, "Master server started at IP address 127.0.0.1 and port 8000");
  }
  // The first logger is gone by now, so this one opens an existing file and must keep its line.
  Logger second(LogLevel::Verbose, path.string());
  second.Log(LogLevel::Error, "second run");
  // second is still open here, so its entry has to reach the file by the time Log returns.
  const auto lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 2u);
  const std::regex form(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] (.*))");
  std::smatch match;
  // regex_match demands that the whole line fits; group 1 is the text behind the stamp.
  ASSERT_TRUE(std::regex_match(lines[0], match, form)) << lines[0];
  EXPECT_EQ(match[1], "Master server started at IP address 127.0.0.1 and port 8000");
  ASSERT_TRUE(std::regex_match(lines[1], match, form)) << lines[1];
  EXPECT_EQ(match[1], "second run");
}

} // namespace
} // namespace Corvane
