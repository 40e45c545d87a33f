// The WebSocket listener on loopback: connections handed to the server and served by its
// handlers, losses heard once, closing after a flush, connections kept by the listener.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "net/transport/NetworkMessageType.h"
#include "net/transport/NetworkServer.h"
#include "net/transport/WebSocketServer.h"
#include "net/transport/detail/LoopCore.h"

namespace Corvane {
namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using testing::PollUntil;
using Bytes = std::vector<std::uint8_t>;

// A browser stand-in: an asynchronous Beast client on the loop's own io_context.
class BrowserClient {
 public:
  // Starts a chain of connect, handshake, then reading and writing. The steps run as the loop is
  // polled, so the same PollUntil drives browser and server; a failed step ends in Fail.
  BrowserClient(NetworkLoop& loop, int port) : _ws(loop.Core()->Io()) {
    const tcp::endpoint where(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    beast::get_lowest_layer(_ws).async_connect(where, [this](beast::error_code ec) {
      if (ec) return Fail();
      beast::get_lowest_layer(_ws).socket().set_option(tcp::no_delay(true), ec);
      _ws.async_handshake("127.0.0.1", "/", [this](beast::error_code ec2) {
        if (ec2) return Fail();
        _ws.binary(true);
        // Set before Flush, which does nothing while the socket is not open. Whatever was queued
        // during the handshake goes out now.
        open = true;
        Read();
        Flush();
      });
    });
  }

  void SendBinary(Bytes bytes) {
    _outbox.push_back({std::move(bytes), true});
    Flush();
  }
  void SendText(std::string text) {
    _outbox.push_back({Bytes(text.begin(), text.end()), false});
    Flush();
  }
  // Only records the wish; Flush closes once the outbox is empty, so messages queued earlier still
  // go out.
  void Close() {
    _closeWanted = true;
    Flush();
  }

  bool open = false;
  bool closed = false;
  std::vector<Bytes> received;

 private:
  struct Out {
    Bytes bytes;
    bool binary;
  };
  // An ordinary close also arrives here, because it ends the pending read with an error code.
  void Fail() { closed = true; }
  // Each completion delivers one whole message and starts the next read, so a single read is
  // outstanding at a time.
  void Read() {
    _ws.async_read(_buffer, [this](beast::error_code ec, std::size_t) {
      if (ec) return Fail();
      const auto* data = static_cast<const std::uint8_t*>(_buffer.data().data());
      received.emplace_back(data, data + _buffer.size());
      // Without this the next message would be appended to the one just copied.
      _buffer.consume(_buffer.size());
      Read();
    });
  }
  // Allows one write at a time, as the stream requires. With two messages queued, the first
  // write's completion pops it and calls Flush again for the second; the call after that finds the
  // outbox empty and may close, once.
  void Flush() {
    if (!open || _writing) return;
    if (_outbox.empty()) {
      if (_closeWanted && !_closing) {
        _closing = true;
        _ws.async_close(websocket::close_code::normal, [](beast::error_code) {});
      }
      return;
    }
    _writing = true;
    _ws.binary(_outbox.front().binary);
    // The buffer only points at the bytes, so the entry stays at the front until the write
    // completes. Adding to the end of a deque leaves it in place.
    _ws.async_write(boost::asio::buffer(_outbox.front().bytes), [this](beast::error_code ec, std::size_t) {
      _writing = false;
      _outbox.pop_front();
      if (ec) return Fail();
      Flush();
    });
  }

  websocket::stream<beast::tcp_stream> _ws;
  beast::flat_buffer _buffer;
  std::deque<Out> _outbox;
  bool _writing = false;
  bool _closeWanted = false;
  bool _closing = false;
};

// Takes the built frame without checking it, so the text must be short enough to be framed.
Bytes Frame(std::uint16_t type, const std::string& text) {
  NetworkWriter writer;
  writer.String(text);
  return *BuildFrame(type, writer);
}

// The usual wiring: the WebSocket listener on the ENet server's port hands every
// connection over to the server.
class WebSocketLoopback : public ::testing::Test {
 protected:
  // The ENet server listens first, because its chosen port is reused. UDP and TCP ports are
  // separate, so both can hold the same number.
  void SetUp() override {
    ASSERT_TRUE(server.Listen("127.0.0.1", 0));
    ASSERT_TRUE(web.Listen("127.0.0.1", server.Port())) << "same port number over TCP";
    web.RegisterHandler(NetworkMessageType::Connected, [this](NetworkMessage& m) {
      events.push_back("web up");
      if (handOver) server.AddExternalConnection(m.connection);
    });
    web.RegisterHandler(NetworkMessageType::Disconnected, [this](NetworkMessage& m) {
      events.push_back("web lost");
      if (removeOnLoss) server.RemoveExternalConnection(m.connection->ConnectionId());
    });
    server.RegisterHandler(NetworkMessageType::Disconnected,
                           [this](NetworkMessage&) { events.push_back("server lost"); });
    server.RegisterHandler(150, [this](NetworkMessage& m) {
      std::string text;
      if (!m.reader.String(text)) return;
      events.push_back("server got " + text);
      NetworkWriter answer;
      answer.String("re:" + text);
      m.connection->Send(151, answer);
    });
  }

