#pragma once
// Logger: a server role's log file. Each entry is appended as one line
// "[" + local date and time + "] " + text, and the file is closed again at once, so
// entries survive a crash of the process. Construction creates the directory of the
// file, with any missing parents.

#include <string>

#include "net/core/LogLevel.h"

namespace Corvane {

class Logger {
 public:
  Logger(LogLevel level, std::string path);

  void Log(LogLevel level, const std::string& text);

  LogLevel level;
  std::string path;
};

} // namespace Corvane
