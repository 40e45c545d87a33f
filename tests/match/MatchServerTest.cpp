// The match server addon on a real loopback server: seating by rounds (arrival order, the
// previous seat, the lowest free seat, seats that stay with their players once play has
// begun), the seed of each round, relays to the other seats only, moves for another seat
// dropped, passes relayed but not recorded, rejoin, and departures before and after the
// first MatchReady.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "match/MatchMessages.h"
#include "match/ServerTrixAddon.h"
#include "net/core/BaseServer.h"
#include "net/core/NetworkProtocols.h"
#include "net/core/SendPlayerDataMessage.h"
#include "net/transport/NetworkClient.h"
#include "net/transport/NetworkMessageType.h"
#include "tests/match/MatchTestSupport.h"

namespace trix {
namespace {

namespace Type = MatchMessageType;
using Corvane::NetworkMessage;

using test::PollUntil;

// A game server with the match addon, on any free loopback port.
struct MatchServer {
  explicit MatchServer(Corvane::NetworkLoop& loop) : server(loop) {
    addon = &server.AddAddon(std::make_unique<ServerTrixAddon>([this] { return nextSeed++; }));
    server.Start();
    server.Server().Listen("127.0.0.1", 0);
  }
  Corvane::BaseServer server;
  ServerTrixAddon* addon = nullptr;
  std::int16_t nextSeed = 100;
};

// One device's connection: announces itself, then records every match message it gets.
class Peer {
 public:
  Peer(Corvane::NetworkLoop& loop, int port, std::string name, bool announce = true) : client(loop) {
    client.RegisterHandler(Corvane::NetworkMessageType::Connected, [this, name, announce](NetworkMessage&) {
      if (announce)
        client.Send(Corvane::BaseServerNetworkProtocol::SendPlayerData, Corvane::SendPlayerDataMessage{name, ""});
      up = true;
    });
    client.RegisterHandler(Corvane::NetworkMessageType::Disconnected, [this](NetworkMessage&) { down = true; });
    Record<RegisterPlayerResponse>(Type::RegisterPlayerResponse, registered);
    Record<MatchReady>(Type::MatchReady, ready);
    Record<ChooseCardResponse>(Type::ChooseCardResponse, cards);
    Record<SyncKingdomResponse>(Type::SyncKingdomResponse, kingdoms);
    Record<SyncDoublesResponse>(Type::SyncDoublesResponse, doubles);
    Record<RejoinResponse>(Type::RejoinResponse, rejoined);
    client.Connect("127.0.0.1", port);
  }

  void Register(int previous = -1) {
    client.Send(Type::RegisterPlayerRequest, RegisterPlayerRequestMessage{"p", previous, "1"});
  }
  int Seat() const { return registered.empty() ? -1 : registered.back().CurrentPlayer.PlayerIndex; }

  Corvane::NetworkClient client;
  bool up = false, down = false;
  std::vector<RegisterPlayerResponse> registered;
  std::vector<MatchReady> ready;
  std::vector<ChooseCardResponse> cards;
  std::vector<SyncKingdomResponse> kingdoms;
  std::vector<SyncDoublesResponse> doubles;
  std::vector<RejoinResponse> rejoined;
  // Message types in order of arrival.
  std::vector<std::uint16_t> arrivals;

 private:
  template <class R>
  void Record(std::uint16_t type, std::vector<R>& into) {
    client.RegisterHandler(type, [this, type, &into](NetworkMessage& m) {
      R record;
      if (m.Read(record)) {
        into.push_back(record);
        arrivals.push_back(type);
      }
    });
  }
};

class MatchServerTest : public ::testing::Test {
 protected:
  Corvane::NetworkLoop loop;
  MatchServer match{loop};
  std::vector<std::unique_ptr<Peer>> peers;