  NetworkLoop loop;
  NetworkServer server{loop};
  WebSocketServer web{loop};
  std::vector<std::string> events;
  // Read when an event arrives, so a test can change these flags after SetUp.
  bool handOver = true;
  bool removeOnLoss = true;
};

TEST_F(WebSocketLoopback, HandedOverConnectionIsServedByTheServersHandlers) {
  BrowserClient browser(loop, web.Port());
  // The first event is "web up", and its handler also hands the connection over before it returns;
  // the server therefore has it once this wait ends.
  ASSERT_TRUE(PollUntil(loop, [&] { return !events.empty(); }));
  ASSERT_EQ(server.Connections().size(), 1u);
  const int id = server.Connections()[0]->ConnectionId();
  EXPECT_GT(id, 0);

  browser.SendBinary(Frame(150, "hello"));
  // A text message must be skipped without an answer and without ending the link, which the next
  // binary frame proves.
  browser.SendText("not a frame");
  browser.SendBinary(Frame(150, "again"));
  ASSERT_TRUE(PollUntil(loop, [&] { return browser.received.size() == 2; }));
  EXPECT_EQ(browser.received[0], Frame(151, "re:hello"));
  EXPECT_EQ(browser.received[1], Frame(151, "re:again"));

  browser.Close();
  ASSERT_TRUE(PollUntil(loop, [&] { return events.size() == 5; }));
  EXPECT_EQ(events,
            (std::vector<std::string>{"web up", "server got hello", "server got again", "web lost", "server lost"}));
  EXPECT_TRUE(server.Connections().empty());
  EXPECT_TRUE(web.Connections().empty());
}

TEST_F(WebSocketLoopback, ServerHearsTheLossOnceEvenWhenTheListenerKeepsQuiet) {
  // The listener's handler no longer tells the server about the loss. The server must notice by
  // itself, and still report it only once.
  removeOnLoss = false;
  BrowserClient browser(loop, web.Port());
  ASSERT_TRUE(PollUntil(loop, [&] { return server.Connections().size() == 1; }));
  browser.Close();
  ASSERT_TRUE(PollUntil(loop, [&] { return events.size() == 3; }));
  EXPECT_EQ(events, (std::vector<std::string>{"web up", "web lost", "server lost"}));
  EXPECT_TRUE(server.Connections().empty());
}

TEST_F(WebSocketLoopback, ServerSideDisconnectFlushesThenCloses) {
  BrowserClient browser(loop, web.Port());
  ASSERT_TRUE(PollUntil(loop, [&] { return server.Connections().size() == 1; }));
  const ConnectionPtr connection = server.Connections()[0];
  NetworkWriter last;
  last.String("bye");
  EXPECT_TRUE(connection->Send(152, last));
  connection->Disconnect();
  // Refused as soon as Disconnect has been called, even though the accepted "bye" may still be
  // waiting to go out.
  EXPECT_FALSE(connection->Send(152, last));
  ASSERT_TRUE(PollUntil(loop, [&] { return browser.closed && events.size() == 3; }));
  ASSERT_EQ(browser.received.size(), 1u);
  EXPECT_EQ(browser.received[0], Frame(152, "bye"));
  EXPECT_EQ(events, (std::vector<std::string>{"web up", "web lost", "server lost"}));
}

TEST_F(WebSocketLoopback, ConnectionNotHandedOverStaysWithTheListener) {
  handOver = false;
  std::vector<std::string> listenerGot;
  // Without the hand-over, messages go to the handlers registered on the listener itself.
  web.RegisterHandler(150, [&](NetworkMessage& m) {
    std::string text;
    if (m.reader.String(text)) listenerGot.push_back(text);
  });
  BrowserClient browser(loop, web.Port());
  ASSERT_TRUE(PollUntil(loop, [&] { return web.Connections().size() == 1; }));
  // Cut-short and fake-event frames are dropped; the good one goes to the listener.
  browser.SendBinary({9, 0, 150, 0, 1});
  browser.SendBinary(Frame(NetworkMessageType::Disconnected, ""));
  // Messages on one WebSocket arrive in order, so when this one is heard, the two bad frames have
  // been dealt with.
  browser.SendBinary(Frame(150, "mine"));
  ASSERT_TRUE(PollUntil(loop, [&] { return !listenerGot.empty(); }));
  EXPECT_EQ(listenerGot, std::vector<std::string>{"mine"});
  EXPECT_TRUE(server.Connections().empty());
  // No "web lost" from the forged event, and no "server got" from the server's own handler for
  // 150.
  EXPECT_EQ(events, std::vector<std::string>{"web up"});
}

} // namespace
} // namespace Corvane
