// Role settings: built-in defaults, a writable log path, and command line over file over
// defaults for each role.
#include <gtest/gtest.h>

#include <fstream>

#include "RolesTestSupport.h"

#include "net/settings/GameServerSettings.h"
#include "net/settings/MasterServerSettings.h"
#include "net/settings/ZoneServerSettings.h"

namespace Corvane {
namespace {

// Checks how the three settings types get their values: member defaults first, then Read from a
// parsed file, then ApplyCommandLine. Both steps write to the same fields, so the later call wins
// and the order of calls is what gives the command line its precedence. Errors from Read gather in
// the file object rather than in the settings, so the tests ask the file whether the result is
// usable. Texts are parsed under a name in a folder, which serves as the base for relative paths.
ConfigFile Parsed(std::string_view text) {
  std::string error;
  auto file = ConfigFile::Parse(text, "cfg/role.toml", error);
  EXPECT_TRUE(file) << error;
  return file ? *file : ConfigFile();
}

// Without file and options every setting has its built-in value.
TEST(RoleSettings, BuiltInDefaults) {
  const MasterServerSettings master;
  EXPECT_EQ(master.ip, "127.0.0.1");
  EXPECT_EQ(master.port, 8000);
  EXPECT_TRUE(master.allowGuests);
  EXPECT_FALSE(master.playerLimit);
  EXPECT_EQ(master.maxPlayers, 0);
  // A maxPlayers of 0 stands for no limit of its own, and the connection limit falls back to 1024.
  EXPECT_EQ(master.MaxConnections(), 1024);

  const ZoneServerSettings zone;
  EXPECT_EQ(zone.zoneServerIp, "127.0.0.1");
  EXPECT_EQ(zone.zoneServerPort, 9000);
  EXPECT_EQ(zone.masterServerIp, "127.0.0.1");
  EXPECT_EQ(zone.masterServerPort, 8000);
  EXPECT_EQ(zone.maxGameServers, 100);
  EXPECT_EQ(zone.numPreSpawnedGameServers, 0);
  EXPECT_FALSE(zone.spawnGameServersInBatchMode);
  EXPECT_EQ(zone.defaultGameMaxPlayers, 0);
  EXPECT_TRUE(zone.properties.empty());

  const GameServerSettings game;
  EXPECT_EQ(game.gameServerPort, 0);
  EXPECT_EQ(game.masterServerPort, 0);
  EXPECT_EQ(game.gameName, "");
  EXPECT_EQ(game.maxPlayers, 0);
  EXPECT_FALSE(game.isStandalone);
  EXPECT_FALSE(game.closeWhenEmpty);
  EXPECT_FALSE(game.hideWhenFull);
  EXPECT_FALSE(game.useNetworkManager);
  EXPECT_TRUE(game.properties.empty());
}

// A log file that can never be written stops the start with the key and the reason;
// a writable one (missing folders included) is fine.
TEST(RoleSettings, LogPathMustBeWritable) {
  testing::TemporaryFolder folder;
  // The temporary stream closes at the end of the statement, so the file exists before the cases
  // run. The second case then uses it as if it were a folder.
  std::ofstream(folder.Path() / "plain-file") << "x";
  const std::string name = (folder.Path() / "role.toml").string();
  struct Case {
    const char* logPath;
    const char* error; // empty: accepted
  };
  const Case cases[] = {
      {"logs/deeper/zone.log", ""},
      {"plain-file/zone.log", "role.toml:1: key 'logPath': its folder "},
      {"logs", "role.toml:1: key 'logPath': "}, // a folder, not a file
  };
  // The third case needs this folder to exist, since its log path names the folder itself. For the
  // first case only "deeper" is still missing.
  std::filesystem::create_directories(folder.Path() / "logs");
  for (const auto& c : cases) {
    std::string error;
    // The file name carries the full temporary path, so the relative log paths resolve inside that
    // folder and not in the working directory.
    auto file = ConfigFile::Parse(std::string("logPath = \"") + c.logPath + "\"\n", name, error);
    ASSERT_TRUE(file) << error;
    ZoneServerSettings zone;
    zone.Read(*file);
    if (*c.error == 0) {
      EXPECT_TRUE(file->Ok()) << c.logPath << ": " << file->Errors().front();
      // No logger has been created yet, so the file is there because Read itself made it while
      // checking the path.
      EXPECT_TRUE(std::filesystem::is_regular_file(zone.log.logPath)) << zone.log.logPath;
    } else {
      ASSERT_EQ(file->Errors().size(), 1u) << c.logPath;
      // The message continues with a path that changes from run to run, so only the fixed part is
      // searched for.
      EXPECT_NE(file->Errors()[0].find(c.error), std::string::npos) << file->Errors()[0];
    }
  }
}

// The same option words set different settings in each role.
TEST(RoleSettings, CommandLineMapsTheOptionWordsPerRole) {
  // "-ip" and "-port" set the role's own address, while "-master-ip" and "-master-port" set the
  // address of the master it reports to. The master has no such fields, so its own values must
  // come from the first pair.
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
  // The limit is worked out on each call from the current field, so a change after reading takes
  // effect: 0 gives 1024 and 20 gives 20.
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
  // The path is joined to the file's folder and then normalized: cfg/../bin/trix-game becomes
  // bin/trix-game. The absolute path below is kept as written.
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
  // A refused key does not end the reading; the log level from the same file is still applied.
  EXPECT_EQ(game.log.logLevel, LogLevel::Error);
}

// Keys of one role are unknown to another: a zone file given to a game server is refused.
TEST(RoleSettings, AnotherRolesKeysAreUnknown) {
  ConfigFile file = Parsed("zoneServerPort = 9000\n");
  GameServerSettings game;
  // Read looks up only the keys of its own role and passes over the rest. The leftover key becomes
  // an error in the next call.
  game.Read(file);
  file.RejectUnknownKeys();
  ASSERT_EQ(file.Errors().size(), 1u);
  EXPECT_EQ(file.Errors()[0],
            "cfg/role.toml:1: key 'zoneServerPort': unknown setting for this server; check its spelling");
}

} // namespace
} // namespace Corvane
