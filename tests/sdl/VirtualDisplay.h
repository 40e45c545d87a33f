#pragma once
// Xvfb for tests of the real window: started on a display it finds free, ready once it says
// which (bounded wait), stopped (and reaped) when it goes.
// TRIX_START_DISPLAY_OR_SKIP skips a test without one, except under CI=true where a
// windowed test that silently skips would hide a broken set-up: there it fails.

#include <poll.h>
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
    // Xvfb picks the free display itself and writes its number once it takes clients: a
    // number chosen here could be taken by another server between the look and the start,
    // and its socket would then pass for ours.
    int ready[2];
    if (pipe(ready) != 0) return false;
    _pid = fork();
    if (_pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL); // gone with the test, even after a crash
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
            nullptr);
      _exit(127);
    }
    close(ready[1]);
    std::string number;
    if (_pid > 0) {
      // Bounded wait: a server that cannot start closes the pipe or says nothing.
      pollfd wait{ready[0], POLLIN, 0};
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&wait, 1, 100) <= 0) continue;
        char buffer[16];
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<std::size_t>(got));
      }
    }
    close(ready[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
      Stop();
      return false;
    }
    _name = ":" + number.substr(0, number.find('\n'));
    return true;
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
