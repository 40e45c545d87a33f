#pragma once
// Settings of a zone server: built-in defaults, then the file, then the command line.

#include <string>
#include <vector>

#include "net/core/Property.h"
#include "net/settings/CommandLineUtils.h"
#include "net/settings/ConfigFile.h"
#include "net/settings/LogSettings.h"
#include "net/settings/OperationsSettings.h"

namespace Corvane {

struct ZoneServerSettings {
  std::string zoneServerIp = "127.0.0.1";
  int zoneServerPort = 9000;
  std::string masterServerIp = "127.0.0.1";
  int masterServerPort = 8000;
  std::string gameServerBinaryPath; // no built-in value
  int maxGameServers = 100;
  int numPreSpawnedGameServers = 0;
  // Game servers kept started and waiting, without a room, so that a creation gets one at
  // once (a new one is started behind it). 0: each room starts its own.
  int warmGameServers = 0;
  bool spawnGameServersInBatchMode = false;
  std::string defaultGameName; // no built-in value
  int defaultGameMaxPlayers = 0;
  std::vector<Property> properties;
  // File handed to every started game server through TRIX_CONFIG; empty: none.
  std::string gameServerConfig;
  // A lost master connection is retried after masterRetrySeconds, doubling up to
  // masterRetryMaxSeconds, and the zone registered again.
  double masterRetrySeconds = 1.0;
  double masterRetryMaxSeconds = 30.0;
  // Who may ask for a room; empty: loopback and masterServerIp.
  std::vector<std::string> allowedMasterAddresses;
  // Who may ask for a room's end; empty: loopback and zoneServerIp (where the game servers listen).
  std::vector<std::string> allowedGameServerAddresses;
  LogSettings log;
  OperationsSettings operations;

  void Read(ConfigFile& file);
  // "-ip", "-port", "-master-ip", "-master-port" (the ports only when numeric).
  void ApplyCommandLine(const Arguments& arguments);
};

} // namespace Corvane
