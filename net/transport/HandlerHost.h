#pragma once
// HandlerHost: the handler side of every endpoint (the ENet server, the ENet client, the
// WebSocket listener): one handler per message type, kept in a registry that the
// endpoint's transport core shares, so a handler may destroy the endpoint while it runs.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "net/transport/HandlerRegistry.h"
#include "net/transport/NetworkMessage.h"

namespace Corvane {

class HandlerHost {
 public:
  // Registering a type again replaces its handler.
  void RegisterHandler(std::uint16_t msgType, NetworkMessageHandler handler) {
    _registry->Register(msgType, std::move(handler));
  }
  void UnregisterHandler(std::uint16_t msgType) { _registry->Unregister(msgType); }
  bool HasHandler(std::uint16_t msgType) const { return _registry->Has(msgType); }
  // The types with a handler, in increasing order.
  std::vector<std::uint16_t> HandledTypes() const { return _registry->Types(); }
  // Runs the handler of msgType as if the message had come from connection (local
  // delivery and tests); false when no handler is registered.
  bool Dispatch(std::uint16_t msgType, const ConnectionPtr& connection, std::span<const std::uint8_t> payload = {}) {
    const std::shared_ptr<HandlerRegistry> registry = _registry; // a handler may destroy this object
    return registry->Dispatch(msgType, connection, payload);
  }

 protected:
  explicit HandlerHost(std::shared_ptr<HandlerRegistry> registry) : _registry(std::move(registry)) {}
  ~HandlerHost() = default;
  HandlerHost(const HandlerHost&) = delete;
  HandlerHost& operator=(const HandlerHost&) = delete;

 private:
  friend class HandlerSet; // remembers the registry weakly, to unregister after the host is gone
  std::shared_ptr<HandlerRegistry> _registry;
};

} // namespace Corvane
