#pragma once
// The settings every role reads for running it in a fleet: where its metrics and health
// pages are served, who may read the metrics, and how long a drain may take.

#include <string>
#include <vector>

#include "net/settings/ConfigFile.h"

namespace Corvane {

struct OperationsSettings {
  // 0: the pages are served on the role's own TCP port.
  int metricsPort = 0;
  // Who may read /metrics ("loopback" or addresses); empty: loopback only.
  std::vector<std::string> metricsAllowedAddresses;
  // How long a drain waits for running matches before ending them.
  double drainSeconds = 600;

  void Read(ConfigFile& file);
};

} // namespace Corvane
