#pragma once
// Worker threads for the search: runs the jobs of one batch (the deals of a decision) on
// the caller and its workers and returns when all are done. Which thread runs a job never
// changes its result, so a decision is the same with any number of threads. Batches are
// short (a few hundred microseconds), so between them the workers wait awake a moment
// before they sleep, and jobs are taken without a lock. Without thread support (the
// browser) everything runs on the caller.

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
  void Work(int worker);
  // Runs jobs of the batch `generation` until none is left to take.
  void TakeJobs(std::uint32_t generation);
  bool WaitForBatch(std::uint32_t& seen, int worker);

  std::vector<std::thread> _workers;
  // The batch's generation (high half), its count of jobs and the next job to take (16
  // bits each), in one word so that a late worker can never take a job of a batch that
  // has ended.
  std::atomic<std::uint64_t> _state{0};
  std::atomic<const std::function<void(int)>*> _job{nullptr};
  std::atomic<int> _use{0};
  std::atomic<int> _finished{0};
  std::atomic<bool> _stop{false};
  std::mutex _mutex;
  std::condition_variable _wake;
  int _sleeping = 0; // workers asleep on _wake, under _mutex
};

// Cores this process may use that the machine leaves idle now (the cores it may run on
// minus the running load), at least 0.
int IdleCores();

} // namespace trix::ai
