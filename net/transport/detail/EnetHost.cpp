// Listening ENet hosts, one or several sharing a port.
#include "net/transport/detail/EnetHost.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace Corvane::detail {

namespace {

// ENet walks every peer slot of a host each time it is serviced, and a wake serves only
// the hosts whose socket has something: past this many connections a listener is
// several hosts sharing the port, so a keep-alive from one of thousands of peers costs
// a walk of a few hundred slots. (One host holds ENET_PROTOCOL_MAXIMUM_PEER_ID at most.)
constexpr int kPeersPerHost = 512;
static_assert(kPeersPerHost <= static_cast<int>(ENET_PROTOCOL_MAXIMUM_PEER_ID));

sockaddr_in SocketAddress(const ENetAddress& address) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(address.port);
  in.sin_addr.s_addr = address.host;
  return in;
}

// An unbound host of that many peers whose socket then joins the port's group.
ENetHost* CreateSharedHost(const ENetAddress& bind, int peers, const ConnectionConfig& config) {
  ConnectionConfig share = config;
  share.maxConnections = peers;
  ENetHost* host = CreateEnetHost(nullptr, share);
  if (!host) return nullptr;
  const int on = 1;
  const sockaddr_in address = SocketAddress(bind);
  if (::setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
      ::bind(host->socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    enet_host_destroy(host);
    errno = error;
    return nullptr;
  }
  host->address = bind;
  return host;
}

// Whether a plain socket could have the port: the group must not join one that another
// process holds with SO_REUSEPORT of its own.
bool PortFree(const ENetAddress& bind) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return true;
  const sockaddr_in address = SocketAddress(bind);
  const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return free;
}

// A listener hears every peer it holds: with thousands of them, ENet's own buffers (256 KiB)
// overflow while the process waits for a CPU, and the lost datagrams come back as resends.
// The system caps the size at its own limit.
constexpr int kListenerSocketBuffer = 8 * 1024 * 1024;

void EnlargeBuffers(ENetHost* host) {
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kListenerSocketBuffer);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kListenerSocketBuffer);
}

} // namespace

std::vector<ENetHost*> CreateListeningHosts(const ENetAddress& bind, const ConnectionConfig& config) {
  std::vector<ENetHost*> hosts;
  if (config.maxConnections <= kPeersPerHost) {
    if (ENetHost* host = CreateEnetHost(&bind, config)) {
      EnlargeBuffers(host);
      hosts.push_back(host);
    }
    return hosts;
  }
  if (bind.port != 0 && !PortFree(bind)) return hosts;
  ENetAddress shared = bind;
  // The system sends each peer to one host by a hash of its address, not by room left: every
  // host is made whole, with a quarter spare, so that none fills up long before the others.
  const long long wanted = static_cast<long long>(config.maxConnections) * 5 / 4;
  const long long count = (wanted + kPeersPerHost - 1) / kPeersPerHost;
  for (long long made = 0; made < count; ++made) {
    ENetHost* host = CreateSharedHost(shared, kPeersPerHost, config);
    if (!host) {
      const int error = errno;
      for (ENetHost* open : hosts) enet_host_destroy(open);
      hosts.clear();
      errno = error;
      return hosts;
    }
    // An asked-for port 0: the others join the one the first was given.
    if (hosts.empty() && shared.port == 0) {
      ENetAddress given{};
      if (enet_socket_get_address(host->socket, &given) == 0) shared.port = given.port;
    }
    EnlargeBuffers(host);
    hosts.push_back(host);
  }
  return hosts;
}

} // namespace Corvane::detail
