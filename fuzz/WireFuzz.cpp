// Feeds arbitrary packets through the frame parser, the base server's dispatch and every
// record reader (see EveryRecord.cpp), each frame's payload and the whole packet alike.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "fuzz/EveryRecord.h"
#include "net/core/BaseServer.h"
#include "net/transport/NetworkMessageType.h"
#include "net/wire/MessageFrame.h"

namespace Corvane {
namespace {

class NullConnection final : public NetworkConnection {
 public:
  NullConnection() : NetworkConnection(1, 0) {}
  bool IsConnected() const override { return true; }
  std::string Address() const override { return {}; }
  void Disconnect() override {}

 private:
  bool SendFrame(std::vector<std::uint8_t>) override { return true; }
};

} // namespace
} // namespace Corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Corvane;
  static NetworkLoop loop;
  static BaseServer server(loop);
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
    if (frame.payload.data() < data || frame.payload.data() + frame.payload.size() > data + size) std::abort();
    covered += FrameHeaderBytes + frame.payload.size();
    fuzzing::FuzzEveryRecord(frame.payload);
    // The types a peer may send reach the base server's own handlers.
    if (!NetworkMessageType::IsLocalEvent(frame.msgType))
      server.Server().Dispatch(frame.msgType, connection, frame.payload);
  }
  if (parsed.complete != (covered == size)) std::abort();
  fuzzing::FuzzEveryRecord(packet);
  // Keep the player list from growing across runs.
  server.players.clear();
  return 0;
}
