#include "ai/SearchPool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/Assert.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace trix::ai {

namespace {

// How long a worker stays awake for the next batch: a few batches' worth, so that the
// batches of one decision follow each other without a sleep between them.
constexpr auto kAwake = std::chrono::microseconds(300);

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

std::uint32_t GenerationOf(std::uint64_t state) { return static_cast<std::uint32_t>(state >> 32); }
int CountOf(std::uint64_t state) { return static_cast<int>((state >> 16) & 0xFFFFu); }

} // namespace

SearchPool::SearchPool(int threads) {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  for (int t = 1; t < threads; ++t) _workers.emplace_back([this, t] { Work(t); });
#else
  (void)threads;
#endif
}

SearchPool::~SearchPool() {
  {
    const std::lock_guard lock(_mutex);
    _stop.store(true);
  }
  _wake.notify_all();
  for (std::thread& worker : _workers) worker.join();
}

void SearchPool::Run(int count, int use, const std::function<void(int)>& job) {
  if (_workers.empty() || use <= 1 || count <= 1) {
    for (int i = 0; i < count; ++i) job(i);
    return;
  }
  // The last batch has ended (every job finished), so no worker reads these now.
  TRIX_ASSERT(count <= 0xFFFF);
  _job.store(&job, std::memory_order_relaxed);
  _use.store(use, std::memory_order_relaxed);
  _finished.store(0, std::memory_order_relaxed);
  const std::uint32_t generation = GenerationOf(_state.load(std::memory_order_relaxed)) + 1;
  _state.store(static_cast<std::uint64_t>(generation) << 32 | static_cast<std::uint64_t>(count) << 16,
               std::memory_order_release);
  {
    const std::lock_guard lock(_mutex);
    if (_sleeping > 0) _wake.notify_all();
  }
  TakeJobs(generation);
  // The others' last jobs are running; they take no longer than a job.
  for (int spins = 0; _finished.load(std::memory_order_acquire) < count; ++spins) {
    if (spins < 4096) {
      Relax();
    } else {
      std::this_thread::yield();
    }
  }
}

void SearchPool::TakeJobs(std::uint32_t generation) {
  std::uint64_t state = _state.load(std::memory_order_acquire);
  for (;;) {
    if (GenerationOf(state) != generation) return;
    const auto index = static_cast<int>(state & 0xFFFFu);
    if (index >= CountOf(state)) return;
    if (!_state.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
    // A job taken keeps its batch open, so the job read now is this batch's.
    (*_job.load(std::memory_order_relaxed))(index);
    _finished.fetch_add(1, std::memory_order_release);
    state = _state.load(std::memory_order_acquire);
  }
}

// Waits for a batch newer than seen that this worker may join; false when stopping.
bool SearchPool::WaitForBatch(std::uint32_t& seen, int worker) {
  const auto joins = [&] {
    const std::uint32_t generation = GenerationOf(_state.load(std::memory_order_acquire));
    if (generation == seen) return false;
    seen = generation;
    return worker < _use.load(std::memory_order_relaxed);
  };
  const auto until = std::chrono::steady_clock::now() + kAwake;
  for (int spins = 0;; ++spins) {
    if (_stop.load(std::memory_order_relaxed)) return false;
    if (joins()) return true;
    if ((spins & 63) == 63) {
      if (std::chrono::steady_clock::now() >= until) break;
      std::this_thread::yield();
    } else {
      Relax();
    }
  }
  std::unique_lock lock(_mutex);
  ++_sleeping;
  bool join = false;
  _wake.wait(lock, [&] { return _stop.load() || (join = joins()); });
  --_sleeping;
  return join && !_stop.load();
}

void SearchPool::Work(int worker) {
  std::uint32_t seen = 0;
  for (;;) {
    if (!WaitForBatch(seen, worker)) {
      if (_stop.load()) return;
      continue;
    }
    TakeJobs(seen);
  }
}

int IdleCores() {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
  // Under taskset or a container's limit the process sees fewer cores than the machine.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = std::min(cores, CPU_COUNT(&allowed));
#endif
  const int machine = static_cast<int>(std::thread::hardware_concurrency());
  double load = machine; // unknown: none idle
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(file, "%lf", &load) != 1) load = machine;
    std::fclose(file);
  }
  return std::max(0, std::min(cores, machine - static_cast<int>(std::ceil(load))));
}

} // namespace trix::ai
