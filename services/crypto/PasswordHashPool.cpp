/*
 * Runs jobs on a fixed set of threads and hands each completion to _post. Run queues a job,
 * WorkerMain takes it out and does the work, and _mutex guards the queue and the stop flag.
 */
#include "services/crypto/PasswordHashPool.h"

#include <utility>

namespace trix {

PasswordHashPool::PasswordHashPool(int workers, RemotePost post) : _post(std::move(post)) {
  for (int i = 0; i < workers; ++i) _threads.emplace_back([this] { WorkerMain(); });
}

PasswordHashPool::~PasswordHashPool() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
    // Queued jobs are dropped without their done; one already running is finished, as join waits
    // for it.
    _jobs.clear();
  }
  _wake.notify_all();
  for (auto& thread : _threads) thread.join();
}

void PasswordHashPool::Run(std::function<void()> work, std::function<void()> done) {
  if (_threads.empty()) {
    // Without threads the work blocks the caller, but done is still posted, not called from here.
    work();
    std::weak_ptr<Alive> alive = _alive;
    _post([alive, done = std::move(done)] {
      if (!alive.expired()) done();
    });
    return;
  }
  {
    std::lock_guard lock(_mutex);
    _jobs.push_back(Job{std::move(work), std::move(done)});
  }
  _wake.notify_one();
}

void PasswordHashPool::WorkerMain() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(_mutex);
      // The predicate also covers spurious wake-ups and jobs queued before the wait began.
      _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
      if (_stopping) return;
      job = std::move(_jobs.front());
      _jobs.pop_front();
    }
    job.work();
    // The weak pointer is only locked on the loop, after the pool may have gone.
    std::weak_ptr<Alive> alive = _alive;
    _post([alive, done = std::move(job.done)] {
      if (!alive.expired()) done();
    });
  }
}

} // namespace trix
