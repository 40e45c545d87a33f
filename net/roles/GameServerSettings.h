#pragma once
// Settings of a game server: built-in defaults, then the file, then the command line.

#include <string>
#include <vector>

#include "net/core/Property.h"
#include "net/roles/CommandLineUtils.h"
#include "net/roles/ConfigFile.h"
#include "net/roles/LogSettings.h"

namespace Corvane {

struct GameServerSettings {
  std::string gameServerIp; // no built-in value
  int gameServerPort = 0;
  std::string masterServerIp; // no built-in value
  int masterServerPort = 0;
  std::string gameName;
  int maxPlayers = 0;
  std::string password; // no built-in value
  bool isStandalone = false;
  bool closeWhenEmpty = false;
  bool hideWhenFull = false;
  bool useNetworkManager = false;
  std::string gameServerRegistrationId; // secret; no built-in value; never logged
  std::vector<Property> properties;
  LogSettings log;

  // Refuses useNetworkManager = true: only the plain listener mode is built.
  void Read(ConfigFile& file);
  // "-ip", "-port", "-master-ip", "-master-port" (the ports only when numeric).
  void ApplyCommandLine(const Arguments& arguments);
};

} // namespace Corvane
