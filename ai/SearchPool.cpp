#include "ai/SearchPool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trix::ai {

SearchPool::SearchPool(int threads) {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  for (int t = 1; t < threads; ++t) _workers.emplace_back([this] { Work(); });
#else
  (void)threads;
#endif
}

SearchPool::~SearchPool() {
  {
    const std::lock_guard lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  for (std::thread& worker : _workers) worker.join();
}

void SearchPool::Run(int count, int use, const std::function<void(int)>& job) {
  if (_workers.empty() || use <= 1 || count <= 1) {
    for (int i = 0; i < count; ++i) job(i);
    return;
  }
  std::unique_lock lock(_mutex);
  _job = &job;
  _count = count;
  _next = 0;
  _running = 0;
  _allowed = std::min(use - 1, static_cast<int>(_workers.size()));
  _joined = 0;
  ++_generation;
  lock.unlock();
  _wake.notify_all();
  lock.lock();
  while (TakeJob(lock)) {
  }
  _done.wait(lock, [this] { return _next >= _count && _running == 0; });
  _job = nullptr;
  _count = 0;
}

// With the lock held: runs the next job, if any, without it.
bool SearchPool::TakeJob(std::unique_lock<std::mutex>& lock) {
  if (_next >= _count) return false;
  const int index = _next++;
  ++_running;
  const std::function<void(int)>* job = _job;
  lock.unlock();
  (*job)(index);
  lock.lock();
  --_running;
  if (_next >= _count && _running == 0) _done.notify_all();
  return true;
}

void SearchPool::Work() {
  unsigned seen = 0;
  std::unique_lock lock(_mutex);
  for (;;) {
    _wake.wait(lock, [&] { return _stop || _generation != seen; });
    if (_stop) return;
    seen = _generation;
    if (_joined >= _allowed) continue;
    ++_joined;
    while (TakeJob(lock)) {
    }
  }
}

int IdleCores() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  double load = cores; // unknown: none idle
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(file, "%lf", &load) != 1) load = cores;
    std::fclose(file);
  }
  return std::max(0, cores - static_cast<int>(std::ceil(load)));
}

} // namespace trix::ai
