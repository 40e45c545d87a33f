#pragma once
// The zone server role: registers with the master and starts game servers on its pool
// of ports (the ports after its own), through its rooms addon.
//
// SpawnGameServer starts gameServerBinaryPath as a new process (no shell) with exactly
// "-ip IP -port PORT -master-ip IP -master-port PORT" [-batchmode -nographics], its
// configuration handed over through TRIX_CONFIG (gameServerConfig, or none: never the
// zone's own file) and the zone's address with a token of this start through
// TRIX_ZONE_LINK. Once the game server listens it connects and says so (with the token);
// the zone then hands it its room on that connection. With warmGameServers, that many
// are kept started and waiting: a creation takes one at once and another is started
// behind it. The zone reaps its
// children as SIGCHLD tells of them; onGameServerExited tells of each one that ended. A lost master connection is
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
#include "net/roles/SignalPipe.h"
#include "net/rooms/GameServerPool.h"
#include "net/rooms/PeerAddressFilter.h"
#include "net/rooms/SpawnedGame.h"
#include "net/settings/ZoneServerSettings.h"
#include "net/transport/NetworkClient.h"

namespace Corvane {

class ZoneServer : public RoleServer, public GameServerPool {
 public:
  // How long a started game server has to say it is up and to take its room.
  static constexpr double kGameServerConnectLimitSeconds = 15.0;
  // A waiting game server that ended is replaced this much later, so that one that
  // cannot start is not restarted in a tight loop.
  static constexpr double kWarmReplaceSeconds = 1.0;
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

  void Start() override;
  // A started game server's own connection that closes ends its start.
  void OnDisconnected(NetworkMessage& message) override;
  // Tells the master to send no more rooms and refuses them; the zone ends once its game
  // servers have ended, or at drainSeconds after ending those still running.
  void BeginDrain() override;
  bool DrainFinished() override;
  // Game servers still running.
  std::size_t RunningGameServers() const { return _children.size(); }
  // Started game servers that wait, without a room (up or still starting).
  std::size_t WarmGameServers() const;

  // GameServerPool (preSpawnedGames, onGameServerExited and onRoomHandedOver are its fields).
  std::optional<SpawnedGame> SpawnGameServer(int playerConnectionId, const std::string& name, int maxPlayers,
                                             const std::string& password,
                                             const std::vector<Property>& properties) override;
  void DestroyGameServer(int port) override;
  const std::vector<Property>& RoomProperties() const override { return settings.properties; }

  // The command line of a game server on port, program first.
  std::vector<std::string> GameServerArguments(int port) const;

 private:
  struct Started;
  // Starts a game server on the next usable port of the pool; nullptr when none starts.
  Started* StartProcess();
  // Starts waiting game servers until warmGameServers wait.
  void TopUpWarm();
  void OnGameServerStarted(NetworkMessage& message);
  Started* FindByLink(const ConnectionPtr& connection);
  void SendRoom(Started& started);
  // The start is over: handedOver tells whether the room was taken (warm ones have none).
  void Release(Started* started, bool handedOver, const char* why = nullptr);
  // True when both the UDP and the TCP side of the port can be bound on the zone's address.
  bool PortIsFree(int port) const;
  void ReapChildren();
  // Once per outage.
  void WarnMasterUnreachable();
  void SendDrainingNotice();

  // Game servers started and not yet handed their room (or waiting for one), in start order.
  std::vector<std::unique_ptr<Started>> _starting;
  std::vector<Started*> _releasing;
  PeerAddressFilter _gameServerAddresses;

  std::map<pid_t, int> _children;
  // Children are reaped when SIGCHLD says one ended, not by asking every frame.
  std::unique_ptr<SignalPipe> _childEnded;
  double _masterRetry = 1.0;
  bool _masterUnreachable = false;
  // When the still running game servers were told to end (0: not yet).
  double _endingSince = 0;
  Counter* _started = nullptr;
};

} // namespace Corvane
