// The browser's transport: NetworkClient over emscripten's WebSocket API, and the
// NetworkLoop that hands its events to the main loop. Each binary WebSocket message
// carries one frame, as the servers' WebSocket listener expects.
//
// The browser calls back between frames; every event is queued and delivered in the
// loop's network phase, so none runs inside the call that caused it and all run on the
// main loop like ENet's.

#include <emscripten/websocket.h>

#include <deque>
#include <functional>
#include <memory>

#include "engine/core/Debug.h"
#include "net/transport/HandlerRegistry.h"
#include "net/transport/NetworkClient.h"
#include "net/transport/NetworkLoop.h"
#include "net/transport/NetworkMessageType.h"
#include "net/transport/detail/FrameDispatch.h"
#include "net/wire/MessageFrame.h"

namespace Corvane {
namespace detail {

// The queue behind NetworkLoop. Each ClientCore shares ownership of it, so posting still works for
// a client that outlives the NetworkLoop object, though the work then waits for a Poll that nobody
// makes.
class LoopCore {
 public:
  void Post(std::function<void()> fn) { _posted.push_back(std::move(fn)); }
  int NextConnectionId() { return ++_lastConnectionId; }
  int NextHostId() { return ++_lastHostId; }
  void Poll() {
    // Work posted while running waits for the next poll, like the native loop's.
    std::deque<std::function<void()>> due;
    // Swapping first lets running work call Post without changing the deque being walked. If A and
    // B are due and A posts C, this poll runs A and B, and C runs in the next.
    due.swap(_posted);
    for (auto& fn : due) fn();
  }

 private:
  std::deque<std::function<void()>> _posted;
  // Incremented before use, so the first id handed out is 1. Ids are unique among the clients of
  // one loop, not across loops.
  int _lastConnectionId = 0;
  int _lastHostId = 0;
};

namespace {

// One socket for one Connect call. ClientCore makes a new object for each attempt instead of
// reopening an old one, so handlers still holding the old one see it as closed.
class WebSocketConnection final : public NetworkConnection {
 public:
  WebSocketConnection(int connectionId, int hostId, std::string address)
      : NetworkConnection(connectionId, hostId), _address(std::move(address)) {}
  ~WebSocketConnection() override { Close(); }

  bool Open(const std::string& url) {
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url.c_str();
    attributes.protocols = nullptr;
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    // Emscripten reports failure as zero or a negative result, so only a positive handle is stored
    // and _socket > 0 can mean "open or opening".
    if (socket <= 0) return false;
    _socket = socket;
    return true;
  }
  EMSCRIPTEN_WEBSOCKET_T Socket() const { return _socket; }
  void SetUp(bool up) { _up = up; }

  // A positive handle alone is not enough, since the handshake may still be running. _up turns
  // true in the queued open event, just before Connected is dispatched.
  bool IsConnected() const override { return _socket > 0 && _up; }
  std::string Address() const override { return _address; }
  // Goes through the hook so that ClientCore::Close runs and cancels queued events too, which
  // closing only the socket would not do.
  void Disconnect() override {
    if (_onDisconnect) _onDisconnect();
  }
  void OnDisconnect(std::function<void()> fn) { _onDisconnect = std::move(fn); }

  // Closes without events; what was sent before still goes out (the browser flushes first).
  void Close() {
    if (_socket <= 0) return;
    // The callbacks come off before the close, so the browser cannot report this close back
    // through the user pointer that ClientCore is about to retire.
    emscripten_websocket_set_onopen_callback(_socket, nullptr, nullptr);
    emscripten_websocket_set_onmessage_callback(_socket, nullptr, nullptr);
    emscripten_websocket_set_onclose_callback(_socket, nullptr, nullptr);
    emscripten_websocket_set_onerror_callback(_socket, nullptr, nullptr);
    emscripten_websocket_close(_socket, 1000, "");
    emscripten_websocket_delete(_socket);
    // Makes a second Close return early, as when the destructor runs after ClientCore has already
    // closed the connection.
    _socket = 0;
    _up = false;
    _onDisconnect = nullptr;
  }

 private:
  bool SendFrame(std::vector<std::uint8_t> frame) override {
    if (!IsConnected()) return false;
    // Success means the browser accepted the frame for sending, not that the server received it.
    return emscripten_websocket_send_binary(_socket, frame.data(), static_cast<std::uint32_t>(frame.size())) ==
           EMSCRIPTEN_RESULT_SUCCESS;
  }