  int Port() { return match.server.Server().Port(); }
  Peer& Connect(bool announce = true) {
    const std::size_t before = match.server.Server().Connections().size();
    peers.push_back(std::make_unique<Peer>(loop, Port(), "p" + std::to_string(peers.size()), announce));
    Peer& peer = *peers.back();
    EXPECT_TRUE(PollUntil(loop, [&] { return peer.up && match.server.Server().Connections().size() == before + 1; }));
    return peer;
  }
  // Registers one after the other, so arrival order is the order of the calls.
  void RegisterInOrder(const std::vector<int>& who, const std::vector<int>& previous) {
    for (std::size_t i = 0; i < who.size(); ++i) {
      Peer& peer = *peers[static_cast<std::size_t>(who[i])];
      const std::size_t before = peer.registered.size();
      peer.Register(previous[i]);
      ASSERT_TRUE(PollUntil(loop, [&] { return peer.registered.size() > before; }));
    }
  }
  void ConnectFour() {
    for (int i = 0; i < 4; ++i) Connect();
  }
  bool AllReady(std::size_t rounds) {
    return PollUntil(loop, [&] {
      return std::all_of(peers.begin(), peers.end(), [&](auto& p) { return p->ready.size() >= rounds; });
    });
  }
  // Lets a message that must not arrive have its chance to.
  void Settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < until) loop.Poll(0.005);
  }
};

TEST_F(MatchServerTest, SeatsInArrivalOrderThenTheSameSeatsAndANewSeedNextRound) {
  ConnectFour();
  RegisterInOrder({2, 0, 3, 1}, {-1, -1, -1, -1});
  EXPECT_EQ(peers[2]->Seat(), 0);
  EXPECT_EQ(peers[0]->Seat(), 1);
  EXPECT_EQ(peers[3]->Seat(), 2);
  EXPECT_EQ(peers[1]->Seat(), 3);
  ASSERT_TRUE(AllReady(1));
  // The fourth registration is answered before the match ready.
  EXPECT_EQ(peers[1]->arrivals, (std::vector<std::uint16_t>{Type::RegisterPlayerResponse, Type::MatchReady}));
  const GameMatch& first = peers[0]->ready[0].Match;
  EXPECT_TRUE(first.IsMatchStarted);
  EXPECT_EQ(first.RandomSeed, 100);
  ASSERT_EQ(first.Players.size(), 4u);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(first.Players[static_cast<std::size_t>(s)].PlayerIndex, s);

  // A move is recorded, then every seat comes back for the next deal with its seat.
  peers[2]->client.Send(Type::ChooseCardRequest, ChooseCardRequestMessage{0, 5, false});
  ASSERT_TRUE(PollUntil(loop, [&] { return peers[0]->cards.size() == 1; }));
  EXPECT_EQ(match.addon->SeatRecord(0)->MementoCount(), 1);
  RegisterInOrder({1, 3, 0, 2}, {3, 2, 1, 0});
  ASSERT_TRUE(AllReady(2));
  const GameMatch& second = peers[3]->ready[1].Match;
  EXPECT_EQ(second.RandomSeed, 101);
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(second.Players[static_cast<std::size_t>(s)].PlayerIndex, s);
    EXPECT_EQ(second.Players[static_cast<std::size_t>(s)].Memento, std::vector<std::int32_t>(13, 0));
  }
  EXPECT_EQ(peers[2]->Seat(), 0);
  EXPECT_EQ(peers[1]->Seat(), 3);
}

