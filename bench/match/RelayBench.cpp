// Relay latency of a move: from one seat's ChooseCardRequestMessage leaving until the three
// other seats hold their ChooseCardResponse, through the match addon on a loopback game
// server; against the floor measured in the same run: bare ENet hosts relaying a packet of
// the same size from one peer to three. Everything runs in this thread, hosts serviced in
// turn, so only the messaging layer and the addon differ. Prints median and 99th percentile,
// with the addon's metrics off and on.
//
//   match_relay_bench [MOVES]   (default 10000)
#include <enet/enet.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "match/MatchMessages.h"
#include "match/ServerTrixAddon.h"
#include "net/core/BaseServer.h"
#include "net/transport/NetworkClient.h"
#include "net/transport/NetworkMessageType.h"
#include "net/wire/MessageFrame.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace Type = trix::MatchMessageType;

struct Figures {
  double median = 0.0, p99 = 0.0;
};

Figures Summarise(std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  return {micros[micros.size() / 2], micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]};
}

// metrics: the addon counts every relay and times it into its histogram, as deployed.
std::vector<double> ThroughTheAddon(int moves, bool metrics) {
  Corvane::NetworkLoop loop;
  Corvane::BaseServer server(loop);
  server.Metrics().SetEnabled(metrics);
  server.AddAddon(std::make_unique<trix::ServerTrixAddon>());
  server.Start();
  server.Server().Listen("127.0.0.1", 0);
  std::array<std::unique_ptr<Corvane::NetworkClient>, 4> seats;
  int registered = 0, arrived = 0;
  for (int i = 0; i < 4; ++i) {
    seats[i] = std::make_unique<Corvane::NetworkClient>(loop);
    seats[i]->RegisterHandler(Type::RegisterPlayerResponse, [&](Corvane::NetworkMessage&) { ++registered; });
    seats[i]->RegisterHandler(Type::ChooseCardResponse, [&](Corvane::NetworkMessage&) { ++arrived; });
    seats[i]->Connect("127.0.0.1", server.Server().Port());
    while (!seats[i]->IsConnected()) loop.Poll(0.001);
    // One after the other, so client i holds seat i.
    seats[i]->Send(Type::RegisterPlayerRequest, trix::RegisterPlayerRequestMessage{"p", -1, "0"});
    while (registered <= i) loop.Poll(0.001);
  }
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(moves));
  for (int m = 0; m < moves; ++m) {
    arrived = 0;
    const auto start = Clock::now();
    seats[0]->Send(Type::ChooseCardRequest, trix::ChooseCardRequestMessage{0, m % 13, false});
    while (arrived < 3) loop.Poll(0.0);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return micros;
}

std::vector<double> BareEnet(int moves) {
  // A frame of the same size as the request.
  Corvane::NetworkWriter writer;
  writer.Record(trix::ChooseCardRequestMessage{0, 12, false});
  const std::vector<std::uint8_t> frame = *Corvane::BuildFrame(Type::ChooseCardRequest, writer);

  ENetAddress bind{};
  enet_address_set_host_ip(&bind, "127.0.0.1");
  ENetHost* server = enet_host_create(&bind, 8, 2, 0, 0);
  ENetAddress bound{};
  enet_socket_get_address(server->socket, &bound);
  std::array<ENetHost*, 4> clients{};
  std::array<ENetPeer*, 4> toServer{};
  std::vector<ENetPeer*> serverPeers;
  ENetEvent event;
  for (int i = 0; i < 4; ++i) {
    clients[i] = enet_host_create(nullptr, 8, 2, 0, 0);
    toServer[i] = enet_host_connect(clients[i], &bound, 2, 0);
    bool up = false;
    while (!up) {
      while (enet_host_service(server, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) serverPeers.push_back(event.peer);
      }
      while (enet_host_service(clients[i], &event, 0) > 0) up = up || event.type == ENET_EVENT_TYPE_CONNECT;
    }
  }
  while (serverPeers.size() < 4) {
    while (enet_host_service(server, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) serverPeers.push_back(event.peer);
    }
  }
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(moves));
  for (int m = 0; m < moves; ++m) {
    const auto start = Clock::now();
    enet_peer_send(toServer[0], 0, enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(clients[0]);
    int arrived = 0;
    while (arrived < 3) {
      while (enet_host_service(server, &event, 0) > 0) {
        if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
        for (ENetPeer* peer : serverPeers) {
          if (peer == event.peer) continue;
          enet_peer_send(peer, 0,
                         enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE));
        }
        enet_packet_destroy(event.packet);
        enet_host_flush(server);
      }
      for (int i = 1; i < 4; ++i) {
        while (enet_host_service(clients[i], &event, 0) > 0) {
          if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            ++arrived;
            enet_packet_destroy(event.packet);
          }
        }
      }
      while (enet_host_service(clients[0], &event, 0) > 0) {
      }
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  for (ENetHost* client : clients) enet_host_destroy(client);
  enet_host_destroy(server);
  return micros;
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--help") {
    std::puts("Usage: match_relay_bench [MOVES]\nRelay latency of a move to the three other seats, against bare ENet.");
    return 0;
  }
  const int moves = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
  enet_initialize();
  const Figures floor = Summarise(BareEnet(moves));
  // Off and on in turn, several times, so a passing load on the machine hits both alike.
  std::vector<double> off, on;
  for (int round = 0; round < 4; ++round) {
    for (double v : ThroughTheAddon(moves / 4, false)) off.push_back(v);
    for (double v : ThroughTheAddon(moves / 4, true)) on.push_back(v);
  }
  const Figures bare = Summarise(off);
  const Figures relay = Summarise(on);
  std::printf("moves %d\n", moves);
  std::printf("bare ENet relay             median %.1f us  p99 %.1f us\n", floor.median, floor.p99);
  std::printf("match addon, metrics off    median %.1f us  p99 %.1f us\n", bare.median, bare.p99);
  std::printf(
      "match addon, metrics on     median %.1f us  p99 %.1f us  (p99 %.2fx the floor; median %+.1f %% "
      "against metrics off)\n",
      relay.median, relay.p99, relay.p99 / floor.p99, 100.0 * (relay.median / bare.median - 1.0));
  enet_deinitialize();
  return 0;
}
