#pragma once
// Counts the transports of one NetworkLoop keep for monitoring; plain numbers bumped on
// the loop thread where the event happens, read when a metrics page is written.

#include <cstdint>

namespace Corvane {

struct TransportStats {
  // Outgoing frames refused at send because they are over one packet.
  std::uint64_t framesRefusedOutgoing = 0;
  // Incoming messages over one frame (the WebSocket connection is closed for it).
  std::uint64_t framesRefusedIncoming = 0;
  // Connections closed because their peer did not read and the send queue filled.
  std::uint64_t closedForSendQueue = 0;
};

} // namespace Corvane
