/*
 * Numeric address lookup and reliable sending on channel 0 for one ENet peer; after Detach both
 * return empty or false.
 */
#include "net/transport/detail/EnetConnection.h"

namespace Corvane::detail {

std::string EnetConnection::Address() const {
  if (!_peer) return {};
  char text[64] = {};
  if (enet_address_get_host_ip(&_peer->address, text, sizeof text) != 0) return {};
  return text;
}

bool EnetConnection::SendFrame(std::vector<std::uint8_t> frame) {
  if (!_peer) return false;
  ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return false;
  if (enet_peer_send(_peer, 0, packet) != 0) {
    // A refused packet still belongs to the caller; an accepted one is ENet's to free.
    enet_packet_destroy(packet);
    return false;
  }
  // Without this, LoopCore::FlushHosts would skip the host.
  NoteQueued();
  return true;
}

} // namespace Corvane::detail
