#pragma once
// NetworkMessage: what a handler receives: the type, the connection it came from and a
// reader positioned at the payload (limited to the payload's bytes).
//
//   void OnPing(NetworkMessage& message) {
//     RequestPingMessage request;
//     if (!message.Read(request)) return;   // payload cannot be read: no effect
//     message.connection->Send(GameRoomsNetworkProtocol::ResponsePing, answer);
//   }

#include <cstdint>
#include <functional>

#include "net/transport/NetworkConnection.h"
#include "net/wire/NetworkReader.h"

namespace Corvane {

struct NetworkMessage {
  std::uint16_t msgType = 0;
  ConnectionPtr connection;
  NetworkReader reader;

  // Reads one record from the payload; false when it cannot be read.
  template <class R>
  bool Read(R& record) {
    return reader.Record(record);
  }
};

using NetworkMessageHandler = std::function<void(NetworkMessage&)>;

} // namespace Corvane
