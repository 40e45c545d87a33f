#include "net/transport/WebSocketServer.h"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

#include "engine/Debug.h"
#include "net/transport/HandlerRegistry.h"
#include "net/transport/NetworkMessageType.h"
#include "net/transport/detail/ConnectionSink.h"
#include "net/transport/detail/FrameDispatch.h"
#include "net/transport/detail/LoopCore.h"
#include "net/wire/MessageFrame.h"

namespace Corvane {
namespace detail {
namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

class WebSocketConnection final : public NetworkConnection, public std::enable_shared_from_this<WebSocketConnection> {
 public:
  WebSocketConnection(int connectionId, int hostId, tcp::socket socket, std::weak_ptr<ConnectionSink> listener)
      : NetworkConnection(connectionId, hostId), _ws(std::move(socket)), _listener(std::move(listener)) {
    boost::system::error_code ec;
    const auto remote = beast::get_lowest_layer(_ws).socket().remote_endpoint(ec);
    if (!ec) _address = remote.address().to_string();
  }

  // onOpen runs once the handshake is done.
  void Start(std::function<void(const std::shared_ptr<WebSocketConnection>&)> onOpen) {
    _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    _ws.read_message_max(MaxReceivedFrameBytes);
    _ws.binary(true);
    auto self = shared_from_this();
    _ws.async_accept([self, onOpen = std::move(onOpen)](beast::error_code ec) {
      if (self->_dropped) return;
      if (ec) {
        self->Drop();
        return;
      }
      self->_open = true;
      onOpen(self);
      self->ReadNext();
    });
  }

  bool IsConnected() const override { return _open && !_closing && !_dropped; }
  std::string Address() const override { return _address; }

  void Disconnect() override {
    if (!_open || _closing || _dropped) return;
    _closing = true;
    // Queued frames go out first; WriteNext closes when the queue is empty.
    if (!_writing) CloseNow();
  }

  // Closes the socket at once and raises nothing (the listener shuts down).
  void Drop() {
    if (_dropped) return;
    _dropped = true;
    _open = false;
    boost::system::error_code ignored;
    beast::get_lowest_layer(_ws).socket().close(ignored);
    _listener.reset();
    _server.reset();
  }

 private:
  bool SendFrame(std::vector<std::uint8_t> frame) override {
    _outbox.push_back(std::move(frame));
    if (!_writing) WriteNext();
    return true;
  }

  bool HandOver(std::weak_ptr<ConnectionSink> server) override {
    if (_dropped) return false;
    _server = std::move(server);
    return true;
  }
  void TakeBack() override { _server.reset(); }

  void ReadNext() {
    auto self = shared_from_this();
    _ws.async_read(_buffer, [self](beast::error_code ec, std::size_t) {
      if (self->_dropped) return;
      if (ec) {
        self->Closed();
        return;
      }
      self->Deliver();
      if (!self->_dropped) self->ReadNext();
    });
  }

  void Deliver() {
    const bool binary = _ws.got_binary();
    const auto* data = static_cast<const std::uint8_t*>(_buffer.data().data());
    // Copied: a handler may start the next read, which reuses the buffer.
    std::vector<std::uint8_t> bytes(data, data + _buffer.size());
    _buffer.consume(_buffer.size());
    if (!binary) return; // frames travel only in binary messages
    std::shared_ptr<ConnectionSink> sink = _server.lock();
    if (!sink) sink = _listener.lock();
    if (sink) sink->OnPacket(shared_from_this(), bytes);
  }

  void WriteNext() {
    if (_outbox.empty() || _dropped) {
      _writing = false;
      if (_closing && !_dropped) CloseNow();
      return;
    }
    _writing = true;
    auto self = shared_from_this();
    _ws.async_write(boost::asio::buffer(_outbox.front()), [self](beast::error_code ec, std::size_t) {
      if (self->_dropped) return;
      self->_outbox.pop_front();
      if (ec) {
        self->_writing = false;
        self->Closed();
        return;
      }
      self->WriteNext();
    });
  }

  void CloseNow() {
    auto self = shared_from_this();
    _ws.async_close(websocket::close_code::normal, [self](beast::error_code) {
      // The pending read ends with an error and reports the close.
      if (self->_dropped) return;
      boost::system::error_code ignored;
      beast::get_lowest_layer(self->_ws).socket().close(ignored);
    });
  }

  // The connection is over: the listener hears it first, then a server still holding it.
  void Closed() {
    if (_dropped) return;
    auto self = shared_from_this();
    _dropped = true;
    _open = false;
    boost::system::error_code ignored;
    beast::get_lowest_layer(_ws).socket().close(ignored);
    if (auto listener = _listener.lock()) listener->OnClosed(self);
    if (auto server = _server.lock()) server->OnClosed(self);
    _listener.reset();
    _server.reset();
  }

