/*
 * Loads a zone server's settings from its file, then lets the command line replace its own and the
 * master's address and port. Both steps write the same members, so the later one wins, and
 * whatever neither names keeps its default.
 */
#include "net/settings/ZoneServerSettings.h"

namespace Corvane {

void ZoneServerSettings::Read(ConfigFile& file) {
  file.Read("zoneServerIp", zoneServerIp);
  file.ReadPort("zoneServerPort", zoneServerPort);
  file.Read("masterServerIp", masterServerIp);
  file.ReadPort("masterServerPort", masterServerPort);
  file.ReadPath("gameServerBinaryPath", gameServerBinaryPath);
  // The pool's ports must stay ports.
  file.Read("maxGameServers", maxGameServers, 0, 65535);
  // Only a lower bound is given, so the upper one is INT_MAX.
  file.Read("numPreSpawnedGameServers", numPreSpawnedGameServers, 0);
  file.Read("warmGameServers", warmGameServers, 0, 65535);
  file.Read("spawnGameServersInBatchMode", spawnGameServersInBatchMode);
  file.Read("defaultGameName", defaultGameName);
  file.Read("defaultGameMaxPlayers", defaultGameMaxPlayers);
  file.ReadProperties("properties", properties);
  // Resolved against the settings file's folder, so the result does not depend on the directory
  // the zone was started from.
  file.ReadPath("gameServerConfig", gameServerConfig);
  file.ReadSeconds("masterRetrySeconds", masterRetrySeconds, 0.01, 3600);
  file.ReadSeconds("masterRetryMaxSeconds", masterRetryMaxSeconds, 0.01, 3600);
  file.Read("allowedMasterAddresses", allowedMasterAddresses);
  file.Read("allowedGameServerAddresses", allowedGameServerAddresses);
  log.Read(file);
  operations.Read(file);
}

void ZoneServerSettings::ApplyCommandLine(const Arguments& arguments) {
  // With only "-port 9001" given, zoneServerPort becomes 9001 and the other three keep their
  // values.
  CommandLineUtils::SetToStringArgumentIfAny(arguments, "-ip", zoneServerIp);
  CommandLineUtils::SetToIntArgumentIfAny(arguments, "-port", zoneServerPort);
  CommandLineUtils::SetToStringArgumentIfAny(arguments, "-master-ip", masterServerIp);
  CommandLineUtils::SetToIntArgumentIfAny(arguments, "-master-port", masterServerPort);
}

} // namespace Corvane