  std::string _address;
  EMSCRIPTEN_WEBSOCKET_T _socket = 0;
  bool _up = false;
  std::function<void()> _onDisconnect;
};

} // namespace

// Runs one connection attempt at a time. Browser callbacks arrive with a Callbacks pointer, Later
// queues them on the loop, and the queued work reaches the registry only if its attempt number
// still matches _attempt. Must be owned by a shared_ptr, because Connect and Fail rely on
// weak_from_this.
class ClientCore final : public std::enable_shared_from_this<ClientCore> {
 public:
  explicit ClientCore(std::shared_ptr<LoopCore> loop) : _loop(std::move(loop)), _hostId(_loop->NextHostId()) {}
  ~ClientCore() { Close(); }

  void Connect(const std::string& address, int port) {
    Close();
    // Close has already raised the counter once, so a first Connect goes from 0 to 1 and then
    // takes 2 as its number.
    const int attempt = ++_attempt;
    auto connection = std::make_shared<WebSocketConnection>(_loop->NextConnectionId(), _hostId, address);
    // Stored before the address is checked, so that a failed attempt also has a connection to pass
    // to its handlers.
    _connection = connection;
    // The hook holds the core weakly: the core owns the connection, and a strong reference back
    // would keep both alive forever.
    std::weak_ptr<ClientCore> weak = weak_from_this();
    connection->OnDisconnect([weak] {
      if (auto core = weak.lock()) core->Close();
    });
    if (address.empty() || port <= 0 || port > 65535 || !emscripten_websocket_is_supported()) {
      // Fail only queues the error, so handlers hear of it in a later poll and not inside Connect.
      Fail(attempt, NetworkError::BadAddress);
      return;
    }
    // An address containing a colon is taken as IPv6 and needs brackets to keep it apart from the
    // port: "::1" with port 7777 gives "[::1]:7777".
    const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    if (!connection->Open(Scheme() + host + ":" + std::to_string(port) + "/")) {
      Fail(attempt, NetworkError::NoResources);
      return;
    }
    // Held on the heap by the core because the browser keeps the raw pointer for as long as the
    // callbacks are set.
    _callbacks = std::make_unique<Callbacks>(Callbacks{weak, attempt});
    void* user = _callbacks.get();
    const EMSCRIPTEN_WEBSOCKET_T socket = connection->Socket();
    emscripten_websocket_set_onopen_callback(socket, user, &ClientCore::OnOpen);
    emscripten_websocket_set_onmessage_callback(socket, user, &ClientCore::OnMessage);
    emscripten_websocket_set_onclose_callback(socket, user, &ClientCore::OnClose);
    emscripten_websocket_set_onerror_callback(socket, user, &ClientCore::OnError);
  }

  void Close() {
    // Disowns everything already queued for the old attempt, so a deliberate close raises no
    // Disconnected event. _connection itself is kept, and Connection() goes on returning the
    // closed object.
    ++_attempt;
    if (_connection) _connection->Close();
    // The callbacks' data lives until the next loop poll: the browser may still be inside one.
    if (_callbacks) {
      // std::function needs a copyable capture, so the unique_ptr becomes a shared_ptr. The empty
      // lambda exists just to hold it until the poll discards its work.
      auto retired = std::shared_ptr<Callbacks>(std::move(_callbacks));
      _loop->Post([retired] {});
    }
  }

  bool IsConnected() const { return _connection && _connection->IsConnected(); }
  ConnectionPtr Connection() const { return _connection; }

  ConnectionConfig config;
  const std::shared_ptr<HandlerRegistry> registry = std::make_shared<HandlerRegistry>();

 private:
  // What the browser hands back with each event: which core to reach, and which attempt the event
  // belongs to.
  struct Callbacks {
    std::weak_ptr<ClientCore> core;
    int attempt;
  };

  // The page's own scheme decides: a page served over https may only open wss.
  static std::string Scheme();

  // Runs fn on the next poll while the attempt is still the current one.
  static void Later(void* user, std::function<void(ClientCore&)> fn) {
    const auto* callbacks = static_cast<const Callbacks*>(user);
    std::shared_ptr<ClientCore> core = callbacks->core.lock();
    if (!core) return;
    const int attempt = callbacks->attempt;
    std::weak_ptr<ClientCore> weak = core;
    // The weak reference keeps queued events from prolonging the client's life.
    core->_loop->Post([weak, attempt, fn = std::move(fn)] {
      auto current = weak.lock();
      // An event tagged 2 is dropped if Connect was called again meanwhile, since _attempt is then
      // 4. While fn runs, current keeps the core alive even if a handler destroys the client.
      if (current && current->_attempt == attempt) fn(*current);
    });
  }

  static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* user) {
    Later(user, [](ClientCore& core) {
      core._connection->SetUp(true);
      core.registry->Dispatch(NetworkMessageType::Connected, core._connection, {});
    });
    return EM_TRUE;
  }

