#pragma once
// Worker threads for the search: runs the jobs of one batch (the deals of a decision) on
// the caller and its workers and returns when all are done. Which thread runs a job never
// changes its result, so a decision is the same with any number of threads. Without
// thread support (the browser) everything runs on the caller.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace trix::ai {

class SearchPool {
 public:
  // threads: the most that work at once, the caller included (1: no workers).
  explicit SearchPool(int threads);
  ~SearchPool();
  SearchPool(const SearchPool&) = delete;
  SearchPool& operator=(const SearchPool&) = delete;

  int Threads() const { return static_cast<int>(_workers.size()) + 1; }
  // Calls job(0) .. job(count - 1), each once, on at most `use` threads.
  void Run(int count, int use, const std::function<void(int)>& job);

 private:
  void Work();
  bool TakeJob(std::unique_lock<std::mutex>& lock);

  std::vector<std::thread> _workers;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _done;
  const std::function<void(int)>* _job = nullptr;
  int _count = 0;
  int _next = 0;
  int _running = 0;
  int _allowed = 0; // workers that may join the current batch
  int _joined = 0;
  unsigned _generation = 0;
  bool _stop = false;
};

// Cores this machine leaves idle now (its processors minus the running load), at least 0.
int IdleCores();

} // namespace trix::ai
