#pragma once
// Channel list and connection limit of a listener or a client connection.
// The default is the layer's: channel 0 reliable and sequenced, channel 1 unreliable,
// at most 8 connections. Every message goes on channel 0.

#include <vector>

namespace Corvane {

enum class QosType { ReliableSequenced, Unreliable };

struct ConnectionConfig {
  std::vector<QosType> channels{QosType::ReliableSequenced, QosType::Unreliable};
  int maxConnections = 8;
};

} // namespace Corvane
