#pragma once
// A master and its zones started for real on loopback with free ports, their settings
// written to a temporary folder. Every process it started, game servers included, is
// killed when it goes, also when a test fails.

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../roles/RolesTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace Corvane::testing {

struct FleetOptions {
  std::string masterId = "fleet-secret";
  std::string gameId = "fleet-secret";
  double readyTimeoutSeconds = 10;
  double emptyCheckSeconds = 30;
  double shutdownDelaySeconds = 5;
  double masterRetrySeconds = 0.2;
};

struct ZoneOptions {
  int maxGameServers = 10;
  int numPreSpawnedGameServers = 0;
  std::string properties = ""; // TOML lines of [[properties]] tables
  bool batchMode = true;
  int port = 0;                                     // 0: a free one; else this one (a restart)
  std::string gameServerBinaryPath = TRIX_GAME_EXE; // what the zone starts
};

// A spawned game server as the system sees it.
struct GameProcess {
  pid_t pid = -1;
  std::vector<std::string> arguments;
  char state = '?';
};

class RoomsFleet {
 public:
  explicit RoomsFleet(FleetOptions options = {});
  ~RoomsFleet();

  // Starts the master (again, after StopMaster) and waits for its start line.
  bool StartMaster();
  void StopMaster();
  // Starts a zone and waits until the master has registered it; returns its port.
  int StartZone(const ZoneOptions& options = {});
  ChildProcess& Zone(int port) { return *_zones.at(port); }
  ChildProcess& Master() { return *_master; }

  // Waits until the master has logged text (counting from its start); false after maxSeconds.
  bool MasterLogged(const std::string& text, double maxSeconds = 20);

  // Live game servers of this fleet (found by their master port), and zombies among them.
  std::vector<GameProcess> GameServers() const;
  // Children of the zone on port that have ended and were not reaped.
  int Zombies(int zonePort) const;
  // Waits until no game server of this fleet runs.
  bool NoGameServerLeft(double maxSeconds);

  // Runs the peer to its end: empty when every step passed, else what it reported; its output in out.
  std::string RunPeer(const std::string& transport, std::vector<std::string> steps, std::string* out = nullptr);
  // Runs "trix rooms --master ... words"; its exit status, output in out.
  int RunRoomsCommand(std::vector<std::string> words, std::string& out);

  int masterPort = 0;
  std::string gameConfig;

 private:
  void KillGameServers();

  FleetOptions _options;
  TemporaryFolder _folder;
  std::unique_ptr<ChildProcess> _master;
  std::map<int, std::unique_ptr<ChildProcess>> _zones;
  std::map<int, std::size_t> _registrations;
};

} // namespace Corvane::testing
