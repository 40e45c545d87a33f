/*
 * Turns a server addon on or off and records its handlers for removal later.
 */
#include "net/core/ServerAddon.h"

#include "net/core/BaseServer.h"

namespace Corvane {

void ServerAddon::SetEnabled(bool enabled) {
  if (enabled == _enabled) return;
  // Set before the step runs, so IsEnabled already gives the new state inside it.
  _enabled = enabled;
  if (enabled)
    OnEnable();
  else
    OnDisable();
}

NetworkServer& ServerAddon::Server() const { return baseServer->Server(); }

void ServerAddon::AddHandler(std::uint16_t msgType, NetworkMessageHandler handler) {
  _handlers.Add(Server(), msgType, std::move(handler));
}

} // namespace Corvane
