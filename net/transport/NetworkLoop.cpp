#include "net/transport/NetworkLoop.h"

#include "net/transport/detail/LoopCore.h"

namespace Corvane {

NetworkLoop::NetworkLoop() : _core(std::make_shared<detail::LoopCore>()) {}

NetworkLoop::~NetworkLoop() = default;

NetworkLoop& NetworkLoop::Default() {
  static NetworkLoop loop;
  return loop;
}

void NetworkLoop::Poll(double maxWaitSeconds) { _core->Poll(maxWaitSeconds); }

} // namespace Corvane
