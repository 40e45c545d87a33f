/*
 * Loads the master server's settings from its file and lets the command line override the
 * listening address and port afterwards. The log and operations groups read from the same
 * ConfigFile, so their keys share one namespace with those here.
 */
#include "net/settings/MasterServerSettings.h"

namespace Corvane {

void MasterServerSettings::Read(ConfigFile& file) {
  file.Read("ip", ip);
  file.ReadPort("port", port);
  file.Read("allowGuests", allowGuests);
  file.Read("playerLimit", playerLimit);
  file.Read("maxPlayers", maxPlayers);
  file.Read("guestName", guestName);
  file.Read("gameServerRegistrationId", gameServerRegistrationId);
  log.Read(file);
  operations.Read(file);
  file.ReadPath("databasePath", databasePath);
  file.ReadPath("webRoot", webRoot);
  // Read as a plain string: ReadPath would treat a URL as a relative path and put the file's
  // folder before it.
  file.Read("databaseUrl", databaseUrl);
  file.ReadPath("databasePasswordFile", databasePasswordFile);
  // At least one connection is required, whereas hashWorkers may be 0.
  file.Read("databaseConnections", databaseConnections, 1, 64);
  file.Read("hashWorkers", hashWorkers, 0, 64);
  file.Read("authRequestsPerMinute", authRequestsPerMinute, 0, 60000000);
  file.Read("authBurst", authBurst, 1, 1000000);
  file.Read("authRateLimitLoopback", authRateLimitLoopback);
  file.ReadSeconds("gameServerReadyTimeoutSeconds", gameServerReadyTimeoutSeconds, 0.1, 3600);
  file.Read("allowedZoneAddresses", allowedZoneAddresses);
  file.Read("webSocketSendQueueFrames", webSocketSendQueueFrames, 1, 1 << 24);
  // The upper bound, 1 << 30 or 1073741824, still fits a 32-bit int.
  file.Read("webSocketSendQueueBytes", webSocketSendQueueBytes, 1440, 1 << 30);
}

void MasterServerSettings::ApplyCommandLine(const Arguments& arguments) {
  CommandLineUtils::SetToStringArgumentIfAny(arguments, "-ip", ip);
  CommandLineUtils::SetToIntArgumentIfAny(arguments, "-port", port);
}

} // namespace Corvane
