// The ENet transport on loopback: ordered delivery and stable connection ids, refused sends,
// disconnects from either side, the layer's own events, bad addresses and bad bytes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "engine/core/Debug.h"
#include "net/core/BaseNetworkClient.h"
#include "net/core/BaseServer.h"
#include "net/core/NetworkProtocols.h"
#include "net/core/SendPlayerDataMessage.h"
#include "net/transport/NetworkClient.h"
#include "net/transport/NetworkMessageType.h"
#include "net/transport/NetworkServer.h"

namespace Corvane {
namespace {

using testing::PollUntil;

// Runs servers and clients of the ENet transport in one process, joined over loopback and driven
// by a shared NetworkLoop. Nothing arrives until the loop is polled, so a test registers handlers
// that record what they see, triggers an action, waits in PollUntil for a recorded condition and
// then compares the record. The fixture supplies a listening server and an unconnected client; its
// Connect helper brings the link up. Tests on malformed or unwanted traffic swap the client for a
// bare ENet host, which has to be serviced by hand alongside the loop.
struct Text {
  std::string text;
  template <class Stream>
  bool Serialize(Stream& s) {
    return s.String(text);
  }
};

// A server on a free loopback port and a client connected to it.
class EnetLoopback : public ::testing::Test {
 protected:
  // The event handlers go in before Listen and before any Connect, so the counters see a link from
  // its first event.
  void SetUp() override {
    server.RegisterHandler(NetworkMessageType::Connected, [this](NetworkMessage& m) { serverSide = m.connection; });
    server.RegisterHandler(NetworkMessageType::Disconnected, [this](NetworkMessage&) { ++serverLost; });
    client.RegisterHandler(NetworkMessageType::Connected, [this](NetworkMessage&) { ++clientUp; });
    client.RegisterHandler(NetworkMessageType::Disconnected, [this](NetworkMessage&) { ++clientLost; });
    // Port 0 lets the system pick a free port, which keeps parallel runs from colliding. Port()
    // must then give the port really bound, since the clients dial it.
    ASSERT_TRUE(server.Listen("127.0.0.1", 0));
    ASSERT_GT(server.Port(), 0);
  }

  // Waits for both ends, because the client's Connected event and the server's are separate and
  // may come in either order. Tests that use serverSide need the second one as well.
  void Connect() {
    client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(PollUntil(loop, [&] { return clientUp == 1 && serverSide; }));
  }

  // Declared before the server and client that are built on it, so it is constructed first and
  // destroyed after them.
  NetworkLoop loop;
  NetworkServer server{loop};
  NetworkClient client{loop};
  // Null until the server's Connected event. It is kept after a loss, which lets tests question a
  // connection that has already ended.
  ConnectionPtr serverSide;
  int serverLost = 0;
  int clientUp = 0;
  int clientLost = 0;
};

// More connections than one ENet host can hold: several hosts share the port, each peer is
// served by one of them, and a port another socket holds is refused all the same.
TEST(EnetSharedPort, ListenerForMoreThanOneHostServesEveryPeerOnOnePort) {
  NetworkLoop loop;
  NetworkServer big{loop};
  ConnectionConfig config;
  config.channels = {QosType::ReliableSequenced, QosType::Unreliable};
  // One ENet host takes at most 4095 peers, so 5000 cannot be met by a single host.
  config.maxConnections = 5000;
  big.Configure(config);
  ASSERT_TRUE(big.Listen("127.0.0.1", 0));
  big.RegisterHandler(150, [](NetworkMessage& m) { m.connection->Send(151, Text{"re"}); });
  std::vector<std::unique_ptr<NetworkClient>> clients;
  int answers = 0;
  for (int i = 0; i < 8; ++i) {
    auto client = std::make_unique<NetworkClient>(loop);
    // The greeting waits for Connected because an earlier send is refused. The raw pointer stays
    // valid when the unique_ptr moves into the vector, since the client itself does not move.
    client->RegisterHandler(NetworkMessageType::Connected,
                            [c = client.get()](NetworkMessage&) { c->Send(150, Text{"hello"}); });
    client->RegisterHandler(151, [&answers](NetworkMessage&) { ++answers; });
    client->Connect("127.0.0.1", big.Port());
    clients.push_back(std::move(client));
  }
  ASSERT_TRUE(PollUntil(loop, [&] { return answers == 8; }));
  EXPECT_EQ(big.Connections().size(), 8u);

  // A plain UDP socket that does not ask to share its port. The listener's hosts share a port
  // among themselves, and that must not let them join this one.
  const int held = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port field is still zero here, so the system chooses one; getsockname then writes the
  // chosen port back into the same struct.
  ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length), 0);
  NetworkServer refused{loop};
  refused.Configure(config);
  engine::LogCapture quiet;
  // The socket structure holds the port in network byte order, while Listen takes an ordinary
  // integer.
  EXPECT_FALSE(refused.Listen("127.0.0.1", ntohs(address.sin_port)));
  ::close(held);
}

