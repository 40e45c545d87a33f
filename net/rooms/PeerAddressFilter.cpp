/*
 * Decides by exact text whether a peer address is listed, parsing it only for the entry
 * "loopback".
 */
#include "net/rooms/PeerAddressFilter.h"

#include <arpa/inet.h>

#include <algorithm>

namespace Corvane {

bool PeerAddressFilter::IsLoopback(std::string_view address) {
  const std::string text(address);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  // ::ffff:127.x.x.x
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

bool PeerAddressFilter::Allows(std::string_view address) const {
  if (address.empty()) return false;
  return std::any_of(_allowed.begin(), _allowed.end(), [&](const std::string& entry) {
    return entry == "loopback" ? IsLoopback(address) : entry == address;
  });
}

} // namespace Corvane
