// The message frame: header layout, what cannot be framed, and splitting packets into frames.
#include <gtest/gtest.h>

#include "net/wire/MessageFrame.h"

namespace Corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pins the frame format byte by byte: BuildFrame puts a header before a payload, and ParseFrames
// cuts a packet back into frames. Building yields nothing when the payload cannot be described,
// while parsing keeps the frames it could read and reports through a flag whether the packet ended
// cleanly.
TEST(Frame, HeaderIsPayloadLengthThenTypeLittleEndian) {
  NetworkWriter payload;
  payload.Packed(7);
  payload.Bool(true);
  const auto frame = BuildFrame(30740, payload);
  ASSERT_TRUE(frame);
  // 30740 is 0x7814, sent as 0x14, 0x78; the two payload bytes give the length 2, 0.
  EXPECT_EQ(*frame, (Bytes{2, 0, 0x14, 0x78, 7, 1}));
}

TEST(Frame, FailedPayloadOrOversizedPayloadCannotBeFramed) {
  NetworkWriter failed;
  // Too long for the writer, whose failed state must carry over into BuildFrame.
  failed.String(std::string(40000, 'x'));
  EXPECT_FALSE(BuildFrame(1, failed));
  EXPECT_FALSE(BuildFrame(1, Bytes(65536, 0)));
  // 65535 is the largest length the 16-bit field can hold.
  EXPECT_TRUE(BuildFrame(1, Bytes(65535, 0)));
}

TEST(Frame, PacketsSplitIntoWholeFramesAndStopAtACutShortOne) {
  struct Case {
    const char* what;
    Bytes packet;
    std::vector<std::uint16_t> types;
    bool complete;
  };
  const std::vector<Case> cases = {
      {"empty packet", {}, {}, true},
      {"one frame", {1, 0, 150, 0, 9}, {150}, true},
      {"empty payload", {0, 0, 110, 0}, {110}, true},
      {"two frames", {0, 0, 110, 0, 1, 0, 111, 0, 4}, {110, 111}, true},
      {"header cut short", {1, 0, 150}, {}, false},
      {"length beyond the packet", {9, 0, 150, 0, 1, 2}, {}, false},
      {"good frame then garbage", {0, 0, 110, 0, 0xFF}, {110}, false},
  };
  for (const auto& c : cases) {
    const ParsedFrames parsed = ParseFrames(c.packet);
    std::vector<std::uint16_t> types;
    for (const auto& frame : parsed.frames) types.push_back(frame.msgType);
    EXPECT_EQ(types, c.types) << c.what;
    EXPECT_EQ(parsed.complete, c.complete) << c.what;
  }
  // The first frame ends after the 9; the last four bytes are an empty frame of type 1.
  const Bytes packet{1, 0, 150, 0, 9, 0, 0, 1, 0};
  const ParsedFrames parsed = ParseFrames(packet);
  ASSERT_EQ(parsed.frames.size(), 2u);
  EXPECT_EQ(parsed.frames[0].payload.size(), 1u);
  EXPECT_EQ(parsed.frames[0].payload[0], 9);
  EXPECT_TRUE(parsed.frames[1].payload.empty());
}

} // namespace
} // namespace Corvane
