/*
 * Loads the master's settings from the configuration file, then lets the command line replace its
 * listening address and port.
 */
#include "net/roles/MasterServerSettings.h"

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
  file.ReadPath("databasePath", databasePath);
  // The wait is given in seconds, with 0.1 and 3600 (one hour) as its bounds.
  file.ReadSeconds("gameServerReadyTimeoutSeconds", gameServerReadyTimeoutSeconds, 0.1, 3600);
  file.Read("allowedZoneAddresses", allowedZoneAddresses);
}

// Must run after Read, or the file's values would replace the ones given here.
void MasterServerSettings::ApplyCommandLine(const Arguments& arguments) {
  CommandLineUtils::SetToStringArgumentIfAny(arguments, "-ip", ip);
  CommandLineUtils::SetToIntArgumentIfAny(arguments, "-port", port);
}

} // namespace Corvane
