#pragma once
// HandlerRegistry: one handler per message type. Registering a type again replaces its
// handler; a message of a type without a handler is dropped. A handler may register or
// unregister handlers (its own included) while it runs.

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "net/transport/NetworkMessage.h"

namespace Corvane {

class HandlerRegistry {
 public:
  void Register(std::uint16_t msgType, NetworkMessageHandler handler);
  void Unregister(std::uint16_t msgType);
  bool Has(std::uint16_t msgType) const { return _handlers.count(msgType) != 0; }
  std::vector<std::uint16_t> Types() const; // in increasing order
  void Clear() { _handlers.clear(); }

  // Calls the handler of msgType with a reader over payload; false when there is none.
  // The registry itself may be destroyed by the handler: nothing of it is touched after.
  bool Dispatch(std::uint16_t msgType, const ConnectionPtr& connection, std::span<const std::uint8_t> payload) const;

 private:
  std::unordered_map<std::uint16_t, std::shared_ptr<const NetworkMessageHandler>> _handlers;
};

} // namespace Corvane