// Requests with and without a previous seat mixed in one round: nobody shares a seat, and
// the round completes only when all four are taken.
TEST_F(MatchServerTest, MixedRequestsTakeTheLowestFreeSeatAndNeverShareOne) {
  ConnectFour();
  RegisterInOrder({0, 1, 2}, {-1, 0, -1});
  EXPECT_EQ(peers[0]->Seat(), 0);
  EXPECT_EQ(peers[1]->Seat(), 1); // seat 0 is taken in this round
  EXPECT_EQ(peers[2]->Seat(), 2);
  EXPECT_EQ(match.addon->RegisteredThisRound(), 3);
  // Asking again in the same round keeps the seat and counts once.
  RegisterInOrder({2}, {-1});
  EXPECT_EQ(peers[2]->Seat(), 2);
  EXPECT_EQ(match.addon->RegisteredThisRound(), 3);
  Settle();
  EXPECT_TRUE(peers[0]->ready.empty());
  RegisterInOrder({3}, {1});
  EXPECT_EQ(peers[3]->Seat(), 3);
  ASSERT_TRUE(AllReady(1));
  std::vector<int> seats;
  for (const MatchPlayer& player : peers[0]->ready[0].Match.Players) seats.push_back(player.PlayerIndex);
  EXPECT_EQ(seats, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(MatchServerTest, RelaysGoToTheOtherSeatsOnlyAndMovesForAnotherSeatAreDropped) {
  ConnectFour();
  RegisterInOrder({0, 1, 2, 3}, {-1, -1, -1, -1});
  ASSERT_TRUE(AllReady(1));
  const CardData queen = CardData::FromNumber(13 * 2 + 10);

  peers[1]->client.Send(Type::ChooseCardRequest, ChooseCardRequestMessage{1, kPassCard, true});
  peers[1]->client.Send(Type::SyncKingdomRequest, SyncKingdomRequest{1, 1});
  peers[1]->client.Send(Type::SyncDoublesRequest, SyncDoublesRequest{1, {queen}});
  // Seat 2 claims seat 3's move, and its own kingdom and doubles for seat 0: all dropped.
  peers[2]->client.Send(Type::ChooseCardRequest, ChooseCardRequestMessage{3, 4, false});
  peers[2]->client.Send(Type::SyncKingdomRequest, SyncKingdomRequest{0, 2});
  peers[2]->client.Send(Type::SyncDoublesRequest, SyncDoublesRequest{0, {queen}});
  for (int other : {0, 2, 3}) {
    Peer& peer = *peers[static_cast<std::size_t>(other)];
    ASSERT_TRUE(PollUntil(loop, [&] { return peer.doubles.size() == 1; })) << other;
  }
  Settle();
  for (int other : {0, 2, 3}) {
    const Peer& peer = *peers[static_cast<std::size_t>(other)];
    ASSERT_EQ(peer.cards.size(), 1u) << other;
    EXPECT_EQ(peer.cards[0].PlayerIndex, 1);
    EXPECT_EQ(peer.cards[0].ChoosenCard, kPassCard);
    EXPECT_TRUE(peer.cards[0].IsPass);
    ASSERT_EQ(peer.kingdoms.size(), 1u);
    EXPECT_EQ(peer.kingdoms[0].KingdomType, 1);
    ASSERT_EQ(peer.doubles[0].Doubles.size(), 1u);
    EXPECT_EQ(peer.doubles[0].Doubles[0].CardNumber, queen.CardNumber);
  }
  // The sender hears nothing of its own moves, and a pass is not recorded.
  EXPECT_TRUE(peers[1]->cards.empty());
  EXPECT_TRUE(peers[1]->kingdoms.empty());
  EXPECT_TRUE(peers[1]->doubles.empty());
  EXPECT_EQ(match.addon->SeatRecord(1)->MementoCount(), 0);
  EXPECT_EQ(match.addon->SeatRecord(3)->MementoCount(), 0);
}

TEST_F(MatchServerTest, AFourteenthCardOfADealIsNotRecorded) {
  ConnectFour();
  RegisterInOrder({0, 1, 2, 3}, {-1, -1, -1, -1});
  ASSERT_TRUE(AllReady(1));
  for (int i = 0; i < 14; ++i)
    peers[0]->client.Send(Type::ChooseCardRequest, ChooseCardRequestMessage{0, i % 13, false});
  ASSERT_TRUE(PollUntil(loop, [&] { return peers[1]->cards.size() == 14; }));
  const MatchPlayer& seat = *match.addon->SeatRecord(0);
  EXPECT_EQ(seat.MementoCount(), 13);
  std::vector<std::int32_t> expected(13);
  for (int i = 0; i < 13; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(seat.Memento, expected);
}

TEST_F(MatchServerTest, RejoinAnswersASeatOnlyAndIsApproved) {
  ConnectFour();
  Peer& stranger = Connect();
  RegisterInOrder({0, 1, 2, 3}, {-1, -1, -1, -1});
  ASSERT_TRUE(AllReady(1));
  peers[2]->client.Send(Type::RejoinRequest, RejoinRequestMessage{"x", "0", 0});
  stranger.client.Send(Type::RejoinRequest, RejoinRequestMessage{"x", "0", 0});
  ASSERT_TRUE(PollUntil(loop, [&] { return peers[2]->rejoined.size() == 1; }));
  Settle();
  EXPECT_TRUE(stranger.rejoined.empty());
  EXPECT_TRUE(peers[2]->rejoined[0].IsApproved);
  EXPECT_EQ(peers[2]->rejoined[0].CurrentPlayer.PlayerIndex, 2);
  EXPECT_EQ(peers[2]->rejoined[0].Match.Players.size(), 4u);
  // Every player of the server heard the match ready, the stranger too.
  EXPECT_EQ(stranger.ready.size(), 1u);
  // And once play has begun, nobody but a seat's player may take a seat.
  const std::size_t answers = stranger.registered.size();
  stranger.Register(1);
  Settle();
  EXPECT_EQ(stranger.registered.size(), answers);
}

TEST_F(MatchServerTest, ADepartureBeforeTheFirstDealFreesTheSeatAndAfterItEndsTheMatch) {
  ConnectFour();
  RegisterInOrder({0, 1}, {-1, -1});
  peers[0]->client.Disconnect();
  ASSERT_TRUE(PollUntil(loop, [&] { return match.server.Server().Connections().size() == 3; }));
  ASSERT_TRUE(PollUntil(loop, [&] { return !match.addon->SeatRecord(0).has_value(); }));
  EXPECT_FALSE(peers[1]->down);
  Peer& late = Connect();
  RegisterInOrder({2, 4}, {-1, -1});
  EXPECT_EQ(peers[2]->Seat(), 0); // the freed seat first
  EXPECT_EQ(late.Seat(), 2);
  Settle();
  EXPECT_TRUE(peers[1]->ready.empty());
  RegisterInOrder({3}, {-1});
  ASSERT_TRUE(PollUntil(loop, [&] { return late.ready.size() == 1 && peers[3]->ready.size() == 1; }));
  for (const MatchPlayer& player : late.ready[0].Match.Players) EXPECT_NE(player.Name, "");

  // Somebody without a seat leaving changes nothing; a seat's player leaving ends it for all.
  Peer& watcher = Connect();
  watcher.client.Disconnect();
  Settle();
  EXPECT_FALSE(peers[1]->down);
  late.client.Disconnect();
  for (int seatHolder : {1, 2, 3}) {
    Peer& peer = *peers[static_cast<std::size_t>(seatHolder)];
    EXPECT_TRUE(PollUntil(loop, [&] { return peer.down; })) << seatHolder;
  }
  EXPECT_TRUE(match.addon->IsMatchEnded());
}

TEST_F(MatchServerTest, ASeatThatNeverAnnouncedItselfStillHearsTheMatchReady) {
  Connect();
  Connect();
  Connect();
  Peer& silent = Connect(false);
  RegisterInOrder({0, 1, 2, 3}, {-1, -1, -1, -1});
  ASSERT_TRUE(AllReady(1));
  EXPECT_EQ(silent.ready.size(), 1u);
  EXPECT_EQ(match.server.players.size(), 3u);
}

} // namespace
} // namespace trix
