// Round trip of a small message on loopback: through a server's dispatch (frame parse,
// handler lookup, record read, answer on the connection) against a bare ENet echo of a
// packet of the same size, which is the floor. Both run in one thread, client and
// server serviced alternately, so only the messaging layer's own cost differs.

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/core/SendPlayerDataMessage.h"
#include "net/transport/NetworkClient.h"
#include "net/transport/NetworkMessageType.h"
#include "net/transport/NetworkServer.h"
#include "net/wire/MessageFrame.h"

namespace {

using namespace Corvane;

constexpr std::uint16_t kEcho = 30740;

SendPlayerDataMessage SmallMessage() { return {"player", "Guest,3,"}; }

std::vector<std::uint8_t> SmallFrame() {
  NetworkWriter writer;
  auto message = SmallMessage();
  writer.Record(message);
  return *BuildFrame(kEcho, writer);
}

void BareEnetEcho(benchmark::State& state) {
  ENetAddress bind{};
  enet_address_set_host_ip(&bind, "127.0.0.1");
  bind.port = 0;
  ENetHost* server = enet_host_create(&bind, 8, 2, 0, 0);
  ENetAddress bound{};
  enet_socket_get_address(server->socket, &bound);
  ENetHost* client = enet_host_create(nullptr, 8, 2, 0, 0);
  ENetPeer* peer = enet_host_connect(client, &bound, 2, 0);

  ENetEvent event;
  bool up = false;
  while (!up) {
    while (enet_host_service(server, &event, 0) > 0) {
    }
    while (enet_host_service(client, &event, 0) > 0) up = up || event.type == ENET_EVENT_TYPE_CONNECT;
  }
  const std::vector<std::uint8_t> frame = SmallFrame();
  for (auto _ : state) {
    enet_peer_send(peer, 0, enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(client);
    bool back = false;
    while (!back) {
      while (enet_host_service(server, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          enet_peer_send(event.peer, 0,
                         enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE));
          enet_packet_destroy(event.packet);
          enet_host_flush(server);
        }
      }
      while (enet_host_service(client, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          back = true;
          enet_packet_destroy(event.packet);
        }
      }
    }
  }
  enet_peer_disconnect_now(peer, 0);
  enet_host_destroy(client);
  enet_host_destroy(server);
  state.counters["frame_bytes"] = static_cast<double>(frame.size());
}

// maxWait 0: the loop spins like the floor. A positive maxWait measures the waiting
// path (the loop sleeps in its poll until a socket is readable).
void ServerDispatch(benchmark::State& state, double maxWait) {
  NetworkLoop loop;
  NetworkServer server(loop);
  server.RegisterHandler(kEcho, [](NetworkMessage& m) {
    SendPlayerDataMessage request;
    if (!m.Read(request)) return;
    m.connection->Send(kEcho, request);
  });
  server.Listen("127.0.0.1", 0);
  NetworkClient client(loop);
  bool up = false;
  int answers = 0;
  client.RegisterHandler(NetworkMessageType::Connected, [&](NetworkMessage&) { up = true; });
  client.RegisterHandler(kEcho, [&](NetworkMessage& m) {
    SendPlayerDataMessage answer;
    if (m.Read(answer)) ++answers;
  });
  client.Connect("127.0.0.1", server.Port());
  while (!up) loop.Poll(0.01);

  const SendPlayerDataMessage message = SmallMessage();
  for (auto _ : state) {
    const int before = answers;
    client.Send(kEcho, message);
    while (answers == before) loop.Poll(maxWait);
  }
  state.counters["frame_bytes"] = static_cast<double>(SmallFrame().size());
}

void ServerDispatchSpinning(benchmark::State& state) { ServerDispatch(state, 0.0); }
void ServerDispatchWaiting(benchmark::State& state) { ServerDispatch(state, 0.02); }

BENCHMARK(BareEnetEcho)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ServerDispatchSpinning)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ServerDispatchWaiting)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
