// The match server addon on a real loopback server: seating by rounds (arrival order, the
// previous seat, the lowest free seat, seats that stay with their players once play has
// begun), the seed of each round, relays to the other seats only, moves for another seat
// dropped, passes relayed but not recorded, rejoin, and departures before and after the
// first MatchReady.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/MainLoop.h"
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
  explicit MatchServer(Corvane::NetworkLoop& loop, MatchSettings settings = {}, engine::MainLoop* timers = nullptr)
      : server(loop) {
    addon = &server.AddAddon(std::make_unique<ServerTrixAddon>([this] { return nextSeed++; }, settings));
    addon->SetMainLoop(timers);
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
    Record<SeatTokenMessage>(Type::SeatToken, tokens);
    Record<MatchHistoryMessage>(Type::MatchHistory, histories);
    Record<SeatAwayMessage>(Type::SeatAway, away);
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
  std::vector<SeatTokenMessage> tokens;
  std::vector<MatchHistoryMessage> histories;
  std::vector<SeatAwayMessage> away;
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

namespace trix {
namespace {

// Seats held for a while, moves checked; the computer moves as soon as it may (manual clock).
class SeatHoldingTest : public MatchServerTest {
 protected:
  static MatchSettings Holding() {
    MatchSettings settings;
    settings.validateMoves = true;
    settings.reconnectSeconds = 30;
    settings.seatMoveSeconds = 0;
    return settings;
  }
  engine::ManualClock clock;
  engine::MainLoop timers{clock};
  MatchServer holding{loop, Holding(), &timers};

  void SetUp() override {
    // The base's plain relay is not used here; its peers connect to this server.
    for (int i = 0; i < 4; ++i) {
      peers.push_back(std::make_unique<Peer>(loop, holding.server.Server().Port(), "p" + std::to_string(i)));
      Peer& peer = *peers.back();
      ASSERT_TRUE(PollUntil(loop, [&] { return peer.up; }));
      peer.Register(-1);
      ASSERT_TRUE(PollUntil(loop, [&] { return peer.registered.size() == 1; }));
    }
    ASSERT_TRUE(AllReady(1));
  }
  // Runs the network and the addon's timers until done() or about five seconds.
  bool Run(const std::function<bool()>& done) {
    return PollUntil(loop, [&] {
      timers.StepFrame(0.1);
      return done();
    });
  }
  Peer& PeerAt(int seat) {
    for (auto& peer : peers) {
      if (peer->Seat() == seat) return *peer;
    }
    return *peers.front();
  }
  Peer& Rejoiner(int seat, const std::string& token) {
    peers.push_back(std::make_unique<Peer>(loop, holding.server.Server().Port(), "again"));
    Peer& peer = *peers.back();
    EXPECT_TRUE(PollUntil(loop, [&] { return peer.up; }));
    if (!token.empty()) peer.client.Send(Type::SeatToken, SeatTokenMessage{seat, token});
    peer.client.Send(Type::RejoinRequest, RejoinRequestMessage{"p", "1", seat});
    return peer;
  }
  ServerTrixAddon& Addon() { return *holding.addon; }
};

TEST_F(SeatHoldingTest, EveryRegistrationCarriesASeatTokenOfItsOwn) {
  std::set<std::string> seen;
  for (auto& peer : peers) {
    ASSERT_EQ(peer->tokens.size(), 1u);
    EXPECT_EQ(peer->tokens[0].PlayerIndex, peer->Seat());
    EXPECT_EQ(peer->tokens[0].Token.size(), kSeatTokenLength);
    seen.insert(peer->tokens[0].Token);
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(SeatHoldingTest, AHeldSeatIsPlayedByTheComputerAndTakenBackOnlyWithItsToken) {
  const int chooser = Addon().Game().Chooser();
  Peer& leaving = PeerAt(chooser);
  const std::string token = leaving.tokens.at(0).Token;
  leaving.client.Disconnect();
  ASSERT_TRUE(Run([&] { return Addon().IsSeatAway(chooser); }));
  // The others hear it, and the computer chooses the contract as the seat's player would.
  for (int seat = 0; seat < 4; ++seat) {
    if (seat == chooser) continue;
    Peer& peer = PeerAt(seat);
    ASSERT_TRUE(Run([&] { return !peer.away.empty() && !peer.kingdoms.empty(); })) << seat;
    EXPECT_EQ(peer.away[0].PlayerIndex, chooser);
    EXPECT_TRUE(peer.away[0].IsAway);
    EXPECT_EQ(peer.kingdoms[0].PlayerIndex, chooser);
  }
  // It leads, too: the next seat has heard its first card (or pass).
  Peer& next = PeerAt((chooser + 1) % 4);
  ASSERT_TRUE(Run([&] { return !next.cards.empty(); }));
  EXPECT_EQ(next.cards[0].PlayerIndex, chooser);

  // Refused: no token, a wrong one, and a seat whose player is connected.
  Peer& bare = Rejoiner(chooser, "");
  Peer& wrong = Rejoiner(chooser, std::string(kSeatTokenLength, '0'));
  const int connected = (chooser + 2) % 4;
  Peer& thief = Rejoiner(connected, PeerAt(connected).tokens.at(0).Token);
  for (Peer* refused : {&bare, &wrong, &thief}) {
    ASSERT_TRUE(Run([&] { return !refused->rejoined.empty(); }));
    EXPECT_FALSE(refused->rejoined[0].IsApproved);
    EXPECT_TRUE(refused->histories.empty());
  }
  EXPECT_TRUE(Addon().IsSeatAway(chooser));
  EXPECT_FALSE(Addon().IsSeatAway(connected));

  // The right token takes it back, with the history; a second rejoin with it is refused.
  Peer& owner = Rejoiner(chooser, token);
  ASSERT_TRUE(Run([&] { return !owner.histories.empty(); }));
  ASSERT_TRUE(owner.rejoined.at(0).IsApproved);
  EXPECT_EQ(owner.rejoined[0].CurrentPlayer.PlayerIndex, chooser);
  const MatchHistoryMessage& history = owner.histories[0];
  EXPECT_EQ(history.Chooser, chooser);
  EXPECT_EQ(history.Kingdom, next.kingdoms.empty() ? -1 : PeerAt(connected).kingdoms.at(0).KingdomType);
  EXPECT_EQ(history.Moves, Addon().Game().Moves());
  EXPECT_FALSE(Addon().IsSeatAway(chooser));
  ASSERT_TRUE(Run([&] { return next.away.size() == 2; }));
  EXPECT_FALSE(next.away[1].IsAway);
  Peer& twice = Rejoiner(chooser, token);
  ASSERT_TRUE(Run([&] { return !twice.rejoined.empty(); }));
  EXPECT_FALSE(twice.rejoined[0].IsApproved);
}

TEST_F(SeatHoldingTest, MovesThatDoNotFitTheGameAreDroppedAndTheMatchGoesOn) {
  const int chooser = Addon().Game().Chooser();
  const int other = (chooser + 1) % 4;
  PeerAt(other).client.Send(Type::SyncKingdomRequest, SyncKingdomRequest{other, 2});
  PeerAt(chooser).client.Send(Type::SyncKingdomRequest, SyncKingdomRequest{chooser, 2});
  Peer& watcher = PeerAt((chooser + 2) % 4);
  ASSERT_TRUE(Run([&] { return !watcher.kingdoms.empty(); }));
  // Out of turn, then a card the lead does not allow after a legal lead.
  PeerAt(other).client.Send(Type::ChooseCardRequest, ChooseCardRequestMessage{other, 0, false});
  PeerAt(chooser).client.Send(Type::ChooseCardRequest, ChooseCardRequestMessage{chooser, kPassCard, true});
  Settle();
  EXPECT_TRUE(watcher.cards.empty());
  ASSERT_EQ(watcher.kingdoms.size(), 1u);
  EXPECT_EQ(watcher.kingdoms[0].PlayerIndex, chooser);
  PeerAt(chooser).client.Send(Type::ChooseCardRequest, ChooseCardRequestMessage{chooser, 0, false});
  ASSERT_TRUE(Run([&] { return watcher.cards.size() == 1; }));
  EXPECT_EQ(Addon().Game().Turn(), other);
}

TEST_F(SeatHoldingTest, WhenNoPlayerIsLeftTheMatchEnds) {
  for (auto& peer : peers) peer->client.Disconnect();
  ASSERT_TRUE(Run([&] { return Addon().IsMatchEnded(); }));
}

} // namespace
} // namespace trix
