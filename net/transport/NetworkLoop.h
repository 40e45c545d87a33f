#pragma once
// NetworkLoop: the one waiting point of every socket of the process (ENet hosts of the
// listeners and client connections, the WebSocket acceptor and sockets). Register it
// once as the main loop's poller:  mainLoop.AddPoller(&NetworkLoop::Default());
//
// Poll(maxWaitSeconds) delivers everything that has arrived (messages, connection
// events, errors) on the calling thread, waiting up to maxWaitSeconds for the first
// input when nothing is ready. While ENet peers exist it never waits past the next time
// ENet must be serviced (an acknowledgement, resend or ping of one of its peers), so an
// idle process with quiet peers wakes about twice a second. What handlers send is
// flushed before Poll returns.
//
// Default() is the process's loop; tests may make their own and hand it to the
// servers and clients they build.

#include <functional>
#include <memory>

#include "engine/core/MainLoop.h"
#include "net/transport/TransportStats.h"

namespace Corvane {

namespace detail {
class LoopCore;
}

class NetworkLoop final : public engine::LoopPoller {
 public:
  NetworkLoop();
  ~NetworkLoop() override;
  NetworkLoop(const NetworkLoop&) = delete;
  NetworkLoop& operator=(const NetworkLoop&) = delete;

  static NetworkLoop& Default();

  void Poll(double maxWaitSeconds) override;

  // Runs work on this loop's thread; the one way for another thread (the password
  // workers) to hand a result back. Any thread may call the returned function; what it
  // posts runs at a later poll, waking a poll that waits. Make it on the loop's thread.
  using RemotePost = std::function<void(std::function<void()>)>;
  RemotePost MakeRemotePost();

  // Runs onReadable on this loop's thread each time fd has become readable, until the
  // returned watch is destroyed (it does not close fd). For wake-ups of the process's
  // own, such as a signal's pipe: a poll that sleeps wakes for them.
  class ReadableWatch {
   public:
    virtual ~ReadableWatch() = default;
  };
  std::unique_ptr<ReadableWatch> WatchReadable(int fd, std::function<void()> onReadable);

  // What the transports of this loop counted (refused frames, full send queues).
  const TransportStats& Stats() const;

  // Transport plumbing.
  const std::shared_ptr<detail::LoopCore>& Core() const { return _core; }

 private:
  std::shared_ptr<detail::LoopCore> _core;
};

} // namespace Corvane
