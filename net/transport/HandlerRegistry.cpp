/*
 * Keeps a map from message type to a shared, immutable handler; Dispatch copies the shared pointer
 * out of the map before it calls, which is what lets Register, Unregister or Clear run inside a
 * handler.
 */
#include "net/transport/HandlerRegistry.h"

#include <algorithm>

namespace Corvane {

void HandlerRegistry::Register(std::uint16_t msgType, NetworkMessageHandler handler) {
  // Calling an empty std::function throws std::bad_function_call, so an empty handler removes the
  // type's entry instead of reaching Dispatch.
  if (!handler) {
    Unregister(msgType);
    return;
  }
  _handlers[msgType] = std::make_shared<const NetworkMessageHandler>(std::move(handler));
}

void HandlerRegistry::Unregister(std::uint16_t msgType) { _handlers.erase(msgType); }

std::vector<std::uint16_t> HandlerRegistry::Types() const {
  std::vector<std::uint16_t> types;
  types.reserve(_handlers.size());
  for (const auto& [type, handler] : _handlers) types.push_back(type);
  std::sort(types.begin(), types.end());
  return types;
}

bool HandlerRegistry::Dispatch(std::uint16_t msgType, const ConnectionPtr& connection,
                               std::span<const std::uint8_t> payload) const {
  auto it = _handlers.find(msgType);
  if (it == _handlers.end()) return false;
  // Held for the call: the handler may replace or remove itself, or end its owner.
  const std::shared_ptr<const NetworkMessageHandler> handler = it->second;
  NetworkMessage message{msgType, connection, NetworkReader(payload)};
  (*handler)(message);
  return true;
}

} // namespace Corvane
