#pragma once
// Creating an ENet host for a connection configuration. Internal to the transports.

#include <enet/enet.h>

#include <algorithm>
#include <cstddef>

#include "net/transport/ConnectionConfig.h"
#include "net/wire/MessageFrame.h"

namespace Corvane::detail {

// Within ENet's own limit.
inline std::size_t EnetChannelCount(const ConnectionConfig& config) {
  return std::clamp<std::size_t>(config.channels.size(), 1, ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT);
}

// A host with room for config's connections that takes any whole frame; bind null for a
// client host. Null when ENet cannot make one (the port is taken, no socket).
inline ENetHost* CreateEnetHost(const ENetAddress* bind, const ConnectionConfig& config) {
  const auto peers =
      static_cast<std::size_t>(std::clamp(config.maxConnections, 1, static_cast<int>(ENET_PROTOCOL_MAXIMUM_PEER_ID)));
  ENetHost* host = enet_host_create(bind, peers, EnetChannelCount(config), 0, 0);
  if (host) host->maximumPacketSize = MaxReceivedFrameBytes;
  return host;
}

} // namespace Corvane::detail
