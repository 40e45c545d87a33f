#pragma once
// The frame every message travels in:
//   offset 0: uint16 payload length (little-endian, header not counted)
//   offset 2: uint16 message type (little-endian)
//   offset 4: payload
// A frame must fit in one packet of the transport: MaxFrameBytes including the header.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "net/wire/NetworkWriter.h"

namespace Corvane {

inline constexpr std::size_t FrameHeaderBytes = 4;
// Also the most a transport takes in one packet or WebSocket message.
inline constexpr std::size_t MaxFrameBytes = 1440;
// The largest payload the header can name.
inline constexpr std::size_t MaxPayloadBytes = 0xFFFF;

struct MessageFrame {
  std::uint16_t msgType = 0;
  std::span<const std::uint8_t> payload;
};

// Header + payload; absent when the payload cannot be framed (a failed writer, or more
// than 65535 bytes). The packet-size limit is checked by the sender, not here.
std::optional<std::vector<std::uint8_t>> BuildFrame(std::uint16_t msgType, std::span<const std::uint8_t> payload);
std::optional<std::vector<std::uint8_t>> BuildFrame(std::uint16_t msgType, const NetworkWriter& payload);

// Splits a received packet into frames, in order. A packet normally holds exactly one;
// parsing stops at the first frame whose header or payload is cut short, and `complete`
// tells whether every byte belonged to a whole frame.
struct ParsedFrames {
  std::vector<MessageFrame> frames;
  bool complete = true;
};
ParsedFrames ParseFrames(std::span<const std::uint8_t> packet);

} // namespace Corvane
