#pragma once
// The zone server role: registers with the master and starts game servers on its pool
// of ports (the ports after its own), through its rooms addon.
//
// SpawnGameServer starts gameServerBinaryPath as a new process (no shell) with exactly
// "-ip IP -port PORT -master-ip IP -master-port PORT" [-batchmode -nographics], its
// configuration handed over through TRIX_CONFIG (gameServerConfig, or none: never the
// zone's own file), then connects to it and hands it its room. The zone reaps its
// children; onGameServerExited tells of each one that ended. A lost master connection is
// retried with backoff and the zone registered again.
//
// A port that cannot be bound (a game server of an earlier zone process still holds it)
// is never handed out: it goes to the back of the pool and the next one is tried.
// onRoomHandedOver tells whether each game server took its room: only then is the start
// a success.

#include <sys/types.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/roles/RoleServer.h"
#include "net/roles/ZoneServerSettings.h"
#include "net/rooms/SpawnedGame.h"
#include "net/transport/NetworkClient.h"

namespace Corvane {

class ZoneServer : public RoleServer {
 public:
  // How often the zone tries to reach a game server that is still starting.
  static constexpr double kGameServerConnectRetrySeconds = 0.01;
  // How long it keeps trying.
  static constexpr double kGameServerConnectLimitSeconds = 15.0;
  // How long the master may stay out of reach before the zone says so.
  static constexpr double kMasterUnreachableSeconds = 5.0;

  // settings: defaults, file and command line already applied. Fills the port pool.
  ZoneServer(engine::MainLoop& mainLoop, ZoneServerSettings settings, ServerAddonFactories defaultAddons,
             NetworkLoop& loop = NetworkLoop::Default());
  ~ZoneServer() override;

  ZoneServerSettings settings;
  // The zone's connection to the master.
  std::unique_ptr<NetworkClient> zoneToMaster;
  // Free game server ports, first in first out.
  std::deque<int> availablePorts;
  // Game servers started with the zone itself (not on request).
  std::vector<SpawnedGame> preSpawnedGames;
  // Called with the port and process of every game server that has ended.
  std::function<void(int port, pid_t process)> onGameServerExited;
  // Called once per game server started with a room: true when it accepted the room,
  // false when it ended, refused or never answered first.
  std::function<void(int port, bool handedOver)> onRoomHandedOver;

  void Start() override;
  void Update() override;

  // Absent when the pool is empty or the process cannot be started (the port then goes
  // back to the pool).
  virtual std::optional<SpawnedGame> SpawnGameServer(int playerConnectionId, const std::string& name, int maxPlayers,
                                                     const std::string& password,
                                                     const std::vector<Property>& properties);
  // Returns the port to the end of the pool (once: a port already there stays single).
  virtual void DestroyGameServer(int port);

  // The command line of a game server on port, program first.
  std::vector<std::string> GameServerArguments(int port) const;

 private:
  struct Handover;
  void HandRoomOver(const SpawnedGame& game, int playerConnectionId);
  void ReleaseHandover(Handover* handover, bool handedOver);
  // True when both the UDP and the TCP side of the port can be bound on the zone's address.
  bool PortIsFree(int port) const;
  // Whether something listens for ENet clients on the port; empty when it cannot be told.
  std::optional<bool> PortIsHeld(int port) const;
  void ReapChildren();
  // Once per outage.
  void WarnMasterUnreachable();

  std::vector<std::unique_ptr<Handover>> _handovers;
  std::vector<Handover*> _releasing;
  std::map<pid_t, int> _children;
  double _masterRetry = 1.0;
  bool _masterUnreachable = false;
};

} // namespace Corvane
