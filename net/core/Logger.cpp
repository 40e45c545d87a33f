#include "net/core/Logger.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Corvane {

Logger::Logger(LogLevel logLevel, std::string logPath) : level(logLevel), path(std::move(logPath)) {
  const std::filesystem::path parent = std::filesystem::path(this->path).parent_path();
  if (!parent.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(parent, ignored);
  }
}

void Logger::Log(LogLevel entryLevel, const std::string& text) {
  if (level == LogLevel::None || static_cast<int>(entryLevel) > static_cast<int>(level)) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  // Opened and closed per entry so that every line is on disk when the process dies.
  std::ofstream file(path, std::ios::app);
  if (!file) return;
  file << '[' << stamp << "] " << text << '\n';
}

} // namespace Corvane
