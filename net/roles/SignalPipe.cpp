// The self-pipe behind SignalPipe: one write end per caught signal, read on the loop.
#include "net/roles/SignalPipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "engine/core/Assert.h"
#include "engine/core/Debug.h"

namespace Corvane {

namespace {

// A few pipes may share a signal (two zones in one test process both hear SIGCHLD).
constexpr std::size_t kPipesPerSignal = 8;

// The handler can only reach the pipes through a static: the write ends of each signal,
// stored plus one so that the zero of a static means an empty slot.
std::atomic<int> g_pipesOf[NSIG][kPipesPerSignal];

extern "C" void WriteSignalToPipes(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  for (auto& slot : g_pipesOf[static_cast<std::size_t>(signal)]) {
    const int fd = slot.load() - 1;
    // A full pipe already wakes the loop; the extra arrival is then not counted.
    if (fd >= 0) {
      const ssize_t written = ::write(fd, &byte, 1);
      (void)written;
    }
  }
  errno = saved;
}

bool Known(int signal) { return signal > 0 && signal < NSIG; }

} // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signals, NetworkLoop& loop, std::function<void(int signal)> onSignal)
    : _signals(signals), _onSignal(std::move(onSignal)) {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    engine::Debug::LogError("Cannot make the pipe that signals wake the loop through; signals are noticed late");
    return;
  }
  _read = ends[0];
  _write = ends[1];
  _watch = loop.WatchReadable(_read, [this] { Drain(); });
  for (int signal : _signals) {
    if (!Known(signal)) continue;
    auto& slots = g_pipesOf[static_cast<std::size_t>(signal)];
    bool placed = false;
    for (auto& slot : slots) {
      int empty = 0;
      if (slot.compare_exchange_strong(empty, _write + 1)) {
        placed = true;
        break;
      }
    }
    TRIX_ASSERT(placed && "too many signal pipes share one signal");
    struct sigaction action {};
    action.sa_handler = WriteSignalToPipes;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | (signal == SIGCHLD ? SA_NOCLDSTOP : 0);
    sigaction(signal, &action, nullptr);
  }
}

SignalPipe::~SignalPipe() {
  for (int signal : _signals) {
    if (_write < 0) break;
    if (!Known(signal)) continue;
    bool others = false;
    for (auto& slot : g_pipesOf[static_cast<std::size_t>(signal)]) {
      int mine = _write + 1;
      if (!slot.compare_exchange_strong(mine, 0) && slot.load() != 0) others = true;
    }
    if (!others) std::signal(signal, SIG_DFL);
  }
  _watch.reset();
  if (_read >= 0) ::close(_read);
  if (_write >= 0) ::close(_write);
}

void SignalPipe::Drain() {
  if (_read < 0) return;
  unsigned char bytes[64];
  for (;;) {
    const ssize_t got = ::read(_read, bytes, sizeof bytes);
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) _onSignal(bytes[i]);
  }
}

} // namespace Corvane
