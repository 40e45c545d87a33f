// A zone's pool and process handling in process, with stand-in executables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RoomsTestSupport.h"
#include "net/roles/ZoneServer.h"
#include "net/rooms/GameRoomsZoneServerAddon.h"

namespace Corvane::testing {
namespace {

class ZoneSpawn : public ::testing::Test {
 protected:
  ZoneServer& Zone(const std::string& binary, bool batch = false) {
    ZoneServerSettings settings;
    settings.zoneServerPort = 9000;
    settings.masterServerPort = 8123;
    settings.maxGameServers = 3;
    settings.gameServerBinaryPath = binary;
    settings.spawnGameServersInBatchMode = batch;
    ServerAddonFactories addons{
        [] { return std::make_unique<GameRoomsZoneServerAddon>(GameRoomsZoneServerAddon::Settings{}); }};
    zone = std::make_unique<ZoneServer>(f.loop, settings, addons, f.net);
    // The addon without the listeners: only the pool and the processes are looked at here.
    zone->SetupDefaultAddons();
    return *zone;
  }
  std::vector<int> Pool() const { return {zone->availablePorts.begin(), zone->availablePorts.end()}; }

  LoopFixture f;
  std::unique_ptr<ZoneServer> zone;
};

TEST_F(ZoneSpawn, CommandLineIsExactlyTheFourOptionsAndTheBatchWords) {
  EXPECT_EQ(Zone("/x/trix-game").GameServerArguments(9001),
            (std::vector<std::string>{"/x/trix-game", "-ip", "127.0.0.1", "-port", "9001", "-master-ip", "127.0.0.1",
                                      "-master-port", "8123"}));
  EXPECT_EQ(Zone("/x/trix-game", true).GameServerArguments(9002).back(), "-nographics");
  EXPECT_EQ(Zone("/x/trix-game", true).GameServerArguments(9002).size(), 11u);
}

// A server that cannot be started keeps the pool as it was; one that ends gives its port
// back at the end of the pool; a port never goes in twice.
TEST_F(ZoneSpawn, PortsComeBackOnFailureAndExitOnlyOnce) {
  ZoneServer& z = Zone("/nonexistent/trix-game");
  EXPECT_FALSE(z.SpawnGameServer(5, "a", 4, "", {}));
  EXPECT_EQ(Pool(), (std::vector<int>{9001, 9002, 9003}));

  z.settings.gameServerBinaryPath = "/bin/true"; // ends at once
  auto* rooms = z.GetAddon<GameRoomsZoneServerAddon>();
  auto game = z.SpawnGameServer(5, "a", 4, "", {});
  ASSERT_TRUE(game);
  EXPECT_EQ(game->port, 9001);
  rooms->rooms.push_back(*game);
  EXPECT_EQ(Pool(), (std::vector<int>{9002, 9003}));
  // Reaped when SIGCHLD says so, also by a zone that was never started.
  ASSERT_TRUE(f.RunUntil([&] { return rooms->rooms.empty(); }));
  EXPECT_EQ(Pool(), (std::vector<int>{9002, 9003, 9001}));

  z.DestroyGameServer(9001);
  EXPECT_EQ(Pool(), (std::vector<int>{9002, 9003, 9001}));
}

TEST_F(ZoneSpawn, EmptyPoolStartsNothing) {
  ZoneServer& z = Zone("/bin/true");
  z.availablePorts.clear();
  EXPECT_FALSE(z.SpawnGameServer(5, "a", 4, "", {}));
}

} // namespace
} // namespace Corvane::testing
