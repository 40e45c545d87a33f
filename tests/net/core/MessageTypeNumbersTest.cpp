// The messaging layer's own types keep their numbers; only the connection events are raised locally.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "net/transport/NetworkMessageType.h"

namespace Corvane {
namespace {

// The layer's own numbers; the messages' numbers are checked against their tables
// (tests/match/MessageTablesTest.cpp).
TEST(MessageTypeNumbers, LayerEventsKeepTheirWireNumbers) {
  EXPECT_EQ(NetworkMessageType::Connected, 32);
  EXPECT_EQ(NetworkMessageType::Disconnected, 33);
  EXPECT_EQ(NetworkMessageType::Error, 34);
  EXPECT_EQ(NetworkMessageType::SceneChange, 39);
}

// Only connection events are the layer's own; a scene change comes from the peer.
TEST(MessageTypeNumbers, OnlyConnectionEventsAreRaisedLocally) {
  const std::set<std::uint16_t> local = {32, 33, 34};
  for (std::uint16_t type : {0, 31, 32, 33, 34, 35, 39, 150, 30740})
    EXPECT_EQ(NetworkMessageType::IsLocalEvent(type), local.count(type) == 1) << type;
}

} // namespace
} // namespace Corvane
