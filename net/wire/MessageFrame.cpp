/*
 * Packs one message behind its four-byte header and splits received packets back into messages.
 * Both directions assemble the little-endian numbers byte by byte, so the host's byte order does
 * not matter.
 */
#include "net/wire/MessageFrame.h"

namespace Corvane {

std::optional<std::vector<std::uint8_t>> BuildFrame(std::uint16_t msgType, std::span<const std::uint8_t> payload) {
  // Checked before the cast below, which would otherwise cut 65536 down to a length of 0.
  if (payload.size() > MaxPayloadBytes) return std::nullopt;
  std::vector<std::uint8_t> frame;
  frame.reserve(FrameHeaderBytes + payload.size());
  const auto length = static_cast<std::uint16_t>(payload.size());
  // Low byte first: a length of 300 is written as 0x2C, 0x01.
  frame.push_back(static_cast<std::uint8_t>(length & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(length >> 8));
  frame.push_back(static_cast<std::uint8_t>(msgType & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(msgType >> 8));
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

std::optional<std::vector<std::uint8_t>> BuildFrame(std::uint16_t msgType, const NetworkWriter& payload) {
  if (!payload.Ok()) return std::nullopt;
  return BuildFrame(msgType, std::span<const std::uint8_t>(payload.Data()));
}

ParsedFrames ParseFrames(std::span<const std::uint8_t> packet) {
  ParsedFrames parsed;
  std::size_t pos = 0;
  while (pos < packet.size()) {
    if (packet.size() - pos < FrameHeaderBytes) {
      parsed.complete = false;
      break;
    }
    const std::size_t length = packet[pos] | (static_cast<std::size_t>(packet[pos + 1]) << 8);
    const auto msgType = static_cast<std::uint16_t>(packet[pos + 2] | (packet[pos + 3] << 8));
    pos += FrameHeaderBytes;
    // pos never exceeds the packet size, so the subtraction cannot wrap. Frames parsed earlier are
    // kept.
    if (packet.size() - pos < length) {
      parsed.complete = false;
      break;
    }
    // The payload is a view into packet, not a copy, so the packet's bytes must outlive the parsed
    // frames.
    parsed.frames.push_back(MessageFrame{msgType, packet.subspan(pos, length)});
    pos += length;
  }
  return parsed;
}

} // namespace Corvane
