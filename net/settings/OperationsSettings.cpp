/*
 * Takes the metrics and drain settings from the ConfigFile a role's own Read passes in.
 */
#include "net/settings/OperationsSettings.h"

namespace Corvane {

void OperationsSettings::Read(ConfigFile& file) {
  file.Read("metricsPort", metricsPort, 0, 65535);
  file.Read("metricsAllowedAddresses", metricsAllowedAddresses);
  file.ReadSeconds("drainSeconds", drainSeconds, 0, 86400);
}

} // namespace Corvane
