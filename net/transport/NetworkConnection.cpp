#include "net/transport/NetworkConnection.h"

#include "engine/Debug.h"
#include "net/wire/MessageFrame.h"

namespace Corvane {

bool NetworkConnection::Send(std::uint16_t msgType) { return Send(msgType, NetworkWriter()); }

bool NetworkConnection::Send(std::uint16_t msgType, const NetworkWriter& payload) {
  auto frame = BuildFrame(msgType, payload);
  if (!frame) {
    engine::Debug::LogErrorFormat("Message {0} to connection {1} not sent: its fields cannot be written", msgType,
                                  ConnectionId());
    return false;
  }
  if (frame->size() > MaxFrameBytes) {
    engine::Debug::LogErrorFormat("Message {0} to connection {1} not sent: its frame of {2} bytes exceeds {3} bytes",
                                  msgType, ConnectionId(), frame->size(), MaxFrameBytes);
    return false;
  }
  if (!IsConnected()) {
    engine::Debug::LogErrorFormat("Message {0} to connection {1} not sent: the connection is not up", msgType,
                                  ConnectionId());
    return false;
  }
  return SendFrame(std::move(*frame));
}

} // namespace Corvane
