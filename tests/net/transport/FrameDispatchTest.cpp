// The one dispatch path of every transport: frames of a packet reach the handlers in
// order while the connection is served, the layer's own types never do, oversized or
// cut-short input is dropped with one log line per connection.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "NetTestSupport.h"
#include "engine/core/Debug.h"
#include "net/transport/HandlerRegistry.h"
#include "net/transport/NetworkMessageType.h"
#include "net/transport/detail/FrameDispatch.h"
#include "net/wire/MessageFrame.h"

namespace Corvane {
namespace {

using testing::RecordingConnection;

std::vector<std::uint8_t> Packet(std::initializer_list<std::uint16_t> types, std::size_t payloadBytes = 1) {
  std::vector<std::uint8_t> packet;
  for (std::uint16_t type : types) {
    auto frame = BuildFrame(type, std::vector<std::uint8_t>(payloadBytes, 7));
    packet.insert(packet.end(), frame->begin(), frame->end());
  }
  return packet;
}

class FrameDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::uint16_t type : {NetworkMessageType::Connected, NetworkMessageType::Disconnected,
                               NetworkMessageType::Error, std::uint16_t{150}, std::uint16_t{151}}) {
      registry->Register(type, [this](NetworkMessage& m) {
        seen.push_back(m.msgType);
        if (m.msgType == 151 && closeOn151) m.connection->Disconnect();
      });
    }
  }

  std::shared_ptr<HandlerRegistry> registry = std::make_shared<HandlerRegistry>();
  std::shared_ptr<RecordingConnection> connection = std::make_shared<RecordingConnection>(1);
  std::vector<std::uint16_t> seen;
  bool closeOn151 = false;
};

TEST_F(FrameDispatch, FramesArriveInOrderAndTheLayersOwnTypesNever) {
  detail::DispatchPacket(registry, connection,
                         Packet({150, NetworkMessageType::Connected, 151, NetworkMessageType::Disconnected,
                                 NetworkMessageType::Error, 150}));
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{150, 151, 150}));
}

TEST_F(FrameDispatch, AHandlerThatEndsTheConnectionOrItsServiceEndsThePacket) {
  closeOn151 = true;
  detail::DispatchPacket(registry, connection, Packet({150, 151, 150, 150}));
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{150, 151}));

  seen.clear();
  auto other = std::make_shared<RecordingConnection>(2);
  bool served = true;
  registry->Register(150, [&](NetworkMessage& m) {
    seen.push_back(m.msgType);
    served = false; // handed back, or the server shut down
  });
  detail::DispatchPacket(registry, other, Packet({150, 150}), [&] { return served; });
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{150}));
}

TEST_F(FrameDispatch, BadInputIsDroppedWithOneLinePerConnection) {
  engine::LogCapture log;
  auto cut = Packet({150, 150});
  cut.pop_back();
  for (int i = 0; i < 3; ++i) detail::DispatchPacket(registry, connection, cut);
  // The whole frames before the cut still count.
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{150, 150, 150}));
  EXPECT_EQ(log.Count("Dropped a cut-short frame from connection 1"), 1);

  seen.clear();
  auto other = std::make_shared<RecordingConnection>(2);
  const auto oversized = Packet({150}, MaxFrameBytes - FrameHeaderBytes + 1);
  for (int i = 0; i < 3; ++i) detail::DispatchPacket(registry, other, oversized);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(log.Count("Dropped a packet over 1440 bytes from connection 2"), 1);
  EXPECT_EQ(log.Lines().size(), 2u);

  // One whole frame of the largest size is taken.
  detail::DispatchPacket(registry, other, Packet({150}, MaxFrameBytes - FrameHeaderBytes));
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{150}));
}

} // namespace
} // namespace Corvane
