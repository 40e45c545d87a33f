/*
 * Fills the game server's settings in two passes over the same fields, first from the
 * configuration file and then from the command line, so whichever pass runs last decides the
 * addresses and ports.
 */
#include "net/roles/GameServerSettings.h"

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
  // The refusal goes into the file's error list instead of ending the read, so the keys below are
  // still read.
  if (useNetworkManager) {
    file.AddError("useNetworkManager", "only false is supported: the game server serves its own listeners");
    useNetworkManager = false;
  }
  file.Read("gameServerRegistrationId", gameServerRegistrationId);
  file.ReadProperties("properties", properties);
  log.Read(file);
}

// Ports taken here bypass ReadPort; the 0 to 65535 test for them is in ServerProcess::CheckPorts.
void GameServerSettings::ApplyCommandLine(const Arguments& arguments) {
  CommandLineUtils::SetToStringArgumentIfAny(arguments, "-ip", gameServerIp);
  CommandLineUtils::SetToIntArgumentIfAny(arguments, "-port", gameServerPort);
  CommandLineUtils::SetToStringArgumentIfAny(arguments, "-master-ip", masterServerIp);
  CommandLineUtils::SetToIntArgumentIfAny(arguments, "-master-port", masterServerPort);
}

} // namespace Corvane
