#pragma once
// Shared pieces of the net core tests: a connection that records what is sent on it,
// and a bounded wait on a loop for loopback tests.

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "net/transport/NetworkConnection.h"
#include "net/transport/NetworkLoop.h"
#include "net/wire/MessageFrame.h"
#include "tests/support/PollUntil.h"

namespace Corvane::testing {

class RecordingConnection final : public NetworkConnection {
 public:
  explicit RecordingConnection(int id) : NetworkConnection(id, 0) {}
  bool IsConnected() const override { return up; }
  std::string Address() const override { return "127.0.0.1"; }
  void Disconnect() override { up = false; }

  bool up = true;
  std::vector<std::vector<std::uint8_t>> frames;

 private:
  bool SendFrame(std::vector<std::uint8_t> frame) override {
    frames.push_back(std::move(frame));
    return true;
  }
};

} // namespace Corvane::testing
