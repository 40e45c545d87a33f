#include "net/transport/NetworkLoop.h"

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

NetworkLoop::RemotePost NetworkLoop::MakeRemotePost() {
  // The executor is safe to use from any thread; Io() also makes polls look at it.
  auto executor = _core->Io().get_executor();
  return [executor](std::function<void()> work) { boost::asio::post(executor, std::move(work)); };
}

} // namespace Corvane
