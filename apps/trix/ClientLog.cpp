// The windowed client's log file, and the terminal on request.
#include "apps/trix/ClientLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/core/Debug.h"
#include "engine/core/Preferences.h"

namespace trix {
namespace {

// localtime_r fills the caller's own struct instead of a shared static one. The text is 19
// characters for a four-digit year, well within the buffer.
std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

const char* Level(engine::LogType type) {
  switch (type) {
    case engine::LogType::Warning:
      return "Warning: ";
    case engine::LogType::Error:
      return "Error: ";
    case engine::LogType::Log:
      break;
  }
  return "";
}

} // namespace

std::filesystem::path ClientLog::DefaultPath() {
  return engine::Preferences::DefaultPath().parent_path() / "client.log";
}

ClientLog::ClientLog(std::filesystem::path file, bool verbose) {
  // A failure to make the folder is not reported here, because the fopen below then fails too and
  // its reason ends up in Error().
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  _file = std::fopen(file.c_str(), "w");
  if (!_file) _error = "cannot write the log file " + file.string() + ": " + std::strerror(errno);
  std::FILE* out = _file;
  // The sink copies the file pointer and the flag and does not refer to this object. With no open
  // file, lines still reach the terminal if verbose is set.
  engine::Debug::SetSink([out, verbose](engine::LogType type, std::string_view text) {
    const std::string line = "[" + Stamp() + "] " + Level(type) + std::string(text) + "\n";
    if (out) {
      std::fputs(line.c_str(), out);
      // A crash should not take the last lines with it.
      if (type != engine::LogType::Log) std::fflush(out);
    }
    if (verbose) std::fputs(line.c_str(), stderr);
  });
}

ClientLog::~ClientLog() {
  // The sink goes first, since a line logged after fclose would write to a closed file.
  engine::Debug::SetSink({});
  if (_file) std::fclose(_file);
}

} // namespace trix