  static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* event, void* user) {
    if (event->isText) return EM_TRUE; // frames travel only in binary messages
    // Copied because the event's buffer belongs to the browser call, while the dispatch happens
    // later.
    std::vector<std::uint8_t> bytes(event->data, event->data + event->numBytes);
    Later(user, [bytes = std::move(bytes)](ClientCore& core) {
      // A local owner keeps this connection alive if a handler reconnects and replaces _connection
      // during the dispatch.
      const ConnectionPtr connection = core._connection;
      DispatchPacket(core.registry, connection, bytes);
    });
    return EM_TRUE;
  }

  static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent*, void* user) {
    Later(user, [](ClientCore& core) { core.Lost(); });
    return EM_TRUE;
  }

  static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void* user) {
    // A refused connection raises error, then close: the close reports it.
    (void)user;
    return EM_TRUE;
  }

  // The server or network ended the connection. The socket is closed before the dispatch, so
  // handlers already see IsConnected() as false and may call Connect at once.
  void Lost() {
    const ConnectionPtr connection = _connection;
    ++_attempt;
    _connection->Close();
    registry->Dispatch(NetworkMessageType::Disconnected, connection, {});
  }

  void Fail(int attempt, NetworkError error) {
    std::weak_ptr<ClientCore> weak = weak_from_this();
    _loop->Post([weak, attempt, error] {
      auto core = weak.lock();
      if (!core || core->_attempt != attempt) return;
      const ConnectionPtr connection = core->_connection;
      ++core->_attempt;
      NetworkWriter payload;
      ErrorMessage message{static_cast<std::int32_t>(error)};
      payload.Record(message);
      // Error carries the code and comes first; Disconnected follows for the same connection,
      // although Connected was never raised for it.
      core->registry->Dispatch(NetworkMessageType::Error, connection, payload.Data());
      core->registry->Dispatch(NetworkMessageType::Disconnected, connection, {});
    });
  }

  // Must stay declared before _hostId, whose initializer calls through it.
  std::shared_ptr<LoopCore> _loop;
  int _hostId;
  int _attempt = 0;
  std::shared_ptr<WebSocketConnection> _connection;
  std::unique_ptr<Callbacks> _callbacks;
};

// clang-format off
EM_JS(int, trix_page_is_secure, (), { return location.protocol === "https:" ? 1 : 0; });
// clang-format on

std::string ClientCore::Scheme() { return trix_page_is_secure() ? "wss://" : "ws://"; }

} // namespace detail

NetworkLoop::NetworkLoop() : _core(std::make_shared<detail::LoopCore>()) {}
NetworkLoop::~NetworkLoop() = default;

NetworkLoop& NetworkLoop::Default() {
  static NetworkLoop loop;
  return loop;
}

// The browser never lets a page block: events arrive between frames and wait in the queue.
void NetworkLoop::Poll(double) { _core->Poll(); }

NetworkLoop::RemotePost NetworkLoop::MakeRemotePost() {
  // Held weakly, so the returned function may outlive the loop: once nothing owns the core, the
  // work is silently dropped.
  std::weak_ptr<detail::LoopCore> weak = _core;
  return [weak](std::function<void()> work) {
    if (auto core = weak.lock()) core->Post(std::move(work));
  };
}

NetworkClient::NetworkClient(NetworkLoop& loop) : NetworkClient(std::make_shared<detail::ClientCore>(loop.Core())) {}

// The base is initialized before _core, so core->registry is read before core is moved from.
NetworkClient::NetworkClient(std::shared_ptr<detail::ClientCore> core)
    : HandlerHost(core->registry), _core(std::move(core)) {}

// Closes explicitly because an event being delivered may still hold the core, which would put off
// its own destructor.
NetworkClient::~NetworkClient() { _core->Close(); }

void NetworkClient::Configure(const ConnectionConfig& config) { _core->config = config; }
void NetworkClient::Connect(const std::string& address, int port) { _core->Connect(address, port); }
void NetworkClient::Disconnect() { _core->Close(); }
bool NetworkClient::IsConnected() const { return _core->IsConnected(); }
ConnectionPtr NetworkClient::Connection() const { return _core->Connection(); }

// A message without a payload still travels as a frame, with a length of 0 in its header.
bool NetworkClient::Send(std::uint16_t msgType) { return Send(msgType, NetworkWriter()); }

bool NetworkClient::Send(std::uint16_t msgType, const NetworkWriter& payload) {
  // Null only before the first Connect, as closing keeps the object. After a disconnect the call
  // still goes to the connection, whose SendFrame refuses it.
  if (const ConnectionPtr connection = _core->Connection()) return connection->Send(msgType, payload);
  engine::Debug::LogErrorFormat("Message {0} not sent: the client has never connected", msgType);
  return false;
}

} // namespace Corvane
