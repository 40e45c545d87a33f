/*
 * Fills the game server's settings in two passes: Read takes them from the file, then
 * ApplyCommandLine replaces the addresses and ports, so it must run second for the command line to
 * win. Read returns nothing; its problems collect in the ConfigFile, where the caller has to look
 * for them.
 */
#include "net/settings/GameServerSettings.h"

namespace Corvane {

void GameServerSettings::Read(ConfigFile& file) {
  file.Read("gameServerIp", gameServerIp);
  file.ReadPort("gameServerPort", gameServerPort);
  file.Read("masterServerIp", masterServerIp);
  file.ReadPort("masterServerPort", masterServerPort);
  file.Read("gameName", gameName);
  file.Read("maxPlayers", maxPlayers);
  file.Read("password", password);
  file.Read("isStandalone", isStandalone);
  file.Read("closeWhenEmpty", closeWhenEmpty);
  file.Read("hideWhenFull", hideWhenFull);
  file.Read("useNetworkManager", useNetworkManager);
  // The key is read before it is refused, so an explicit false passes without an error. After
  // true, the member goes back to false although the error stands.
  if (useNetworkManager) {
    file.AddError("useNetworkManager", "only false is supported: the game server serves its own listeners");
    useNetworkManager = false;
  }
  file.Read("gameServerRegistrationId", gameServerRegistrationId);
  file.ReadProperties("properties", properties);
  // The interval must stay above zero, while the shutdown delay may be 0.
  file.ReadSeconds("emptyCheckSeconds", emptyCheckSeconds, 0.01, 86400);
  file.ReadSeconds("shutdownDelaySeconds", shutdownDelaySeconds, 0, 3600);
  file.ReadSeconds("masterRetrySeconds", masterRetrySeconds, 0.01, 3600);
  file.ReadSeconds("masterRetryMaxSeconds", masterRetryMaxSeconds, 0.01, 3600);
  file.Read("allowedZoneAddresses", allowedZoneAddresses);
  log.Read(file);
  operations.Read(file);
}

void GameServerSettings::ApplyCommandLine(const Arguments& arguments) {
  CommandLineUtils::SetToStringArgumentIfAny(arguments, "-ip", gameServerIp);
  CommandLineUtils::SetToIntArgumentIfAny(arguments, "-port", gameServerPort);
  CommandLineUtils::SetToStringArgumentIfAny(arguments, "-master-ip", masterServerIp);
  CommandLineUtils::SetToIntArgumentIfAny(arguments, "-master-port", masterServerPort);
}

} // namespace Corvane
