// A process started by a test: spawning, captured output, bounded waits and the kill.
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace Corvane::testing {

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

} // namespace

ChildProcess::ChildProcess(std::vector<std::string> command, std::map<std::string, std::string> environment) {
  int out[2];
  int err[2];
  // Not inherited by other children: a server started later must not hold this one's
  // output open, or a full pipe could stall it.
  if (pipe2(out, O_CLOEXEC) != 0) return;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  const pid_t parent = getpid();
  _pid = fork();
  if (_pid == 0) {
    // Ends with the test process even when that one crashes before it can stop it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    for (const auto& [name, value] : environment) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    std::vector<char*> argv;
    for (auto& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    // A bare name is looked up on PATH (the tools of the tests), a path taken as it is.
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  _outFd = out[0];
  _errFd = err[0];
  fcntl(_outFd, F_SETFL, O_NONBLOCK);
  fcntl(_errFd, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  if (_pid > 0 && !_status) {
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
  }
  if (_outFd >= 0) close(_outFd);
  if (_errFd >= 0) close(_errFd);
}

void ChildProcess::Drain(double maxSeconds) {
  pollfd fds[2] = {{_outFd, POLLIN, 0}, {_errFd, POLLIN, 0}};
  if (poll(fds, 2, static_cast<int>(maxSeconds * 1000)) <= 0) return;
  char buffer[4096];
  for (auto& fd : fds) {
    if ((fd.revents & (POLLIN | POLLHUP)) == 0) continue;
    ssize_t n = 0;
    while ((n = read(fd.fd, buffer, sizeof(buffer))) > 0) (fd.fd == _outFd ? _out : _err).append(buffer, n);
  }
}

bool ChildProcess::Reap(int options) {
  if (_status) return true;
  int status = 0;
  if (waitpid(_pid, &status, options) != _pid) return false;
  _status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return true;
}

bool ChildProcess::WaitForOutput(const std::string& text, double maxSeconds) {
  if (_pid <= 0) return false;
  const double deadline = Now() + maxSeconds;
  while (_out.find(text) == std::string::npos) {
    if (Reap(WNOHANG)) {
      Drain(0);
      return _out.find(text) != std::string::npos;
    }
    if (Now() > deadline) return false;
    Drain(0.05);
  }
  return true;
}

void ChildProcess::Signal(int signal) {
  if (_pid > 0 && !_status) kill(_pid, signal);
}

std::optional<int> ChildProcess::WaitForExit(double maxSeconds) {
  if (_pid <= 0) return std::nullopt;
  const double deadline = Now() + maxSeconds;
  while (!Reap(WNOHANG)) {
    if (Now() > deadline) return std::nullopt;
    Drain(0.05);
  }
  // What was written last.
  for (int i = 0; i < 20; ++i) {
    const std::size_t before = _out.size() + _err.size();
    Drain(0.01);
    if (_out.size() + _err.size() == before) break;
  }
  return _status;
}

} // namespace Corvane::testing
