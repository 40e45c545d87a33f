#pragma once
// In-process fixtures of the rooms tests: a main loop on the real clock driving a test
// network loop, peers that collect the records they receive, and bounded waits.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../roles/RolesTestSupport.h"
#include "engine/core/Clock.h"
#include "engine/core/MainLoop.h"
#include "net/transport/NetworkClient.h"
#include "net/transport/NetworkLoop.h"
#include "net/transport/NetworkMessageType.h"
#include "net/transport/NetworkServer.h"
#include "net/transport/NetworkSettings.h"

namespace Corvane::testing {

// A main loop in server mode polling its own network loop.
struct LoopFixture {
  LoopFixture() {
    loop.SetTargetFrameRate(0);
    loop.AddPoller(&net);
  }
  ~LoopFixture() { loop.RemovePoller(&net); }
  // Runs frames until done() holds, at most about maxSeconds.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 10.0) {
    const double end = clock.Now() + maxSeconds;
    while (!done()) {
      if (clock.Now() > end) return false;
      loop.RunFrame();
    }
    return true;
  }
  // Runs frames for about seconds (to see that nothing more arrives).
  void RunFor(double seconds) {
    const double end = clock.Now() + seconds;
    while (clock.Now() < end) loop.RunFrame();
  }
  engine::RealClock clock;
  engine::MainLoop loop{clock};
  NetworkLoop net;
};

// Collects every record of one type received on a client or server.
template <class R>
class Inbox {
 public:
  template <class Endpoint>
  Inbox(Endpoint& endpoint, std::uint16_t type) {
    endpoint.RegisterHandler(type, [this](NetworkMessage& m) {
      R record;
      if (m.Read(record)) {
        items.push_back(std::move(record));
        senders.push_back(m.connection);
      }
    });
  }
  std::vector<R> items;
  std::vector<ConnectionPtr> senders;
};

// Counts messages without payload of one type.
class Counter {
 public:
  template <class Endpoint>
  Counter(Endpoint& endpoint, std::uint16_t type) {
    endpoint.RegisterHandler(type, [this](NetworkMessage&) { ++count; });
  }
  int count = 0;
};

// A client connection of the system's shape that reports when it is up.
class Peer {
 public:
  explicit Peer(NetworkLoop& net) : client(NetworkSettings::CreateNetworkClient(8, net)) {
    client->RegisterHandler(NetworkMessageType::Connected, [this](NetworkMessage&) { connected = true; });
    client->RegisterHandler(NetworkMessageType::Disconnected, [this](NetworkMessage&) { lost = true; });
  }
  void Connect(int port) { client->Connect("127.0.0.1", port); }
  std::unique_ptr<NetworkClient> client;
  bool connected = false;
  bool lost = false;
};

} // namespace Corvane::testing
