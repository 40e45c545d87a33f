#pragma once
// Turns "127.0.0.1" or a host name into an ENet address. Internal to the transports.

#include <enet/enet.h>

#include <string>

namespace Corvane::detail {

inline bool ResolveEnetAddress(const std::string& text, int port, ENetAddress& address) {
  if (port < 0 || port > 65535) return false;
  address.port = static_cast<enet_uint16>(port);
  if (text.empty()) {
    address.host = ENET_HOST_ANY;
    return true;
  }
  if (enet_address_set_host_ip(&address, text.c_str()) == 0) return true;
  return enet_address_set_host(&address, text.c_str()) == 0;
}

} // namespace Corvane::detail
