#pragma once
// Where the windowed client's debug and error lines go: a log file in the per-user
// configuration folder, started afresh each run, and the terminal only when asked for
// (--verbose). A person playing in a window should not see the program's debug lines.
//
//   ClientLog log(ClientLog::DefaultPath(), verbose);   // the Debug sink while it lives
//
// Each line reads "[" local date and time "] " then "Warning: " or "Error: " for those
// levels, then the text.

#include <cstdio>
#include <filesystem>
#include <string>

namespace trix {

class ClientLog {
 public:
  ClientLog(std::filesystem::path file, bool verbose);
  ~ClientLog();
  ClientLog(const ClientLog&) = delete;
  ClientLog& operator=(const ClientLog&) = delete;

  // client.log beside the preferences file.
  static std::filesystem::path DefaultPath();
  // Empty when the file is open; else what went wrong.
  const std::string& Error() const { return _error; }

 private:
  std::FILE* _file = nullptr;
  std::string _error;
};

} // namespace trix