TEST_F(EnetLoopback, RequestAndAnswerTravelInOrderWithStableConnectionIds) {
  Connect();
  EXPECT_TRUE(client.IsConnected());
  std::vector<std::string> received;
  std::vector<int> senders;
  // Records text and sender id per request, then answers on the connection the message came with,
  // so one exchange checks order and identity in both directions.
  server.RegisterHandler(150, [&](NetworkMessage& m) {
    Text request;
    if (!m.Read(request)) return;
    received.push_back(request.text);
    senders.push_back(m.connection->ConnectionId());
    m.connection->Send(151, Text{"re:" + request.text});
  });
  std::vector<std::string> answers;
  client.RegisterHandler(151, [&](NetworkMessage& m) {
    Text answer;
    if (m.Read(answer)) answers.push_back(answer.text);
  });
  // The three requests are queued without a poll between them, so their order on arrival is the
  // transport's doing and not the test's pacing.
  for (const char* text : {"one", "two", "three"}) ASSERT_TRUE(client.Send(150, Text{text}));
  ASSERT_TRUE(PollUntil(loop, [&] { return answers.size() == 3; }));
  EXPECT_EQ(received, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(answers, (std::vector<std::string>{"re:one", "re:two", "re:three"}));
  // Round brackets make three copies of the id: each message must carry the same id the Connected
  // event showed.
  EXPECT_EQ(senders, std::vector<int>(3, serverSide->ConnectionId()));
  EXPECT_EQ(server.FindConnection(serverSide->ConnectionId()), serverSide);
  // Each end has its own id for the link, so an id taken from the client is no key for a lookup on
  // the server.
  EXPECT_NE(client.Connection()->ConnectionId(), serverSide->ConnectionId());
  EXPECT_GT(serverSide->ConnectionId(), 0);

  ASSERT_TRUE(server.SendToConnection(serverSide->ConnectionId(), 151, Text{"by id"}));
  // There is one connection, so its id plus 1000 belongs to nobody and the send must report false.
  EXPECT_FALSE(server.SendToConnection(serverSide->ConnectionId() + 1000, 151, Text{"nobody"}));
  ASSERT_TRUE(PollUntil(loop, [&] { return answers.size() == 4; }));
  EXPECT_EQ(answers.back(), "by id");
}

TEST_F(EnetLoopback, FramesOverThePacketSizeAreRefusedAtSend) {
  Connect();
  std::vector<std::size_t> sizes;
  // Remaining() is read before anything is consumed, so it gives the payload size without the
  // frame header.
  server.RegisterHandler(160, [&](NetworkMessage& m) { sizes.push_back(m.reader.Remaining()); });
  engine::LogCapture log;
  NetworkWriter largest, tooLarge;
  // The limit covers the whole frame: 4 header bytes, 2 bytes of string length and 1434 characters
  // make exactly 1440. One more character gives 1441, the number expected in the log.
  largest.String(std::string(1440 - 4 - 2, 'x'));
  tooLarge.String(std::string(1440 - 4 - 2 + 1, 'x'));
  EXPECT_TRUE(client.Send(160, largest));
  EXPECT_FALSE(client.Send(160, tooLarge));
  EXPECT_FALSE(serverSide->Send(160, tooLarge));
  // One line for each refused send, from the client and from the server side; the frame that fits
  // logs nothing.
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_TRUE(log.Contains("Message 160 to connection " + std::to_string(client.Connection()->ConnectionId()) +
                           " not sent: its frame of 1441 bytes exceeds 1440 bytes"));
  ASSERT_TRUE(PollUntil(loop, [&] { return !sizes.empty(); }));
  // 1440 less the 4 header bytes. The braces make a list with the single element 1436, so a second
  // arrival would fail the comparison.
  EXPECT_EQ(sizes, std::vector<std::size_t>{1436});
}

TEST_F(EnetLoopback, SendBeforeTheConnectionIsUpIsRefused) {
  engine::LogCapture log;
  EXPECT_FALSE(client.Send(150, Text{"early"}));
  // Connect only starts the handshake. The loop is not polled afterwards, so the client is still
  // down at the next two checks.
  client.Connect("127.0.0.1", server.Port());
  EXPECT_FALSE(client.IsConnected());
  EXPECT_FALSE(client.Send(150, Text{"still early"}));
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(EnetLoopback, ServerSideDisconnectEndsTheConnectionForBoth) {
  Connect();
  serverSide->Disconnect();
  // Both ends hear of a close made by the server, its own side included. A client that closes for
  // itself gets no such event.
  ASSERT_TRUE(PollUntil(loop, [&] { return serverLost == 1 && clientLost == 1; }));
  EXPECT_FALSE(client.IsConnected());
  EXPECT_FALSE(serverSide->IsConnected());
  EXPECT_TRUE(server.Connections().empty());
  // A held pointer to an ended connection can still be called; the send simply returns false.
  EXPECT_FALSE(serverSide->Send(150, Text{"gone"}));
}

TEST_F(EnetLoopback, ClientDisconnectDeliversWhatWasSentAndIsQuietLocally) {
  Connect();
  std::vector<std::string> events;
  server.RegisterHandler(150, [&](NetworkMessage&) { events.push_back("message"); });
  // Replaces the fixture's counter, as a type has one handler. Message and loss now go into one
  // list, which makes their order visible.
  server.RegisterHandler(NetworkMessageType::Disconnected, [&](NetworkMessage&) { events.push_back("lost"); });
  client.Send(150);
  // Follows the send with no poll between, so the message is still on its way and must be
  // delivered ahead of the loss.
  client.Disconnect();
  ASSERT_TRUE(PollUntil(loop, [&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"message", "lost"}));
  EXPECT_EQ(clientLost, 0);
}

TEST_F(EnetLoopback, APeerCannotRaiseTheLayersOwnEvents) {
  Connect();
  bool after = false;
  server.RegisterHandler(150, [&](NetworkMessage&) { after = true; });
  // These frames carry the numbers of the layer's own events. Were they dispatched, the fixture's
  // handlers would count a loss or replace serverSide.
  client.Send(NetworkMessageType::Disconnected);
  client.Send(NetworkMessageType::Connected);
  // Marks the end: once this ordinary message has been handled, the two sent before it have had
  // their turn.
  client.Send(150);
  ASSERT_TRUE(PollUntil(loop, [&] { return after; }));
  EXPECT_EQ(serverLost, 0);
  EXPECT_EQ(server.Connections().size(), 1u);
}

TEST_F(EnetLoopback, BadAddressReportsErrorThenDisconnectedOnALaterPoll) {
  std::vector<std::string> events;
  NetworkClient bad(loop);
  bad.RegisterHandler(NetworkMessageType::Error, [&](NetworkMessage& m) {
    ErrorMessage error;
    if (m.Read(error)) events.push_back("error " + std::to_string(error.errorCode));
  });
  bad.RegisterHandler(NetworkMessageType::Disconnected, [&](NetworkMessage&) { events.push_back("lost"); });
  // A name with spaces under the reserved .invalid domain does not resolve. The failure has to
  // wait for a poll, so a caller is not re-entered while still inside Connect.
  bad.Connect("no such host.invalid", 1);
  EXPECT_TRUE(events.empty()) << "never inside Connect";
  ASSERT_TRUE(PollUntil(loop, [&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"error " + std::to_string(int(NetworkError::BadAddress)), "lost"}));
}

TEST_F(EnetLoopback, BaseNetworkClientCallsItsVirtualThenItsCallbackAndMayBeDroppedOnLoss) {
  struct Journal : BaseNetworkClient {
    Journal(NetworkLoop& loop, std::vector<std::string>& log)
        : BaseNetworkClient(std::make_unique<NetworkClient>(loop), "ali"), log(log) {}
    void OnConnected() override { log.push_back("OnConnected"); }
    void OnDisconnected() override { log.push_back("OnDisconnected"); }
    // Refers to the test's list, which is declared before the client and outlives it, so the
    // entries can be read after the client is gone.
    std::vector<std::string>& log;
  };
  std::vector<std::string> log;
  auto owned = std::make_unique<Journal>(loop, log);
  owned->onConnected = [&] { log.push_back("onConnected"); };
  // The facade drops a lost connection from inside its own event.
  owned->onDisconnected = [&] {
    log.push_back("onDisconnected");
    // Comes last because it destroys the Journal that holds this callback; the entry above must
    // already be written.
    owned.reset();
  };
  owned->client->Connect("127.0.0.1", server.Port());
  // Two entries mean that the virtual and the callback have both run. serverSide is awaited too,
  // since the next step disconnects through it.
  ASSERT_TRUE(PollUntil(loop, [&] { return log.size() == 2 && serverSide; }));
  serverSide->Disconnect();
  ASSERT_TRUE(PollUntil(loop, [&] { return !owned; }));
  EXPECT_EQ(log, (std::vector<std::string>{"OnConnected", "onConnected", "OnDisconnected", "onDisconnected"}));
}

// A raw ENet peer that sends whatever bytes it likes.
class RawPeer {
 public:
  // A null address makes a host that only dials out, with room for one peer and two channels. The
  // connect is merely started here; Service has to be called until it completes.
  explicit RawPeer(int port) {
    _host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);
    _peer = enet_host_connect(_host, &address, 2, 0);
  }
  // The reset drops the link without telling the server. It precedes the host's destruction
  // because the peer lives in the host's memory.
  ~RawPeer() {
    enet_peer_reset(_peer);
    enet_host_destroy(_host);
  }
  // Handles whatever is pending without blocking. True is returned only by the call that saw the
  // connect, so callers must remember it. Received packets belong to the receiver and are
  // destroyed here.
  bool Service() {
    ENetEvent event;
    bool connected = false;
    while (enet_host_service(_host, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    return connected;
  }
  // ENet copies the bytes into its packet, so the vector may go at once. Reliability is a flag on
  // the packet and holds on whichever channel is named; the flush sends without waiting for the
  // next Service.
  void SendRaw(const std::vector<std::uint8_t>& bytes, enet_uint8 channel = 0) {
    enet_peer_send(_peer, channel, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(_host);
  }
  // No pings of its own for a minute, so what it receives is what the server chose to send.
  void Quiet() { enet_peer_ping_interval(_peer, 60000); }
  // Counts UDP datagrams rather than messages, so acknowledgements and pings show up as well.
  enet_uint32 Datagrams() const { return _host->totalReceivedPackets; }

 private:
  ENetHost* _host;
  ENetPeer* _peer;
};

// A listener holds thousands of quiet links (every room's to the master); one more peer
// connecting must not cost a datagram to each of the others.
TEST(EnetQuietPeers, ANewPeerSendsNothingToThePeersAlreadyThere) {
  NetworkLoop loop;
  NetworkServer server{loop};
  ConnectionConfig config;
  config.channels = {QosType::ReliableSequenced, QosType::Unreliable};
  config.maxConnections = 64;
  server.Configure(config);
  int connected = 0;
  server.RegisterHandler(NetworkMessageType::Connected, [&](NetworkMessage& m) {
    // Keeps the server's own keep-alives out of the measured seconds, as Quiet does for the peers.
    m.connection->SetKeepAliveSeconds(60);
    ++connected;
  });
  ASSERT_TRUE(server.Listen("127.0.0.1", 0));
  std::vector<std::unique_ptr<RawPeer>> peers;
  std::vector<bool> up;
  // Stores each peer's one-time connect report in up, which runs parallel to peers. True needs
  // every peer up and the server to have counted as many.
  auto serviceAll = [&] {
    for (std::size_t i = 0; i < peers.size(); ++i) {
      if (peers[i]->Service()) up[i] = true;
    }
    return std::all_of(up.begin(), up.end(), [](bool u) { return u; }) && connected == static_cast<int>(peers.size());
  };
  // Peers are held by pointer because a RawPeer owns its host: copying one when the vector grows
  // would destroy that host twice.
  auto add = [&] {
    peers.push_back(std::make_unique<RawPeer>(server.Port()));
    peers.back()->Quiet();
    up.push_back(false);
  };
  // Past ENet's one-second throttle tick, so whatever the connects set going has gone.
  auto settle = [&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1300);
    while (std::chrono::steady_clock::now() < until) {
      // Both sides keep running during the wait, so outstanding acknowledgements are exchanged
      // before the counters are read.
      loop.Poll(0.01);
      serviceAll();
    }
  };
  for (int i = 0; i < 12; ++i) add();
  ASSERT_TRUE(PollUntil(loop, serviceAll));
  settle();
  std::vector<enet_uint32> before;
  for (const auto& peer : peers) before.push_back(peer->Datagrams());
  add();
  ASSERT_TRUE(PollUntil(loop, serviceAll));
  settle();
  // The bound is the old count of 12. The newcomer at index 12 is left out, since its own
  // handshake does bring it datagrams.
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(peers[i]->Datagrams(), before[i]) << "peer " << i;
}

TEST(EnetRobustness, BadBytesFromAPeerAreDroppedAndTheServerGoesOn) {
  NetworkLoop loop;
  BaseServer base(loop);
  base.Start();
  auto& server = base.Server();
  ConnectionPtr peerSide;
  server.RegisterHandler(NetworkMessageType::Connected, [&](NetworkMessage& m) { peerSide = m.connection; });
  ASSERT_TRUE(server.Listen("127.0.0.1", 0));
  RawPeer peer(server.Port());
  bool connected = false;
  // Keeps the single true that Service gives and stops calling it afterwards. The server's side
  // must be up too before bytes are sent.
  ASSERT_TRUE(PollUntil(loop, [&] { return (connected = connected || peer.Service()) && peerSide; }));

  engine::LogCapture log;
  // Each row is length and type, low byte first, then payload. Most use 150, the type the good
  // frame has, so whatever passes the framing reaches a handler that really reads it. In the sixth
  // row the count 0x9000 is 36864; in the last the type 0x3039 is 12345.
  const std::vector<std::vector<std::uint8_t>> garbage = {
      {},
      {0x01},
      {5, 0, 150},                              // header cut short
      {200, 0, 150, 0, 1, 0, 'a'},              // length beyond the packet
      {6, 0, 150, 0, 0xFF, 0xFF, 'a', 0, 0, 0}, // string count beyond the payload
      {4, 0, 150, 0, 0x00, 0x90, 0, 0},         // string count above the limit
      {2, 0, 0x39, 0x30, 0xFF, 0xFF},           // type without a handler
  };
  for (const auto& bytes : garbage) peer.SendRaw(bytes);
  // Then a good one, on the unreliable channel for good measure.
  NetworkWriter good;
  good.Record(SendPlayerDataMessage{"ali", "Guest,0,"});
  auto frame = BuildFrame(BaseServerNetworkProtocol::SendPlayerData, good);
  peer.SendRaw(*frame, 1);
  ASSERT_TRUE(PollUntil(loop, [&] {
    peer.Service();
    return !base.players.empty();
  }));
  // Exactly one player: no malformed frame of the same type left an entry. The connection count
  // below shows that bad bytes do not cost the peer its link.
  ASSERT_EQ(base.players.size(), 1u);
  EXPECT_EQ(base.players[0].name, "ali");
  EXPECT_EQ(server.Connections().size(), 1u);
}

} // namespace
} // namespace Corvane
