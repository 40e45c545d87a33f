#pragma once
// Channel list and connection limit of a listener or a client connection.
// The default is the layer's: channel 0 reliable and sequenced, channel 1 unreliable,
// at most 8 connections. Every message goes on channel 0.

#include <vector>

namespace Corvane {

enum class QosType { ReliableSequenced, Unreliable };

struct ConnectionConfig {
  std::vector<QosType> channels{QosType::ReliableSequenced, QosType::Unreliable};
  // ENet peers and handed-over WebSocket connections together.
  int maxConnections = 8;
  // A peer that has not completed its connection by then is dropped, so half-open
  // handshakes cannot hold the slots (ENet alone keeps them about 30 s).
  double handshakeTimeoutSeconds = 5.0;
  // A connected peer that stops answering is given up after at most this long; 0 keeps
  // ENet's own limit (about 30 s), which a person waiting at a table would take for a hang.
  double peerTimeoutSeconds = 0.0;
  // A quiet peer is pinged after this long without word from it; 0 keeps ENet's half
  // second. Longer than the other side's own pings, this side only answers them.
  double keepAliveSeconds = 0.0;
};

} // namespace Corvane
