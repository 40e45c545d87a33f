#pragma once
// A connection over one ENet peer. Internal to the transports.

#include <enet/enet.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "net/transport/NetworkConnection.h"

namespace Corvane::detail {

class EnetConnection final : public NetworkConnection, public std::enable_shared_from_this<EnetConnection> {
 public:
  // onDisconnect: what Disconnect() does for the owner (server: end the peer; client: quiet close).
  // queued: its host's note that a command waits to be flushed.
  EnetConnection(int connectionId, int hostId, ENetPeer* peer, std::function<void()> onDisconnect,
                 std::shared_ptr<TransportStats> stats = {}, std::shared_ptr<bool> queued = {})
      : NetworkConnection(connectionId, hostId, std::move(stats)),
        _peer(peer),
        _onDisconnect(std::move(onDisconnect)),
        _queued(std::move(queued)) {}

  bool IsConnected() const override { return _peer && _peer->state == ENET_PEER_STATE_CONNECTED; }
  std::string Address() const override;
  void Disconnect() override {
    if (_onDisconnect) _onDisconnect();
    NoteQueued();
  }

  ENetPeer* Peer() const { return _peer; }
  void SetKeepAliveSeconds(double seconds) override {
    if (_peer) enet_peer_ping_interval(_peer, static_cast<enet_uint32>(std::max(0.01, seconds) * 1000));
    NoteQueued();
  }
  // The peer is gone (or its host destroyed): nothing may touch it any more.
  void Detach() {
    _peer = nullptr;
    _onDisconnect = nullptr;
  }

 private:
  bool SendFrame(std::vector<std::uint8_t> frame) override;
  void NoteQueued() {
    if (_queued) *_queued = true;
  }

  ENetPeer* _peer;
  std::function<void()> _onDisconnect;
  std::shared_ptr<bool> _queued;
};

} // namespace Corvane::detail
