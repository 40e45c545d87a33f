#pragma once
// A process started by a test: its output captured, every wait bounded, and killed
// when the object goes if it still runs.

#include <sys/types.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::testing {

class ChildProcess {
 public:
  // Starts program with arguments; environment entries are set (empty value: removed).
  ChildProcess(std::vector<std::string> command, std::map<std::string, std::string> environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return _pid > 0; }
  pid_t Pid() const { return _pid; }
  // Waits until the standard output holds text; false after maxSeconds or when the process ends first.
  bool WaitForOutput(const std::string& text, double maxSeconds = 20.0);
  void Signal(int signal);
  // The exit status, or nothing if it still runs after maxSeconds (or died of a signal: -signal).
  std::optional<int> WaitForExit(double maxSeconds = 20.0);

  const std::string& Output() const { return _out; }
  const std::string& Errors() const { return _err; }

 private:
  // Reads what is there, waiting up to maxSeconds for something.
  void Drain(double maxSeconds);
  bool Reap(int options);

  pid_t _pid = -1;
  int _outFd = -1;
  int _errFd = -1;
  std::string _out;
  std::string _err;
  std::optional<int> _status;
};

} // namespace Corvane::testing
