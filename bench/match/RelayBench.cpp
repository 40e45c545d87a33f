// Relay latency of a move: from one seat's ChooseCardRequestMessage leaving until the three
// other seats hold their ChooseCardResponse, through the match addon on a loopback game
// server; against the floor measured in the same run: bare ENet hosts relaying a packet of
// the same size from one peer to three. Everything runs in this thread, hosts serviced in
// turn, so only the messaging layer and the addon differ. Prints median and 99th percentile.
// Then the cost of following the game: whole games of legal moves, each card sent by the seat
// whose turn it is, through an addon that checks every move against its copy of the game
// (validateMoves), against the same addon relaying moves it does not follow.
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

#include "match/MatchGame.h"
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

// Four seats registered one after the other on a loopback server with the addon.
struct Table {
  explicit Table(trix::MatchSettings settings) : server(loop) {
    server.AddAddon(std::make_unique<trix::ServerTrixAddon>([this] { return seed++; }, settings));
    server.Start();
    server.Server().Listen("127.0.0.1", 0);
    for (int i = 0; i < 4; ++i) {
      seats[i] = std::make_unique<Corvane::NetworkClient>(loop);
      seats[i]->RegisterHandler(Type::RegisterPlayerResponse, [this](Corvane::NetworkMessage&) { ++registered; });
      seats[i]->RegisterHandler(Type::ChooseCardResponse, [this](Corvane::NetworkMessage&) { ++arrived; });
      seats[i]->RegisterHandler(Type::SyncKingdomResponse, [this](Corvane::NetworkMessage&) { ++arrived; });
      seats[i]->Connect("127.0.0.1", server.Server().Port());
      while (!seats[i]->IsConnected()) loop.Poll(0.001);
      Register(i);
    }
  }
  void Register(int i) {
    const int before = registered;
    seats[i]->Send(Type::RegisterPlayerRequest, trix::RegisterPlayerRequestMessage{"p", i, "0"});
    while (registered <= before) loop.Poll(0.001);
  }
  // Sends and waits until the three other seats have it; the time it took in microseconds.
  template <class R>
  double Relay(int seat, std::uint16_t type, const R& record) {
    arrived = 0;
    const auto start = Clock::now();
    seats[seat]->Send(type, record);
    while (arrived < 3) loop.Poll(0.0);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  Corvane::NetworkLoop loop;
  Corvane::BaseServer server;
  std::array<std::unique_ptr<Corvane::NetworkClient>, 4> seats;
  std::int16_t seed = 1;
  int registered = 0, arrived = 0;
};

// Whole games of legal moves (the first card the rules allow, the first contract still open),
// the cards' relay times; the addon either checks each move or relays without following.
std::vector<double> FollowingAGame(int moves, bool follow) {
  trix::MatchSettings settings;
  settings.validateMoves = follow;
  Table table(settings);
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(moves));
  trix::MatchGame twin; // the seats' own copy, to find legal moves
  while (static_cast<int>(micros.size()) < moves) {
    if (twin.IsGameOver()) return micros; // one game is enough for the figures
    twin.Deal(static_cast<std::int16_t>(table.seed - 1));
    const int chooser = twin.Chooser();
    for (int kingdom = 0; twin.ChooseKingdom(chooser, kingdom); ++kingdom) {
    }
    table.Relay(chooser, Type::SyncKingdomRequest,
                trix::SyncKingdomRequest{chooser, static_cast<std::int32_t>(twin.Kingdom())});
    if (!follow) {
      // Relaying without following: refused once by the copy, then never looked at again.
      table.Relay(chooser, Type::ChooseCardRequest, trix::ChooseCardRequestMessage{chooser, trix::kPassCard, false});
    }
    while (!twin.IsContractOver() && static_cast<int>(micros.size()) < moves) {
      const int seat = twin.Turn();
      int position = 0;
      while (position < 13 && twin.Play(seat, position, false)) ++position;
      if (position == 13) {
        position = trix::kPassCard;
        twin.Play(seat, position, true);
      }
      micros.push_back(table.Relay(seat, Type::ChooseCardRequest,
                                   trix::ChooseCardRequestMessage{seat, position, position == trix::kPassCard}));
    }
    if (!twin.IsContractOver()) break;
    for (int i = 0; i < 4; ++i) table.Register(i); // the next deal, with the next seed
  }
  return micros;
}

std::vector<double> ThroughTheAddon(int moves) {
  Corvane::NetworkLoop loop;
  Corvane::BaseServer server(loop);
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
  const Figures relay = Summarise(ThroughTheAddon(moves));
  std::printf("moves %d\n", moves);
  std::printf("bare ENet relay   median %.1f us  p99 %.1f us\n", floor.median, floor.p99);
  std::printf("match addon relay median %.1f us  p99 %.1f us  (p99 %.2fx the floor)\n", relay.median, relay.p99,
              relay.p99 / floor.p99);
  const std::vector<double> followed = FollowingAGame(moves, true);
  const Figures plain = Summarise(FollowingAGame(moves, false));
  const Figures checked = Summarise(followed);
  std::printf("legal game, relayed without following  median %.1f us  p99 %.1f us\n", plain.median, plain.p99);
  std::printf("legal game, every move checked         median %.1f us  p99 %.1f us  (median %.2fx)  %zu moves\n",
              checked.median, checked.p99, checked.median / plain.median, followed.size());
  enet_deinitialize();
  return 0;
}
