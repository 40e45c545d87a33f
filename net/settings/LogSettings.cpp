/*
 * Reads the log level and path, tries at load time whether the log can be written, and builds the
 * logger from the result. A failed trial becomes an error of the settings file under logPath, so
 * it surfaces with the other configuration errors.
 */
#include "net/settings/LogSettings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace Corvane {

namespace {

// The logger drops entries it cannot write, so a log file that can never be written must
// stop the start instead of going unnoticed.
std::optional<std::string> WriteProblem(const std::string& path) {
  // A bare name such as "zone.log" has an empty parent, and then there is no folder to create.
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (!parent.empty()) std::filesystem::create_directories(parent, error);
  if (error) {
    return "its folder " + parent.string() + " cannot be created (" + error.message() + "); choose a writable folder";
  }
  // Cleared so that a value left by an earlier call is not reported as the reason.
  errno = 0;
  // Append mode creates a missing file but keeps the entries of an existing one.
  std::ofstream file(path, std::ios::app);
  if (!file) {
    const std::string reason = errno != 0 ? std::strerror(errno) : "unknown error";
    return path + " cannot be opened for appending (" + reason + "); check the path and its permissions";
  }
  return std::nullopt;
}

} // namespace

void LogSettings::Read(ConfigFile& file) {
  file.ReadChoice<LogLevel>("logLevel", logLevel,
                            {{"None", LogLevel::None},
                             {"Error", LogLevel::Error},
                             {"Warning", LogLevel::Warning},
                             {"Verbose", LogLevel::Verbose}});
  // The count before ReadPath tells its own error from those of earlier keys, so a logPath already
  // refused is neither tried nor reported twice.
  const std::size_t errors = file.Errors().size();
  file.ReadPath("logPath", logPath);
  if (file.Errors().size() != errors || logPath.empty()) return;
  if (auto problem = WriteProblem(logPath)) file.AddError("logPath", *problem);
}

std::unique_ptr<Logger> LogSettings::CreateLogger() const {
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
  // A value without a case above still gives printable text, not null.
  return "?";
}

} // namespace Corvane
