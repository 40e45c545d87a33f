#pragma once
// NetworkClient: one outgoing ENet connection with its own handlers.
//
//   client.RegisterHandler(NetworkMessageType::Connected, onUp);
//   client.Connect("127.0.0.1", 8000);   // asynchronous
//
// Connect returns at once; Connected (32) follows when the connection is up,
// Disconnected (33) when it fails or is lost (a bad address raises Error (34) with
// NetworkError::BadAddress first). None of them runs inside the call that caused it.
// Disconnect() (or destroying the client) ends the connection quietly: what was sent
// before still goes out, and no further event reaches the handlers. A new Connect
// replaces the previous connection the same way. Send while not connected is refused
// with a log line.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "net/transport/ConnectionConfig.h"
#include "net/transport/HandlerHost.h"
#include "net/transport/NetworkConnection.h"
#include "net/transport/NetworkLoop.h"
#include "net/transport/NetworkMessage.h"

namespace Corvane {

namespace detail {
class ClientCore;
}

class NetworkClient : public HandlerHost {
 public:
  explicit NetworkClient(NetworkLoop& loop = NetworkLoop::Default());
  ~NetworkClient();
  NetworkClient(const NetworkClient&) = delete;
  NetworkClient& operator=(const NetworkClient&) = delete;

  // Applies to the next Connect.
  void Configure(const ConnectionConfig& config);
  void Connect(const std::string& address, int port);
  void Disconnect();
  bool IsConnected() const;
  // The current connection (also while connecting); null before the first Connect.
  ConnectionPtr Connection() const;

  // Handlers: RegisterHandler, UnregisterHandler, HasHandler, Dispatch (HandlerHost).

  bool Send(std::uint16_t msgType);
  bool Send(std::uint16_t msgType, const NetworkWriter& payload);
  template <class R>
  bool Send(std::uint16_t msgType, const R& record) {
    NetworkWriter writer;
    writer.Record(record);
    return Send(msgType, writer);
  }

 private:
  explicit NetworkClient(std::shared_ptr<detail::ClientCore> core);

  std::shared_ptr<detail::ClientCore> _core;
};

} // namespace Corvane
