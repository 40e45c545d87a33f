/*
 * Accepts TCP connections on the loop and reads one HTTP request from each: an upgrade becomes a
 * WebSocket connection, anything else gets one answer and is closed. WebSocketCore owns the
 * acceptor and the open connections, while WebSocketConnection takes one socket through handshake,
 * reads and queued writes. Binary messages go to the server a connection was handed to, or else to
 * the listener's own registry. Pending operations hold their connection strongly but the core
 * weakly, so they do not keep a listener alive. Nothing here takes a lock, so calls belong on the
 * thread that runs the loop.
 */
#include "net/transport/WebSocketServer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>

#include "engine/core/Debug.h"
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
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

// Goes from Start through Upgrade to the ReadNext chain and ends in Drop or Closed, both of which
// set _dropped for good. The read and write handlers test _dropped before anything else, because
// operations cancelled by closing the socket still complete afterwards. Until the listener stores
// the connection after the handshake, the shared pointer in the pending handler is what keeps it
// alive.
class WebSocketConnection final : public NetworkConnection, public std::enable_shared_from_this<WebSocketConnection> {
 public:
  // Both limits apply together and include the frame being written at the moment; passing either
  // one closes the connection.
  struct QueueLimit {
    std::size_t frames = 1024;
    std::size_t bytes = 256 * 1024;
  };
  using HttpAnswer = std::function<HttpResponse(const HttpRequest&)>;

  WebSocketConnection(int connectionId, int hostId, tcp::socket socket, std::weak_ptr<ConnectionSink> listener,
                      std::shared_ptr<TransportStats> stats, HttpAnswer http, bool acceptWebSockets, QueueLimit limit)
      : NetworkConnection(connectionId, hostId, std::move(stats)),
        _ws(std::move(socket)),
        _listener(std::move(listener)),
        _http(std::move(http)),
        _acceptWebSockets(acceptWebSockets),
        _limit(limit) {
    // Read now, since the remote endpoint can no longer be asked for once the socket is closed. If
    // the peer has already gone, the address stays empty.
    boost::system::error_code ec;
    const auto remote = beast::get_lowest_layer(_ws).socket().remote_endpoint(ec);
    if (!ec) _address = remote.address().to_string();
  }

