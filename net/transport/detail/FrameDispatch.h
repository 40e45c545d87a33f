#pragma once
// The one path from a received packet to the handlers, for every transport: the packet
// is split into frames, the layer's own event types are skipped (no peer may fake them),
// each frame goes to the registry while the connection is still served, and a cut-short
// tail is reported once per connection. Internal to the transports.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "net/transport/HandlerRegistry.h"
#include "net/transport/NetworkConnection.h"

namespace Corvane::detail {

// stillServed (optional) is asked before each frame besides the connection being up: a
// handler may hand the connection back or shut the endpoint down.
void DispatchPacket(const std::shared_ptr<const HandlerRegistry>& registry, const ConnectionPtr& connection,
                    std::span<const std::uint8_t> packet, const std::function<bool()>& stillServed = {});

} // namespace Corvane::detail
