#include "net/roles/ZoneServer.h"

#include "net/core/NetworkProtocols.h"
#include "net/roles/NetworkSettings.h"
#include "net/roles/RegisterZoneServerMessage.h"
#include "net/transport/NetworkMessageType.h"

namespace Corvane {

ZoneServer::ZoneServer(engine::MainLoop& mainLoop, ZoneServerSettings zoneSettings, ServerAddonFactories defaultAddons,
                       NetworkLoop& loop)
    : RoleServer(mainLoop, std::move(defaultAddons), loop), settings(std::move(zoneSettings)) {
  for (int i = 1; i <= settings.maxGameServers; ++i) availablePorts.push_back(settings.zoneServerPort + i);
  zoneToMaster = NetworkSettings::CreateNetworkClient(8, loop);
}

void ZoneServer::Start() {
  RoleServer::Start();
  NetworkSettings::ConfigureServer(Server(), 8);
  Server().Listen(settings.zoneServerIp, settings.zoneServerPort);
  Log(LogLevel::Verbose, "Zone server started at IP address " + settings.zoneServerIp + " and port " +
                             std::to_string(settings.zoneServerPort) + ", with master server IP address = " +
                             settings.masterServerIp + " and port = " + std::to_string(settings.masterServerPort));
  zoneToMaster->RegisterHandler(NetworkMessageType::Connected, [this](NetworkMessage&) {
    zoneToMaster->Send(GameRoomsNetworkProtocol::RegisterZoneServer,
                       RegisterZoneServerMessage{settings.zoneServerIp, settings.zoneServerPort});
  });
  zoneToMaster->Connect(settings.masterServerIp, settings.masterServerPort);
  // later: numPreSpawnedGameServers game servers, each for player connection id -1,
  // once the zone can spawn them.
  StartFrameSteps();
}

} // namespace Corvane
