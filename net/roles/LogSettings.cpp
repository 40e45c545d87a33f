/*
 * Reads how much a server logs and where, builds the matching logger and gives the levels their
 * printable names.
 */
#include "net/roles/LogSettings.h"

namespace Corvane {

void LogSettings::Read(ConfigFile& file) {
  file.ReadChoice<LogLevel>("logLevel", logLevel,
                            {{"None", LogLevel::None},
                             {"Error", LogLevel::Error},
                             {"Warning", LogLevel::Warning},
                             {"Verbose", LogLevel::Verbose}});
  file.ReadPath("logPath", logPath);
}

std::unique_ptr<Logger> LogSettings::CreateLogger() const {
  // No path means no file log: ServerProcess::Run passes the null on to SetLogger, and the console
  // echo still follows logLevel.
  if (logPath.empty()) return nullptr;
  return std::make_unique<Logger>(logLevel, logPath);
}

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::None:
      return "None";
    case LogLevel::Error:
      return "Error";
    case LogLevel::Warning:
      return "Warning";
    case LogLevel::Verbose:
      return "Verbose";
  }
  // Reached by a value outside the four levels, such as one cast from an int.
  return "?";
}

} // namespace Corvane
