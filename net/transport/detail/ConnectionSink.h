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
  virtual void OnFrame(const ConnectionPtr& connection, std::uint16_t msgType,
                       std::span<const std::uint8_t> payload) = 0;
  virtual void OnClosed(const ConnectionPtr& connection) = 0;
};

} // namespace Corvane::detail
