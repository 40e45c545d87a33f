// The handler registry: one handler per type, what a handler sees, and handlers that remove
// themselves or their registry while running.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NetTestSupport.h"
#include "net/transport/HandlerRegistry.h"

namespace Corvane {
namespace {

using testing::RecordingConnection;

// Exercises the table that maps a message type to its handler. Dispatch looks the type up, hands
// the handler a message made of type, connection and payload reader, and returns false when
// nothing is registered. Handlers may change or destroy the registry in the middle of a call, so
// the running one has to stay alive by itself.
TEST(HandlerRegistry, OneHandlerPerTypeAndUnknownTypesAreDropped) {
  HandlerRegistry registry;
  auto connection = std::make_shared<RecordingConnection>(1);
  std::string calls;
  registry.Register(110, [&](NetworkMessage&) { calls += "a"; });
  registry.Register(110, [&](NetworkMessage&) { calls += "b"; });
  EXPECT_TRUE(registry.Dispatch(110, connection, {}));
  EXPECT_FALSE(registry.Dispatch(111, connection, {}));
  registry.Unregister(110);
  EXPECT_FALSE(registry.Dispatch(110, connection, {}));
  EXPECT_EQ(calls, "b");
}

TEST(HandlerRegistry, HandlerSeesItsConnectionAndOnlyItsPayload) {
  HandlerRegistry registry;
  auto connection = std::make_shared<RecordingConnection>(7);
  // The string's length 3 comes first. A span of 4 bytes leaves only "ab", so the read fails; 5
  // bytes hold "abc", and what follows lies outside the payload.
  const std::vector<std::uint8_t> bytes{3, 0, 'a', 'b', 'c', 1, 0, 'z'};
  bool read = true;
  std::string text;
  registry.Register(150, [&](NetworkMessage& message) {
    EXPECT_EQ(message.msgType, 150);
    EXPECT_EQ(message.connection->ConnectionId(), 7);
    read = message.reader.String(text);
  });
  // The payload ends inside the string: the reader must not see the bytes after it.
  registry.Dispatch(150, connection, std::span<const std::uint8_t>(bytes.data(), 4));
  EXPECT_FALSE(read);
  registry.Dispatch(150, connection, std::span<const std::uint8_t>(bytes.data(), 5));
  EXPECT_TRUE(read);
  EXPECT_EQ(text, "abc");
}

TEST(HandlerRegistry, HandlerMayRemoveItselfOrDestroyItsRegistryWhileRunning) {
  auto registry = std::make_unique<HandlerRegistry>();
  auto connection = std::make_shared<RecordingConnection>(1);
  std::string witness = "alive";
  int runs = 0;
  // witness is captured by copy, so it lives in the handler object; reading it after Unregister
  // shows that the object still exists.
  registry->Register(120, [&, witness](NetworkMessage&) {
    registry->Unregister(120);
    ++runs;
    EXPECT_EQ(witness, "alive") << "the running handler's captures outlive its removal";
  });
  registry->Dispatch(120, connection, {});
  // Finds no handler any more, so runs stays at 1.
  registry->Dispatch(120, connection, {});
  EXPECT_EQ(runs, 1);

  registry->Register(121, [&, witness](NetworkMessage&) {
    // Destroys the registry while its own Dispatch is still on the stack.
    registry.reset();
    EXPECT_EQ(witness, "alive");
  });
  registry->Dispatch(121, connection, {});
  EXPECT_EQ(registry, nullptr);
}

} // namespace
} // namespace Corvane
