#pragma once
// Xvfb for tests of the real window: started on the first free display number from 91 on,
// ready once its socket is there (bounded wait), stopped (and reaped) when it goes.
// TRIX_START_DISPLAY_OR_SKIP skips a test without one, except under CI=true where a
// windowed test that silently skips would hide a broken set-up: there it fails.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

namespace trix::test {

class VirtualDisplay {
 public:
  bool Start() {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) return false;
    for (int display = 91; display < 140; ++display) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock")) continue;
      const std::string name = ":" + std::to_string(display);
      _pid = fork();
      if (_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL); // gone with the test, even after a crash
        execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr);
        _exit(127);
      }
      // Ready once its socket is there (bounded wait).
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
      for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
          _pid = -1;
          break;
        }
      }
      if (_pid > 0 && std::filesystem::exists(socket)) {
        _name = name;
        return true;
      }
      Stop();
    }
    return false;
  }
  void Stop() {
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 40 && waitpid(_pid, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (waitpid(_pid, &status, WNOHANG) == 0) {
      kill(_pid, SIGKILL);
      waitpid(_pid, &status, 0);
    }
    _pid = -1;
  }
  ~VirtualDisplay() { Stop(); }
  const std::string& Name() const { return _name; }

 private:
  pid_t _pid = -1;
  std::string _name;
};

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

} // namespace trix::test

#define TRIX_START_DISPLAY_OR_SKIP(display)                                                                \
  do {                                                                                                     \
    if (!(display).Start()) {                                                                              \
      if (::trix::test::InCi()) FAIL() << "Xvfb could not be started (CI=true: ./trix setup installs it)"; \
      GTEST_SKIP() << "Xvfb is not installed (./trix setup installs it)";                                  \
    }                                                                                                      \
  } while (false)
