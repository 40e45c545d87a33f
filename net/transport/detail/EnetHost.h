#pragma once
// Creating an ENet host for a connection configuration. Internal to the transports.

#include <enet/enet.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "net/transport/ConnectionConfig.h"
#include "net/wire/MessageFrame.h"

namespace Corvane::detail {

// Within ENet's own limit.
inline std::size_t EnetChannelCount(const ConnectionConfig& config) {
  return std::clamp<std::size_t>(config.channels.size(), 1, ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT);
}

// What one peer may park in unfinished or undelivered packets (ENet's default is 32 MiB).
inline constexpr std::size_t EnetMaxWaitingFrames = 32;

// A host with room for config's connections that takes nothing larger than one frame and
// holds little for each peer; bind null for a client host. Null when ENet cannot make one
// (the port is taken, no socket).
inline ENetHost* CreateEnetHost(const ENetAddress* bind, const ConnectionConfig& config) {
  const auto peers =
      static_cast<std::size_t>(std::clamp(config.maxConnections, 1, static_cast<int>(ENET_PROTOCOL_MAXIMUM_PEER_ID)));
  ENetHost* host = enet_host_create(bind, peers, EnetChannelCount(config), 0, 0);
  if (host) {
    host->maximumPacketSize = MaxFrameBytes;
    host->maximumWaitingData = EnetMaxWaitingFrames * MaxFrameBytes;
  }
  return host;
}

// Listening hosts on bind's port for config's connections: one, or (more connections than
// a few hundred) several sharing the port through SO_REUSEPORT, each holding its share. Empty when the port cannot be
// had (taken, not allowed); errno tells why.
std::vector<ENetHost*> CreateListeningHosts(const ENetAddress& bind, const ConnectionConfig& config);

// A peer that stops acknowledging is dropped after config's peer timeout: an idle peer is
// pinged every half second (or config's keep-alive), so silence shows within that time. No earlier than 2 s,
// so a short stall of a loaded machine is not taken for a lost peer.
inline void ApplyPeerTimeout(ENetPeer* peer, const ConnectionConfig& config) {
  if (peer && config.keepAliveSeconds > 0) {
    enet_peer_ping_interval(peer, static_cast<enet_uint32>(config.keepAliveSeconds * 1000.0));
  }
  if (!peer || config.peerTimeoutSeconds <= 0) return;
  const auto maximum = static_cast<enet_uint32>(config.peerTimeoutSeconds * 1000.0);
  enet_peer_timeout(peer, 0, std::min<enet_uint32>(2000, maximum), maximum);
}

} // namespace Corvane::detail
