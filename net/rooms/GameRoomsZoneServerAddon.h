#pragma once
// GameRoomsZoneServerAddon: the zone's side of rooms. The master asks for a room and
// the zone starts a game server for it on the next free port; a closing game server asks
// for its room's end and the port goes back to the pool once that process has ended (a
// port still bound would make the next room's server fail to listen). Requests are taken
// only from the addresses its settings allow. A game server that ends without asking (a
// crash) frees its port as well, and so does a pre-spawned one. The master hears that a
// room started only once its game server has taken the room; one that fails to listen,
// ends or refuses is a failed start.

#include <map>
#include <vector>

#include "net/core/ServerAddon.h"
#include "net/rooms/PeerAddressFilter.h"
#include "net/rooms/SpawnedGame.h"
#include "net/rooms/ZoneMessages.h"
#include "net/transport/NetworkMessage.h"

namespace Corvane {

class ZoneServer;
struct ZoneServerSettings;

class GameRoomsZoneServerAddon : public ServerAddon {
 public:
  struct Settings {
    PeerAddressFilter masterAddresses = PeerAddressFilter::LoopbackAnd("127.0.0.1");
    PeerAddressFilter gameServerAddresses = PeerAddressFilter::LoopbackAnd("127.0.0.1");

    static Settings From(const ZoneServerSettings& zone);
  };

  explicit GameRoomsZoneServerAddon(Settings settings) : _settings(std::move(settings)) {}

  // Rooms started on request, until their end.
  std::vector<SpawnedGame> rooms;
  // Rooms that asked for their end, until their process has ended: only then is the
  // port free to listen on again.
  std::vector<SpawnedGame> closingRooms;

  // The server must be a ZoneServer.
  void OnCreate(BaseServer& server) override;
  void RegisterNetworkHandlers() override;
  void UnregisterNetworkHandlers() override;

  virtual void OnCreateGameRoomRequested(NetworkMessage& message);
  virtual void OnDestroyGameRoomRequested(NetworkMessage& message);

 private:
  // A game server process ended: its port goes back to the pool.
  void OnGameServerExited(int port, pid_t process);
  bool Allowed(const PeerAddressFilter& filter, const NetworkMessage& message, const char* what);
  void OnRoomHandedOver(int port, bool handedOver);

  // Spawn answers waiting for their game server, by port.
  struct PendingAnswer {
    ConnectionPtr connection;
    ResponseSpawnGameServerMessage answer;
  };
  std::map<int, PendingAnswer> _pending;

  Settings _settings;
  ZoneServer* _zone = nullptr;
};

} // namespace Corvane
