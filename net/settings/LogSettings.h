#pragma once
// The log settings every role reads from its file: logLevel and logPath.
// Without logPath the role writes no log file; a logPath that cannot be written is an
// error of the file.

#include <memory>
#include <string>

#include "net/core/LogLevel.h"
#include "net/core/Logger.h"
#include "net/settings/ConfigFile.h"

namespace Corvane {

struct LogSettings {
  LogLevel logLevel = LogLevel::Verbose;
  std::string logPath;

  void Read(ConfigFile& file);
  // The role's logger, or null without logPath.
  std::unique_ptr<Logger> CreateLogger() const;
};

const char* LogLevelName(LogLevel level);

} // namespace Corvane
