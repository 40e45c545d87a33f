#pragma once
// Settings of a game server: built-in defaults, then the file, then the command line.

#include <string>
#include <vector>

#include "net/core/Property.h"
#include "net/settings/CommandLineUtils.h"
#include "net/settings/ConfigFile.h"
#include "net/settings/LogSettings.h"
#include "net/settings/OperationsSettings.h"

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
  // With closeWhenEmpty: how often an empty room is looked for, and how long a closing
  // room keeps running before the process ends.
  double emptyCheckSeconds = 30.0;
  double shutdownDelaySeconds = 5.0;
  // A lost master connection is retried after masterRetrySeconds, doubling up to
  // masterRetryMaxSeconds, and the room registered again.
  double masterRetrySeconds = 1.0;
  double masterRetryMaxSeconds = 30.0;
  // Who may hand this server its room; empty: loopback and gameServerIp.
  std::vector<std::string> allowedZoneAddresses;
  LogSettings log;
  OperationsSettings operations;

  // Refuses useNetworkManager = true: only the plain listener mode is built.
  void Read(ConfigFile& file);
  // "-ip", "-port", "-master-ip", "-master-port" (the ports only when numeric).
  void ApplyCommandLine(const Arguments& arguments);
};

} // namespace Corvane
