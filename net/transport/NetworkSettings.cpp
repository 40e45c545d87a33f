/*
 * Builds the two-channel configuration with the caller's number as its connection limit, and hands
 * out a new client already configured with it, owned by the caller.
 */
#include "net/transport/NetworkSettings.h"

namespace Corvane {

ConnectionConfig NetworkSettings::Config(int numPlayers) {
  ConnectionConfig config;
  config.channels = {QosType::ReliableSequenced, QosType::Unreliable};
  config.maxConnections = numPlayers;
  return config;
}

std::unique_ptr<NetworkClient> NetworkSettings::CreateNetworkClient(int numPlayers, NetworkLoop& loop) {
  auto client = std::make_unique<NetworkClient>(loop);
  client->Configure(Config(numPlayers));
  return client;
}

} // namespace Corvane
