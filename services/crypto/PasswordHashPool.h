#pragma once
// PasswordHashPool: a few worker threads for the password derivations, so the master's
// loop keeps serving while logins and registrations are hashed. A job's work runs on a
// worker and may touch only what it captured (the bytes to hash and its result); its
// completion runs later on the loop, through the loop's remote post. No other state
// crosses threads. With 0 workers the work runs on the loop at once and the completion
// still comes on a later poll.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace trix {

class PasswordHashPool {
 public:
  using RemotePost = std::function<void(std::function<void()>)>;

  PasswordHashPool(int workers, RemotePost post);
  // Joins the workers; completions not yet run are dropped.
  ~PasswordHashPool();
  PasswordHashPool(const PasswordHashPool&) = delete;
  PasswordHashPool& operator=(const PasswordHashPool&) = delete;

  void Run(std::function<void()> work, std::function<void()> done);
  int Workers() const { return static_cast<int>(_threads.size()); }

 private:
  struct Job {
    std::function<void()> work;
    std::function<void()> done;
  };
  // Lives as long as a completion might still arrive; tells it whether the pool is gone.
  struct Alive {};

  void WorkerMain();

  RemotePost _post;
  std::shared_ptr<Alive> _alive = std::make_shared<Alive>();
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<Job> _jobs;
  bool _stopping = false;
  std::vector<std::thread> _threads;
};

} // namespace trix
