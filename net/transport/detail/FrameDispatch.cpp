#include "net/transport/detail/FrameDispatch.h"

#include <string>

#include "engine/core/Debug.h"
#include "net/transport/NetworkMessageType.h"
#include "net/wire/MessageFrame.h"

namespace Corvane::detail {

void DispatchPacket(const std::shared_ptr<const HandlerRegistry>& registry, const ConnectionPtr& connection,
                    std::span<const std::uint8_t> packet, const std::function<bool()>& stillServed) {
  if (!registry || !connection) return;
  // Both transports cap what they take at one frame; this keeps the promise for any other.
  if (packet.size() > MaxFrameBytes) {
    if (connection->NoteFaultReported())
      engine::Debug::LogWarning("Dropped a packet over " + std::to_string(MaxFrameBytes) + " bytes from connection " +
                                std::to_string(connection->ConnectionId()));
    return;
  }
  const ParsedFrames parsed = ParseFrames(packet);
  // Held for the whole packet: a handler may end the endpoint that owns the registry.
  const std::shared_ptr<const HandlerRegistry> held = registry;
  for (const MessageFrame& frame : parsed.frames) {
    if (!connection->IsConnected() || (stillServed && !stillServed())) return;
    if (NetworkMessageType::IsLocalEvent(frame.msgType)) continue;
    held->Dispatch(frame.msgType, connection, frame.payload);
  }
  // One line per connection: a peer sending garbage must not fill the log.
  if (!parsed.complete && connection->NoteFaultReported())
    engine::Debug::LogWarning("Dropped a cut-short frame from connection " +
                              std::to_string(connection->ConnectionId()));
}

} // namespace Corvane::detail
