// Feeds arbitrary packets through the frame parser, the server's dispatch and every
// record reader of the net layer.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "RecordFuzz.h"
#include "net/core/BaseServer.h"
#include "net/core/Property.h"
#include "net/core/SendPlayerDataMessage.h"
#include "net/roles/RegisterZoneServerMessage.h"
#include "net/transport/NetworkMessageType.h"
#include "net/wire/MessageFrame.h"

namespace Corvane {
namespace {

// A connection without a socket. It reports itself connected and accepts what it is given, so a
// handler that answers goes through its sending code while the bytes are dropped.
class NullConnection final : public NetworkConnection {
 public:
  NullConnection() : NetworkConnection(1, 0) {}
  bool IsConnected() const override { return true; }
  std::string Address() const override { return {}; }
  void Disconnect() override {}

 private:
  bool SendFrame(std::vector<std::uint8_t>) override { return true; }
};

// Wraps the array readers in a record, because FuzzRecord works on one record type at a time.
struct PropertyList {
  std::vector<Property> items;
  std::vector<std::int32_t> numbers;
  std::vector<std::string> texts;
  template <class Stream>
  bool Serialize(Stream& s) {
    // The arrays are read in this order and the first failure ends the read.
    return s.Array(items) && s.Array(numbers) && s.Array(texts);
  }
};

void FuzzPayload(std::span<const std::uint8_t> payload) {
  fuzzing::FuzzRecord<Property>(payload);
  fuzzing::FuzzRecord<SendPlayerDataMessage>(payload);
  fuzzing::FuzzRecord<ErrorMessage>(payload);
  fuzzing::FuzzRecord<RegisterZoneServerMessage>(payload);
  fuzzing::FuzzRecord<PropertyList>(payload);
}

} // namespace
} // namespace Corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Corvane;
  // The statics are built on the first input and kept for later ones, which saves a server start
  // per run. The loop comes before the server that uses it, and so is also destroyed after it.
  static NetworkLoop loop;
  static BaseServer server(loop);
  // The initializer of a local static runs once, so Start is called for the first input only.
  static const bool started = [] {
    server.Start();
    return true;
  }();
  (void)started;
  static const auto connection = std::make_shared<NullConnection>();

  const std::span<const std::uint8_t> packet(data, size);
  const ParsedFrames parsed = ParseFrames(packet);
  std::size_t covered = 0;
  for (const MessageFrame& frame : parsed.frames) {
    // A payload must be a view into the packet itself. Aborting is what makes the fuzzer keep the
    // input as a failure.
    if (frame.payload.data() < data || frame.payload.data() + frame.payload.size() > data + size) std::abort();
    covered += FrameHeaderBytes + frame.payload.size();
    FuzzPayload(frame.payload);
    // The types a peer may send reach the base server's own handlers.
    if (!NetworkMessageType::IsLocalEvent(frame.msgType))
      server.Server().Dispatch(frame.msgType, connection, frame.payload);
  }
  // Headers and payloads together must account for the packet exactly when the parser calls it
  // complete. Two frames with payloads of 3 and 5 bytes cover 2 * FrameHeaderBytes + 8; one stray
  // byte after them must give complete == false. An empty packet covers 0 of 0 bytes and must be
  // complete.
  if (parsed.complete != (covered == size)) std::abort();
  // The raw packet goes to the readers too, so they get input even when no frame can be parsed
  // from it.
  FuzzPayload(packet);
  // Keep the player list from growing across runs.
  server.players.clear();
  return 0;
}