  websocket::stream<beast::tcp_stream> _ws;
  beast::flat_buffer _buffer;
  std::deque<std::vector<std::uint8_t>> _outbox;
  std::weak_ptr<ConnectionSink> _listener;
  std::weak_ptr<ConnectionSink> _server;
  std::string _address;
  bool _open = false;
  bool _writing = false;
  bool _closing = false;
  bool _dropped = false;
};

} // namespace

class WebSocketCore final : public ConnectionSink, public std::enable_shared_from_this<WebSocketCore> {
 public:
  explicit WebSocketCore(std::shared_ptr<LoopCore> loop)
      : _loop(std::move(loop)), _acceptor(_loop->Io()), _hostId(_loop->NextHostId()) {}
  ~WebSocketCore() override { Shutdown(); }

  bool Listen(const std::string& address, int port) {
    Shutdown();
    boost::system::error_code ec;
    const auto ip = boost::asio::ip::make_address(address.empty() ? "0.0.0.0" : address, ec);
    if (ec || port < 0 || port > 65535) {
      engine::Debug::LogErrorFormat("Cannot listen for WebSocket clients on {0} port {1}: the address is not valid",
                                    address, port);
      return false;
    }
    const tcp::endpoint where(ip, static_cast<unsigned short>(port));
    _acceptor.open(where.protocol(), ec);
    if (!ec) _acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) _acceptor.bind(where, ec);
    if (!ec) _acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
    if (ec) {
      engine::Debug::LogErrorFormat("Cannot listen for WebSocket clients on {0} port {1}: {2}", address, port,
                                    ec.message());
      boost::system::error_code ignored;
      _acceptor.close(ignored);
      return false;
    }
    _port = _acceptor.local_endpoint(ec).port();
    Accept();
    return true;
  }

  void Shutdown() {
    boost::system::error_code ignored;
    _acceptor.close(ignored);
    for (auto& connection : _connections) connection->Drop();
    _connections.clear();
    _port = 0;
  }

  bool IsListening() const { return _acceptor.is_open(); }
  int Port() const { return _port; }
  int HostId() const { return _hostId; }

  std::vector<ConnectionPtr> Connections() const { return {_connections.begin(), _connections.end()}; }

  // Connections not handed over to a server.
  void OnPacket(const ConnectionPtr& connection, std::span<const std::uint8_t> packet) override {
    auto self = shared_from_this();
    DispatchPacket(registry, connection, packet);
  }

  void OnClosed(const ConnectionPtr& connection) override {
    auto self = shared_from_this();
    _connections.erase(std::remove(_connections.begin(), _connections.end(), connection), _connections.end());
    registry->Dispatch(NetworkMessageType::Disconnected, connection, {});
  }

  const std::shared_ptr<HandlerRegistry> registry = std::make_shared<HandlerRegistry>();

 private:
  void Accept() {
    std::weak_ptr<WebSocketCore> weak = weak_from_this();
    _acceptor.async_accept([weak](boost::system::error_code ec, tcp::socket socket) {
      auto core = weak.lock();
      if (!core || !core->_acceptor.is_open()) return;
      if (!ec) {
        // Moves are small messages: send them at once rather than batching.
        boost::system::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto connection = std::make_shared<WebSocketConnection>(core->_loop->NextConnectionId(), core->_hostId,
                                                                std::move(socket), weak);
        connection->Start([weak](const std::shared_ptr<WebSocketConnection>& open) {
          auto owner = weak.lock();
          if (!owner) {
            open->Drop();
            return;
          }
          owner->_connections.push_back(open);
          owner->registry->Dispatch(NetworkMessageType::Connected, open, {});
        });
      }
      core->Accept();
    });
  }

  std::shared_ptr<LoopCore> _loop;
  tcp::acceptor _acceptor;
  int _hostId;
  int _port = 0;
  std::vector<std::shared_ptr<WebSocketConnection>> _connections;
};

} // namespace detail

WebSocketServer::WebSocketServer(NetworkLoop& loop)
    : WebSocketServer(std::make_shared<detail::WebSocketCore>(loop.Core())) {}

WebSocketServer::WebSocketServer(std::shared_ptr<detail::WebSocketCore> core)
    : HandlerHost(core->registry), _core(std::move(core)) {}
WebSocketServer::~WebSocketServer() { _core->Shutdown(); }

bool WebSocketServer::Listen(const std::string& address, int port) { return _core->Listen(address, port); }
void WebSocketServer::Shutdown() { _core->Shutdown(); }
bool WebSocketServer::IsListening() const { return _core->IsListening(); }
int WebSocketServer::Port() const { return _core->Port(); }
int WebSocketServer::HostId() const { return _core->HostId(); }

std::vector<ConnectionPtr> WebSocketServer::Connections() const { return _core->Connections(); }

} // namespace Corvane
