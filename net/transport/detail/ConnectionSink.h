#pragma once
// Where a connection delivers what it receives: its listener or, after a hand-over, a
// server. Internal to the transports.

#include <cstdint>
#include <span>

#include "net/transport/NetworkConnection.h"

namespace Corvane::detail {

class ConnectionSink {
 public:
  virtual ~ConnectionSink() = default;
  // One received packet (WebSocket message), not yet split into frames.
  virtual void OnPacket(const ConnectionPtr& connection, std::span<const std::uint8_t> packet) = 0;
  virtual void OnClosed(const ConnectionPtr& connection) = 0;
};

} // namespace Corvane::detail
