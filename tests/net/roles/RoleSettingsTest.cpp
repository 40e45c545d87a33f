#include <gtest/gtest.h>

#include "net/roles/GameServerSettings.h"
#include "net/roles/MasterServerSettings.h"
#include "net/roles/ZoneServerSettings.h"

namespace Corvane {
namespace {

ConfigFile Parsed(std::string_view text) {
  std::string error;
  auto file = ConfigFile::Parse(text, "cfg/role.toml", error);
  EXPECT_TRUE(file) << error;
  return file ? *file : ConfigFile();
}

// The same option words set different settings in each role.
TEST(RoleSettings, CommandLineMapsTheOptionWordsPerRole) {
  const Arguments arguments{"x", "-ip", "10.0.0.5", "-port", "9100", "-master-ip", "10.0.0.1", "-master-port", "8100"};
  MasterServerSettings master;
  master.ApplyCommandLine(arguments);
  EXPECT_EQ(master.ip, "10.0.0.5");
  EXPECT_EQ(master.port, 9100);

  ZoneServerSettings zone;
  zone.ApplyCommandLine(arguments);
  EXPECT_EQ(zone.zoneServerIp, "10.0.0.5");
  EXPECT_EQ(zone.zoneServerPort, 9100);
  EXPECT_EQ(zone.masterServerIp, "10.0.0.1");
  EXPECT_EQ(zone.masterServerPort, 8100);

  GameServerSettings game;
  game.ApplyCommandLine(arguments);
  EXPECT_EQ(game.gameServerIp, "10.0.0.5");
  EXPECT_EQ(game.gameServerPort, 9100);
  EXPECT_EQ(game.masterServerIp, "10.0.0.1");
  EXPECT_EQ(game.masterServerPort, 8100);
}

TEST(RoleSettings, CommandLineOverridesTheFileWhichOverridesDefaults) {
  ConfigFile file = Parsed("ip = \"10.0.0.9\"\nport = 8500\nmaxPlayers = 0\nguestName = \"Guest\"\n");
  MasterServerSettings master;
  master.Read(file);
  file.RejectUnknownKeys();
  ASSERT_TRUE(file.Ok());
  master.ApplyCommandLine({"trix-master", "-port", "notanumber", "-ip", "127.0.0.2"});
  EXPECT_EQ(master.ip, "127.0.0.2");
  EXPECT_EQ(master.port, 8500); // a port that is no number is ignored
  EXPECT_EQ(master.guestName, "Guest");
  EXPECT_TRUE(master.allowGuests);
  EXPECT_EQ(master.MaxConnections(), 1024);
  master.maxPlayers = 20;
  EXPECT_EQ(master.MaxConnections(), 20);
}

TEST(RoleSettings, ZoneAndGameServerReadPropertiesAndPaths) {
  ConfigFile zoneFile = Parsed(
      "gameServerBinaryPath = \"../bin/trix-game\"\ngameServerConfig = \"/etc/trix/game.toml\"\n"
      "properties = [ { name = \"mode\", value = \"fast\" }, { name = \"level\", value = \"2\" } ]\n");
  ZoneServerSettings zone;
  zone.Read(zoneFile);
  zoneFile.RejectUnknownKeys();
  ASSERT_TRUE(zoneFile.Ok()) << zoneFile.Errors().front();
  EXPECT_EQ(zone.gameServerBinaryPath, "bin/trix-game");
  EXPECT_EQ(zone.gameServerConfig, "/etc/trix/game.toml");
  EXPECT_EQ(zone.properties, (std::vector<Property>{{"mode", "fast"}, {"level", "2"}}));

  ConfigFile gameFile = Parsed("useNetworkManager = true\nlogLevel = \"Error\"\n");
  GameServerSettings game;
  game.Read(gameFile);
  gameFile.RejectUnknownKeys();
  ASSERT_EQ(gameFile.Errors().size(), 1u);
  EXPECT_EQ(gameFile.Errors()[0],
            "cfg/role.toml:1: key 'useNetworkManager': only false is supported: the game server serves its own "
            "listeners");
  EXPECT_EQ(game.log.logLevel, LogLevel::Error);
}

// Keys of one role are unknown to another: a zone file given to a game server is refused.
TEST(RoleSettings, AnotherRolesKeysAreUnknown) {
  ConfigFile file = Parsed("zoneServerPort = 9000\n");
  GameServerSettings game;
  game.Read(file);
  file.RejectUnknownKeys();
  ASSERT_EQ(file.Errors().size(), 1u);
  EXPECT_EQ(file.Errors()[0],
            "cfg/role.toml:1: key 'zoneServerPort': unknown setting for this server; check its spelling");
}

} // namespace
} // namespace Corvane
