/*
 * Gives the public loop its Asio side: polling is left to the shared LoopCore, while descriptor
 * watches and work posted from other threads are queued on that core's io_context.
 */
#include "net/transport/NetworkLoop.h"

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>

#include "net/transport/detail/LoopCore.h"

namespace Corvane {

NetworkLoop::NetworkLoop() : _core(std::make_shared<detail::LoopCore>()) {}

NetworkLoop::~NetworkLoop() = default;

NetworkLoop& NetworkLoop::Default() {
  static NetworkLoop loop;
  return loop;
}

const TransportStats& NetworkLoop::Stats() const { return *_core->Stats(); }

void NetworkLoop::Poll(double maxWaitSeconds) { _core->Poll(maxWaitSeconds); }

namespace {

class DescriptorWatch final : public NetworkLoop::ReadableWatch, public std::enable_shared_from_this<DescriptorWatch> {
 public:
  DescriptorWatch(boost::asio::io_context& io, int fd, std::function<void()> onReadable)
      : _watch(io), _onReadable(std::move(onReadable)) {
    boost::system::error_code ignored;
    _watch.assign(fd, ignored);
  }
  ~DescriptorWatch() override { Stop(); }

  // One wait reports once, so the callback arms the next one. It holds only a weak pointer,
  // because a pending wait must not keep a stopped watch alive. The constructor cannot call this:
  // shared_from_this needs an existing shared_ptr.
  void Arm() {
    std::weak_ptr<DescriptorWatch> weak = shared_from_this();
    _watch.async_wait(boost::asio::posix::stream_descriptor::wait_read, [weak](const boost::system::error_code& error) {
      auto alive = weak.lock();
      if (!alive || error || !alive->_watch.is_open()) return;
      alive->_onReadable();
      // onReadable may have destroyed its own handle, which releases the descriptor; then no
      // further wait is started.
      if (alive->_watch.is_open()) alive->Arm();
    });
  }
  void Stop() {
    // Stop can run twice, from the handle and again from the destructor; the second call finds the
    // descriptor already released.
    if (!_watch.is_open()) return;
    boost::system::error_code ignored;
    _watch.cancel(ignored);
    // The descriptor stays its owner's.
    _watch.release();
  }

 private:
  boost::asio::posix::stream_descriptor _watch;
  std::function<void()> _onReadable;
};

// The owner's handle: ends the watch; the pending wait finds it gone.
class WatchHandle final : public NetworkLoop::ReadableWatch {
 public:
  explicit WatchHandle(std::shared_ptr<DescriptorWatch> watch) : _watch(std::move(watch)) {}
  ~WatchHandle() override { _watch->Stop(); }

 private:
  std::shared_ptr<DescriptorWatch> _watch;
};

} // namespace

std::unique_ptr<NetworkLoop::ReadableWatch> NetworkLoop::WatchReadable(int fd, std::function<void()> onReadable) {
  auto watch = std::make_shared<DescriptorWatch>(_core->Io(), fd, std::move(onReadable));
  watch->Arm();
  return std::make_unique<WatchHandle>(std::move(watch));
}

NetworkLoop::RemotePost NetworkLoop::MakeRemotePost() {
  // The executor is safe to use from any thread; Io() also makes polls look at it.
  auto executor = _core->Io().get_executor();
  // Unlike dispatch, post does not run the work inside the call, even when the caller is on the
  // loop's thread.
  return [executor](std::function<void()> work) { boost::asio::post(executor, std::move(work)); };
}

} // namespace Corvane
