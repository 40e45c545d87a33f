#pragma once
// The one connection shape of the system: channel 0 reliable and sequenced, channel 1
// unreliable, with a connection limit.

#include <memory>

#include "net/transport/ConnectionConfig.h"
#include "net/transport/NetworkClient.h"
#include "net/transport/NetworkLoop.h"
#include "net/transport/NetworkServer.h"

namespace Corvane {

class NetworkSettings {
 public:
  // A player and its game server notice a lost peer within this, not ENet's half minute:
  // a held seat goes to the computer and a table starts to reconnect at once.
  static constexpr double kPlayerPeerTimeoutSeconds = 5.0;
  // A game server pings a quiet player after this long: the players' clients ping every
  // half second, so an idle table wakes its server once per client ping, not for both
  // sides' pings; a player gone silent is still given up within seconds.
  static constexpr double kPlayerKeepAliveSeconds = 1.0;

  static ConnectionConfig Config(int numPlayers);
  // A new client connection of that shape; every caller of the system passes 8.
  static std::unique_ptr<NetworkClient> CreateNetworkClient(int numPlayers, NetworkLoop& loop = NetworkLoop::Default());
  // Applies to the server's next Listen. Inline, so the clients' half links no server.
  static void ConfigureServer(NetworkServer& server, int numPlayers) { server.Configure(Config(numPlayers)); }
  // Keep-alive of the links between servers (a game server's to its master and to its
  // zone): thousands of idle rooms then cost a few wake-ups a second, not thousands; a
  // server that died is noticed some seconds later than a player would be.
  static constexpr double kServerLinkKeepAliveSeconds = 5.0;
};

} // namespace Corvane
