#pragma once
// Settings of the master server: built-in defaults, then the file, then the command line.

#include <string>
#include <vector>

#include "net/settings/CommandLineUtils.h"
#include "net/settings/ConfigFile.h"
#include "net/settings/LogSettings.h"
#include "net/settings/OperationsSettings.h"

namespace Corvane {

struct MasterServerSettings {
  std::string ip = "127.0.0.1";
  int port = 8000;
  bool allowGuests = true;
  bool playerLimit = false;
  int maxPlayers = 0;
  std::string guestName;                // no built-in value
  std::string gameServerRegistrationId; // secret; no built-in value; never logged
  std::string databasePath;             // account database; empty: the per-user default
  // The shared account store (postgresql://user@host:port/db); empty: the SQLite file.
  std::string databaseUrl;
  std::string databasePasswordFile;   // its password on the first line; empty: PGPASSWORD or ~/.pgpass
  int databaseConnections = 4;        // connections to it, one worker thread each
  std::string webRoot;                // folder of the web page's files; empty: no page is served
  int hashWorkers = 2;                // threads deriving password hashes; 0: on the main loop
  int authRequestsPerMinute = 1200;   // logins and registrations per remote address; 0: no limit
  int authBurst = 40;                 // what one address may send at once before that rate applies
  bool authRateLimitLoopback = false; // loopback addresses are unlimited unless set
  // How long a room's creator waits for its game server to report ready.
  double gameServerReadyTimeoutSeconds = 10.0;
  // Who may register as a zone server; empty: loopback and ip.
  std::vector<std::string> allowedZoneAddresses;
  // What a browser connection that reads nothing may have waiting to be sent before it
  // is closed (ENet bounds its peers itself).
  int webSocketSendQueueFrames = 1024;
  int webSocketSendQueueBytes = 256 * 1024;
  LogSettings log;
  OperationsSettings operations;

  void Read(ConfigFile& file);
  // "-ip" and "-port" (the port only when numeric).
  void ApplyCommandLine(const Arguments& arguments);
  // The listener's connection limit.
  int MaxConnections() const { return maxPlayers > 0 ? maxPlayers : 1024; }
};

} // namespace Corvane
