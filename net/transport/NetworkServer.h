#pragma once
// NetworkServer: the process's server over ENet: a listener, the handler registry of
// the server side and its connections (ENet peers plus WebSocket connections handed
// over by a WebSocketServer).
//
//   server.Configure(config);            // applies to the next Listen
//   server.Listen("127.0.0.1", 8000);    // port 0: any free port, see Port()
//   server.RegisterHandler(150, fn);     // one handler per type
//
// Events: Connected (32) when a peer is up, Disconnected (33) when it is gone (its own
// leaving, a timeout, or Disconnect() from this side). An external connection raises
// Disconnected here once, when it closes or is removed with RemoveExternalConnection.
// Handlers run inside NetworkLoop::Poll. Without Configure the layer's default
// (two channels, at most 8 connections) is used. The connection limit counts ENet peers
// and handed-over connections together: beyond it a new peer is dropped without events
// and a hand-over is refused (the connection closed). A peer that has not completed its
// handshake within the configured time loses its slot.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/transport/ConnectionConfig.h"
#include "net/transport/HandlerHost.h"
#include "net/transport/NetworkConnection.h"
#include "net/transport/NetworkLoop.h"
#include "net/transport/NetworkMessage.h"

namespace Corvane {

namespace detail {
class ServerCore;
}

class NetworkServer : public HandlerHost {
 public:
  explicit NetworkServer(NetworkLoop& loop = NetworkLoop::Default());
  ~NetworkServer();
  NetworkServer(const NetworkServer&) = delete;
  NetworkServer& operator=(const NetworkServer&) = delete;

  void Configure(const ConnectionConfig& config);
  const ConnectionConfig& Config() const;
  // False (with a log line) when the address is bad or the port cannot be bound.
  bool Listen(const std::string& address, int port);
  // Drops every ENet connection at once, without events, gives handed-over connections
  // back to their listener, and closes the listener.
  void Shutdown();
  bool IsListening() const;
  // Why the last Listen failed (empty after a success).
  std::string ListenError() const;
  // Bound UDP port, 0 when not listening.
  int Port() const;
  int HostId() const;

  // Handlers: RegisterHandler, UnregisterHandler, HasHandler, Dispatch (HandlerHost).

  // Every live connection, ENet and external, in order of arrival.
  std::vector<ConnectionPtr> Connections() const;
  ConnectionPtr FindConnection(int connectionId) const;

  // Sends to a connection of this server by id; false when there is none or the send is refused.
  bool SendToConnection(int connectionId, std::uint16_t msgType, const NetworkWriter& payload);
  template <class R>
  bool SendToConnection(int connectionId, std::uint16_t msgType, const R& record) {
    NetworkWriter writer;
    writer.Record(record);
    return SendToConnection(connectionId, msgType, writer);
  }

  // Hand-over of a WebSocket connection: its messages go to this server's handlers from now
  // on. False when it cannot be taken; when the server is full it is also closed.
  bool AddExternalConnection(const ConnectionPtr& connection);
  void RemoveExternalConnection(int connectionId);

 private:
  explicit NetworkServer(std::shared_ptr<detail::ServerCore> core);

  std::shared_ptr<detail::ServerCore> _core;
};

} // namespace Corvane