  // onOpen runs once the handshake is done; onSettled when it is done or has failed, or
  // once a plain HTTP request has been answered.
  void Start(double handshakeTimeoutSeconds, std::function<void(const std::shared_ptr<WebSocketConnection>&)> onOpen,
             std::function<void()> onSettled) {
    // Keeps fractions of a second: 2.5 becomes 2500 ms in clock ticks.
    const auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(handshakeTimeoutSeconds));
    // The request line and headers come first, under the same time limit as a handshake.
    beast::get_lowest_layer(_ws).expires_after(timeout);
    _request.emplace();
    _request->header_limit(HttpEndpoints::kMaxHeaderBytes);
    auto self = shared_from_this();
    // Reads on the plain TCP stream beneath _ws, because it is not yet known whether the peer
    // wants a WebSocket. Each path from here calls onSettled exactly once; the listener's count of
    // pending handshakes depends on it.
    http::async_read(beast::get_lowest_layer(_ws), _httpBuffer, *_request,
                     [self, timeout, onOpen = std::move(onOpen), onSettled = std::move(onSettled)](
                         beast::error_code ec, std::size_t) mutable {
                       if (self->_dropped) return onSettled();
                       if (ec) return self->RefuseHttp(ec, std::move(onSettled));
                       auto& request = self->_request->get();
                       // With WebSockets turned off, an upgrade request is answered like any other
                       // plain request.
                       if (!websocket::is_upgrade(request) || !self->_acceptWebSockets) {
                         return self->AnswerHttp(std::move(onSettled));
                       }
                       self->Upgrade(timeout, std::move(onOpen), std::move(onSettled));
                     });
  }
  // Turns false as soon as Disconnect is called, even while queued frames are still going out.
  bool IsConnected() const override { return _open && !_closing && !_dropped; }
  std::string Address() const override { return _address; }
  const char* Transport() const override { return "websocket"; }

  // Does nothing before the handshake is done or when a close is already under way. The listener
  // is told later, when the pending read fails and calls Closed.
  void Disconnect() override {
    if (!_open || _closing || _dropped) return;
    _closing = true;
    // Queued frames go out first; WriteNext closes when the queue is empty.
    if (!_writing) CloseNow();
  }

  // Closes the socket at once and raises nothing (the listener shuts down).
  void Drop() {
    // Dropping twice is harmless. Both sinks are released here, so no later completion can reach
    // them.
    if (_dropped) return;
    _dropped = true;
    _open = false;
    boost::system::error_code ignored;
    beast::get_lowest_layer(_ws).socket().close(ignored);
    _listener.reset();
    _server.reset();
  }

 private:
  void Upgrade(std::chrono::steady_clock::duration timeout,
               std::function<void(const std::shared_ptr<WebSocketConnection>&)> onOpen,
               std::function<void()> onSettled) {
    // From here the WebSocket stream keeps its own time limits.
    beast::get_lowest_layer(_ws).expires_never();
    // Beast's suggested server settings also bring an idle limit with keep-alive pings; only the
    // handshake limit is replaced. It starts afresh here, after the time already spent on reading
    // the headers.
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.handshake_timeout = timeout;
    _ws.set_option(timeouts);
    // More than one frame in a message is refused by Beast, which ends the connection.
    _ws.read_message_max(MaxFrameBytes);
    // Outgoing messages are marked binary, matching Deliver, which ignores text messages.
    _ws.binary(true);
    auto self = shared_from_this();
    _ws.async_accept(_request->release(),
                     [self, onOpen = std::move(onOpen), onSettled = std::move(onSettled)](beast::error_code ec) {
                       // Gives the handshake slot back whether the upgrade worked or not. On
                       // success onOpen follows in the same handler, so the socket passes from one
                       // count to the other with no accept in between.
                       onSettled();
                       if (self->_dropped) return;
                       if (ec) {
                         self->Drop();
                         return;
                       }
                       self->_open = true;
                       // Connected is dispatched before the first read starts, so a handler can
                       // hand the connection to a server before any message arrives.
                       onOpen(self);
                       self->ReadNext();
                     });
  }

  // A plain request (metrics, health, files): one answer, then the socket closes.
  void AnswerHttp(std::function<void()> onSettled) {
    const auto& request = _request->get();
    // The request's fields are copied into strings of their own; an absent If-None-Match gives an
    // empty one.
    HttpRequest asked{std::string(request.method_string()), std::string(request.target()), _address,
                      std::string(request[http::field::if_none_match])};
    HttpResponse answer = _http ? _http(asked) : HttpResponse::Text(404, "not found");
    // A HEAD request runs the same endpoint as GET and only leaves out the body when writing.
    WriteHttp(std::move(answer), request.method() == http::verb::head, std::move(onSettled));
  }

  // The parser takes no body: a request with one is refused like any malformed request.
  void RefuseHttp(const beast::error_code& ec, std::function<void()> onSettled) {
    if (ec == http::error::header_limit) {
      return WriteHttp(HttpResponse::Text(431, "request header fields too large"), false, std::move(onSettled));
    }
    if (ec == http::error::body_limit) {
      return WriteHttp(HttpResponse::Text(413, "payload too large"), false, std::move(onSettled));
    }
    // These errors mean that the peer was too slow, has left or was cut off, so nobody is waiting
    // for an answer. Anything else counts as a malformed request and gets a 400.
    if (ec != beast::error::timeout && ec != http::error::end_of_stream && ec != boost::asio::error::eof &&
        ec != boost::asio::error::operation_aborted && ec != boost::asio::error::connection_reset) {
      return WriteHttp(HttpResponse::Text(400, "bad request"), false, std::move(onSettled));
    }
    onSettled();
    Drop();
  }

  // Sends one answer and then drops the connection. The handshake slot stays taken until the write
  // ends, so slow readers of plain answers count against the same cap as unfinished handshakes.
  void WriteHttp(HttpResponse answer, bool headOnly, std::function<void()> onSettled) {
    // Shared with the completion handler, because async_write only refers to the message and it
    // must outlive this call.
    auto response = std::make_shared<http::response<http::string_body>>();
    response->version(11);
    response->result(static_cast<unsigned>(answer.status));
    response->set(http::field::server, "trix");
    if (!answer.contentType.empty()) response->set(http::field::content_type, answer.contentType);
    response->set(http::field::connection, "close");
    response->set(http::field::cache_control, "no-store");
    // The order matters: an endpoint's own header replaces the defaults above, for example its
    // Cache-Control instead of no-store, but cannot replace the length and the connection setting
    // written below.
    for (const auto& [name, value] : answer.headers) response->set(name, value);
    // Taken before the body is moved away, so a HEAD answer still states the size a GET would
    // have.
    response->content_length(answer.body.size());
    if (!headOnly) response->body() = std::move(answer.body);
    response->keep_alive(false);
    auto self = shared_from_this();
    auto& stream = beast::get_lowest_layer(_ws);
    // Replaces the time left from reading the request: a peer that does not take the answer within
    // five seconds is cut off.
    stream.expires_after(std::chrono::seconds(5));
    http::async_write(stream, *response,
                      [self, response, onSettled = std::move(onSettled)](beast::error_code, std::size_t) {
                        onSettled();
                        boost::system::error_code ignored;
                        beast::get_lowest_layer(self->_ws).socket().shutdown(tcp::socket::shutdown_send, ignored);
                        self->Drop();
                      });
  }

  // Queues a frame and starts writing if no write is running. True means queued, not delivered.
  // Once a limit has been passed, each later call returns false.
  bool SendFrame(std::vector<std::uint8_t> frame) override {
    if (_overflowed) return false;
    // With the default limits and 262000 bytes waiting, a frame of 144 bytes still fits (262144 in
    // all), while one of 145 overflows the queue.
    if (_outbox.size() + 1 > _limit.frames || _queuedBytes + frame.size() > _limit.bytes) {
      // A peer that reads nothing would grow this queue without end.
      _overflowed = true;
      if (Stats()) ++Stats()->closedForSendQueue;
      engine::Debug::LogWarning("WebSocket connection " + std::to_string(ConnectionId()) + " from " + _address +
                                " reads too slowly: more than " + std::to_string(_limit.frames) + " frames or " +
                                std::to_string(_limit.bytes) + " bytes wait to be sent; closing it");
      auto self = shared_from_this();
      // Not inside the sender's handler: the loss is raised on the next turn of the loop.
      boost::asio::post(_ws.get_executor(), [self] { self->Closed(); });
      return false;
    }
    _queuedBytes += frame.size();
    _outbox.push_back(std::move(frame));
    if (!_writing) WriteNext();
    return true;
  }

  // Changes only where Deliver sends messages; the listener keeps the connection in its list and
  // still hears of its end.
  bool HandOver(std::weak_ptr<ConnectionSink> server) override {
    if (_dropped) return false;
    _server = std::move(server);
    return true;
  }
  void TakeBack() override { _server.reset(); }

  // Keeps one read pending at a time. That read is also how a lost peer or a finished close is
  // noticed, since its error leads to Closed.
  void ReadNext() {
    auto self = shared_from_this();
    _ws.async_read(_buffer, [self](beast::error_code ec, std::size_t) {
      if (self->_dropped) return;
      if (ec) {
        // An oversized message ends the connection like any other read error, but is counted as
        // well.
        if (ec == websocket::error::message_too_big && self->Stats()) ++self->Stats()->framesRefusedIncoming;
        self->Closed();
        return;
      }
      self->Deliver();
      // A handler may have dropped the connection while it dealt with the message.
      if (!self->_dropped) self->ReadNext();
    });
  }

  void Deliver() {
    const bool binary = _ws.got_binary();
    const auto* data = static_cast<const std::uint8_t*>(_buffer.data().data());
    // Copied: a handler may start the next read, which reuses the buffer.
    std::vector<std::uint8_t> bytes(data, data + _buffer.size());
    _buffer.consume(_buffer.size());
    // The buffer is already emptied at this point, so a text message is skipped and reading goes
    // on.
    if (!binary) return; // frames travel only in binary messages
    // If the server that took the connection no longer exists, the weak pointer is empty and
    // messages fall back to the listener.
    std::shared_ptr<ConnectionSink> sink = _server.lock();
    if (!sink) sink = _listener.lock();
    if (sink) sink->OnPacket(shared_from_this(), bytes);
  }

  // Beast allows one write at a time on a stream, so each completion starts the next one and
  // _writing stays set until the queue is empty.
  void WriteNext() {
    if (_outbox.empty() || _dropped) {
      _writing = false;
      if (_closing && !_dropped) CloseNow();
      return;
    }
    _writing = true;
    auto self = shared_from_this();
    // The buffer refers to the front frame's memory, so that frame stays in the queue until the
    // write completes. Frames added meanwhile do not move it, because push_back on a deque leaves
    // existing elements in place.
    _ws.async_write(boost::asio::buffer(_outbox.front()), [self](beast::error_code ec, std::size_t) {
      if (self->_dropped) return;
      self->_queuedBytes -= self->_outbox.front().size();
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
    // Set before the sinks are called, so that a Disconnect, Drop or Closed from inside their
    // handlers returns at once.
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
  beast::flat_buffer _httpBuffer;
  std::optional<http::request_parser<http::empty_body>> _request;
  std::deque<std::vector<std::uint8_t>> _outbox;
  std::size_t _queuedBytes = 0;
  std::weak_ptr<ConnectionSink> _listener;
  std::weak_ptr<ConnectionSink> _server;
  HttpAnswer _http;
  bool _acceptWebSockets = true;
  std::string _address;
  bool _open = false;
  bool _writing = false;
  bool _closing = false;
  bool _dropped = false;
  bool _overflowed = false;
  QueueLimit _limit;
};

} // namespace

// Holds the listener's state apart from WebSocketServer, so that handlers can refer to it weakly.
// A socket counts in _handshaking from Open until it is settled, and from its Connected event on
// it is in _connections.
class WebSocketCore final : public ConnectionSink, public std::enable_shared_from_this<WebSocketCore> {
 public:
  explicit WebSocketCore(std::shared_ptr<LoopCore> loop)
      : _loop(std::move(loop)), _acceptor(_loop->Io()), _retry(_loop->Io()), _hostId(_loop->NextHostId()) {}
  ~WebSocketCore() override { Shutdown(); }

  bool Listen(const std::string& address, int port) {
    // Listening again starts from nothing: open connections are dropped without events, even if
    // the new address then proves bad.
    Shutdown();
    boost::system::error_code ec;
    _listenError.clear();
    const auto ip = boost::asio::ip::make_address(address.empty() ? "0.0.0.0" : address, ec);
    // The range is checked before the cast below, which would otherwise wrap: 70000 would become
    // port 4464.
    if (ec || port < 0 || port > 65535) {
      _listenError = "the address is not valid";
      engine::Debug::LogErrorFormat("Cannot listen for WebSocket clients on {0} port {1}: the address is not valid",
                                    address, port);
      return false;
    }
    const tcp::endpoint where(ip, static_cast<unsigned short>(port));
    _acceptor.open(where.protocol(), ec);
    // Each step runs only if the one before it worked, so ec keeps the first failure for the log
    // and ListenError.
    if (!ec) _acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) _acceptor.bind(where, ec);
    if (!ec) _acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
    if (ec) {
      _listenError = ec.message();
      engine::Debug::LogErrorFormat("Cannot listen for WebSocket clients on {0} port {1}: {2}", address, port,
                                    ec.message());
      boost::system::error_code ignored;
      _acceptor.close(ignored);
      return false;
    }
    // Read back from the socket, because with port 0 the system picks the number.
    _port = _acceptor.local_endpoint(ec).port();
    // DropOneWaiting calls accept4 on this socket directly; if it blocked, the loop would hang
    // whenever the waiting connection had already gone.
    _acceptor.non_blocking(true, ec);
    OpenSpare();
    Accept();
    return true;
  }

  void Shutdown() {
    boost::system::error_code ignored;
    _acceptor.close(ignored);
    _retry.cancel();
    CloseSpare();
    // Drop calls nothing back, so the list does not change while it is walked.
    for (auto& connection : _connections) connection->Drop();
    _connections.clear();
    _port = 0;
  }

  bool IsListening() const { return _acceptor.is_open(); }
  int Port() const { return _port; }
  const std::string& ListenError() const { return _listenError; }
  int HostId() const { return _hostId; }

  std::vector<ConnectionPtr> Connections() const { return {_connections.begin(), _connections.end()}; }

  // Connections not handed over to a server.
  void OnPacket(const ConnectionPtr& connection, std::span<const std::uint8_t> packet) override {
    // Keeps the core alive until the dispatch returns, in case a handler destroys the
    // WebSocketServer.
    auto self = shared_from_this();
    DispatchPacket(registry, connection, packet);
  }

  void OnClosed(const ConnectionPtr& connection) override {
    auto self = shared_from_this();
    // Removed before the event, so a Disconnected handler no longer finds the connection in
    // Connections().
    _connections.erase(std::remove(_connections.begin(), _connections.end(), connection), _connections.end());
    registry->Dispatch(NetworkMessageType::Disconnected, connection, {});
  }

  const std::shared_ptr<HandlerRegistry> registry = std::make_shared<HandlerRegistry>();
  // This and the settings below are read when a socket is opened, so a change reaches later
  // connections only. The exception is httpEndpoints, which is looked up for each request; it is
  // not owned and must stay valid as long as requests may come.
  double handshakeTimeoutSeconds = 5.0;
  WebSocketConnection::QueueLimit queueLimit;
  const HttpEndpoints* httpEndpoints = nullptr;
  bool acceptWebSockets = true;

 private:
  void Accept() {
    std::weak_ptr<WebSocketCore> weak = weak_from_this();
    _acceptor.async_accept([weak](boost::system::error_code ec, tcp::socket socket) {
      auto core = weak.lock();
      // Closing the acceptor completes the pending accept with an error; that is a shutdown, not a
      // fault to retry.
      if (!core || !core->_acceptor.is_open()) return;
      if (ec) {
        core->AcceptFailed(ec);
        return;
      }
      // A successful accept ends the pause, so the next fault starts again from the shortest one.
      core->_backoff = std::chrono::milliseconds(0);
      core->Open(std::move(socket));
      core->Accept();
    });
  }

  void Open(tcp::socket socket) {
    // Handshakes still running hold a descriptor each; beyond the cap a new one is closed.
    // Nor may WebSocket sockets take the descriptors the rest of the process needs (the
    // account database, the log file): a reserve below the process's limit stays free.
    const bool overReserve =
        static_cast<long long>(static_cast<std::size_t>(_handshaking) + _connections.size()) >= SocketBudget();
    if (_handshaking >= MaxPendingHandshakes || overReserve) {
      if (overReserve && !_reportedBudget) {
        _reportedBudget = true;
        engine::Debug::LogWarning(
            "WebSocket listener: refusing connections while its sockets would take the "
            "descriptors the server keeps free");
      }
      boost::system::error_code ignored;
      socket.close(ignored);
      return;
    }
    // Moves are small messages: send them at once rather than batching.
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::weak_ptr<WebSocketCore> weak = weak_from_this();
    auto connection = std::make_shared<WebSocketConnection>(
        _loop->NextConnectionId(), _hostId, std::move(socket), weak, _loop->Stats(),
        [weak](const HttpRequest& request) {
          auto owner = weak.lock();
          if (!owner || !owner->httpEndpoints) return HttpResponse::Text(404, "not found");
          return owner->httpEndpoints->Answer(request);
        },
        acceptWebSockets, queueLimit);
    // Counted before Start, whose onSettled callback takes it off again.
    ++_handshaking;
    connection->Start(
        handshakeTimeoutSeconds,
        [weak](const std::shared_ptr<WebSocketConnection>& open) {
          auto owner = weak.lock();
          if (!owner) {
            open->Drop();
            return;
          }
          // Stored before the event, so a Connected handler already finds the connection in
          // Connections().
          owner->_connections.push_back(open);
          owner->registry->Dispatch(NetworkMessageType::Connected, open, {});
        },
        [weak] {
          if (auto owner = weak.lock()) --owner->_handshaking;
        });
  }

  // An accept error must not re-arm at once: with the descriptor table full the
  // listening socket stays readable and the loop would spin. The waiting connection
  // is taken with the spare descriptor and closed, then accepting resumes after a pause.
  void AcceptFailed(const boost::system::error_code& ec) {
    // The first code means that this process has used up its descriptors, ENFILE that the whole
    // system has. Other errors leave nothing to clear and only cause the pause.
    if (ec == boost::asio::error::no_descriptors || ec.value() == ENFILE) DropOneWaiting();
    // The pause doubles between its bounds: 10, 20, 40, 80, 160, 320 and then 500 ms, as 640 is
    // cut. The lower bound is what lifts it from 0.
    _backoff = std::clamp<std::chrono::milliseconds>(_backoff * 2, std::chrono::milliseconds(10),
                                                     std::chrono::milliseconds(500));
    if (!_reportedAcceptFault) {
      _reportedAcceptFault = true;
      engine::Debug::LogWarning("WebSocket listener: accepting a connection failed (" + ec.message() +
                                "); pausing between accepts while it lasts");
    }
    std::weak_ptr<WebSocketCore> weak = weak_from_this();
    _retry.expires_after(_backoff);
    _retry.async_wait([weak](const boost::system::error_code& waitError) {
      auto core = weak.lock();
      // Shutdown cancels the timer, which arrives here as waitError.
      if (!core || waitError || !core->_acceptor.is_open()) return;
      core->Accept();
    });
  }

  void DropOneWaiting() {
    // Closing the spare frees the one descriptor that accept4 needs. Closing the accepted socket
    // frees it again, so that the spare can be reopened.
    CloseSpare();
    const int taken = ::accept4(_acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (taken >= 0) ::close(taken);
    OpenSpare();
  }

  void OpenSpare() {
    if (_spare < 0) _spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  void CloseSpare() {
    if (_spare >= 0) ::close(_spare);
    _spare = -1;
  }

  // The process's descriptor limit, less a reserve for everything else.
  static long long SocketBudget() {
    rlimit limit{};
    // Without a readable or finite limit, a number far above any real socket count stands in for
    // no limit.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1LL << 30;
    // A limit of 1024 gives 992 sockets. A limit of 32 or less gives 1, not zero or a negative
    // number.
    return std::max<long long>(1, static_cast<long long>(limit.rlim_cur) - DescriptorReserve);
  }

  static constexpr int MaxPendingHandshakes = 128;
  static constexpr int DescriptorReserve = 32;

  // Declared before the acceptor and the timer, which are built from its io context; members are
  // initialised in this order.
  std::shared_ptr<LoopCore> _loop;
  tcp::acceptor _acceptor;
  boost::asio::steady_timer _retry;
  int _hostId;
  int _port = 0;
  std::string _listenError;
  int _spare = -1;
  int _handshaking = 0;
  std::chrono::milliseconds _backoff{0};
  bool _reportedAcceptFault = false;
  bool _reportedBudget = false;
  // Open connections, including those handed over to a server.
  std::vector<std::shared_ptr<WebSocketConnection>> _connections;
};

} // namespace detail

WebSocketServer::WebSocketServer(NetworkLoop& loop)
    : WebSocketServer(std::make_shared<detail::WebSocketCore>(loop.Core())) {}

WebSocketServer::WebSocketServer(std::shared_ptr<detail::WebSocketCore> core)
    : HandlerHost(core->registry), _core(std::move(core)) {}

void WebSocketServer::SetHandshakeTimeout(double seconds) { _core->handshakeTimeoutSeconds = seconds; }
void WebSocketServer::SetSendQueueLimit(std::size_t frames, std::size_t bytes) { _core->queueLimit = {frames, bytes}; }
void WebSocketServer::SetHttpEndpoints(const HttpEndpoints* endpoints) { _core->httpEndpoints = endpoints; }
void WebSocketServer::SetAcceptWebSockets(bool accept) { _core->acceptWebSockets = accept; }
// Shuts down explicitly, since a running dispatch may still hold the core and delay its
// destructor.
WebSocketServer::~WebSocketServer() { _core->Shutdown(); }

bool WebSocketServer::Listen(const std::string& address, int port) { return _core->Listen(address, port); }
void WebSocketServer::Shutdown() { _core->Shutdown(); }
bool WebSocketServer::IsListening() const { return _core->IsListening(); }
int WebSocketServer::Port() const { return _core->Port(); }
std::string WebSocketServer::ListenError() const { return _core->ListenError(); }
int WebSocketServer::HostId() const { return _core->HostId(); }

std::vector<ConnectionPtr> WebSocketServer::Connections() const { return _core->Connections(); }

} // namespace Corvane
