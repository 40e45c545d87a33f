#pragma once
// WebSocketServer: the listener for browser clients (Boost.Beast), normally on the same
// address and port as the process's NetworkServer (TCP beside ENet's UDP). Each binary
// WebSocket message carries one frame.
//
// It raises Connected (32) when a connection's handshake is done and Disconnected (33)
// when it closes. The usual wiring hands every connection over to the server:
//   web.RegisterHandler(32, [&](NetworkMessage& m) { server.AddExternalConnection(m.connection); });
//   web.RegisterHandler(33, [&](NetworkMessage& m) { server.RemoveExternalConnection(m.connection->ConnectionId()); });
// Messages of connections not handed over go to this listener's own handlers.
//
// Under load: a message over one frame (1440 bytes) closes its connection; at most 128
// handshakes run at once, each for at most the handshake timeout; WebSocket sockets leave
// 32 descriptors of the process's limit free; an accept error (the descriptor table full)
// takes one waiting connection with a spare descriptor and closes it, then accepting
// pauses (10 ms, doubling to 0.5 s) instead of spinning.
// All I/O runs inside NetworkLoop::Poll; Update() is the per-frame step and has nothing
// left to do.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/http/HttpMessage.h"
#include "net/transport/HandlerHost.h"
#include "net/transport/NetworkConnection.h"
#include "net/transport/NetworkLoop.h"
#include "net/transport/NetworkMessage.h"

namespace Corvane {

namespace detail {
class WebSocketCore;
}

class WebSocketServer : public HandlerHost {
 public:
  explicit WebSocketServer(NetworkLoop& loop = NetworkLoop::Default());
  ~WebSocketServer();
  WebSocketServer(const WebSocketServer&) = delete;
  WebSocketServer& operator=(const WebSocketServer&) = delete;

  // False (with a log line) when the address is bad or the port cannot be bound.
  bool Listen(const std::string& address, int port);
  // Closes the listener and drops every connection without events.
  void Shutdown();
  bool IsListening() const;
  // Why the last Listen failed (empty after a success).
  std::string ListenError() const;
  int Port() const;
  int HostId() const;
  void Update() {}
  // A connection whose WebSocket handshake is not done by then is closed (default 5 s).
  void SetHandshakeTimeout(double seconds);
  // A connection with more than frames frames or bytes bytes waiting to be sent (a peer
  // that reads nothing) is closed, with one log line (default 1024 frames, 256 KiB).
  void SetSendQueueLimit(std::size_t frames, std::size_t bytes);
  // Answers a request that asks for no upgrade (a page's files); without one it is a 404.
  // The request's head is at most 8 KiB and its body 4 KiB, else the socket just closes.
  using HttpHandler = std::function<http::HttpResponse(const http::HttpRequest&)>;
  void SetHttpHandler(HttpHandler handler);

  // Handlers: RegisterHandler, UnregisterHandler, HasHandler, Dispatch (HandlerHost).

  std::vector<ConnectionPtr> Connections() const;

 private:
  explicit WebSocketServer(std::shared_ptr<detail::WebSocketCore> core);

  std::shared_ptr<detail::WebSocketCore> _core;
};

} // namespace Corvane
