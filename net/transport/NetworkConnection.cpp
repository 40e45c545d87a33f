/*
 * Builds a message into a frame once and passes it to the transport's SendFrame; the Send
 * overloads end in the one taking an OutgoingFrame, which logs and refuses what cannot go out.
 */
#include "net/transport/NetworkConnection.h"

#include "engine/core/Debug.h"
#include "net/wire/MessageFrame.h"

namespace Corvane {

OutgoingFrame::OutgoingFrame(std::uint16_t msgType, const NetworkWriter& payload) : _msgType(msgType) {
  auto frame = BuildFrame(msgType, payload);
  if (!frame) {
    _problem = "its fields cannot be written";
  } else if (frame->size() > MaxFrameBytes) {
    _tooLarge = true;
    _problem =
        "its frame of " + std::to_string(frame->size()) + " bytes exceeds " + std::to_string(MaxFrameBytes) + " bytes";
  } else {
    _bytes = std::move(*frame);
  }
}

bool NetworkConnection::Send(std::uint16_t msgType) { return Send(msgType, NetworkWriter()); }

bool NetworkConnection::Send(std::uint16_t msgType, const NetworkWriter& payload) {
  return Send(OutgoingFrame(msgType, payload));
}

bool NetworkConnection::Send(const OutgoingFrame& frame) {
  if (!frame.Sendable()) {
    // Only oversized frames are counted; a record that could not be written is logged but leaves
    // the counter alone.
    if (_stats && frame.TooLarge()) ++_stats->framesRefusedOutgoing;
    engine::Debug::LogErrorFormat("Message {0} to connection {1} not sent: {2}", frame.MsgType(), ConnectionId(),
                                  frame.Problem());
    return false;
  }
  if (!IsConnected()) {
    engine::Debug::LogErrorFormat("Message {0} to connection {1} not sent: the connection is not up", frame.MsgType(),
                                  ConnectionId());
    return false;
  }
  // SendFrame takes its vector by value, so this copy leaves the frame intact for the next
  // connection of a fan-out.
  return SendFrame(frame.Bytes());
}

} // namespace Corvane
