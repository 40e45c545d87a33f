// trix-game: a game server hosting one room's match.
#include <iostream>

#include "match/TrixGameServer.h"
#include "net/roles/ServerProcess.h"
#include "net/rooms/PeerAddressFilter.h"
#include "services/chat/ChatServerAddon.h"

namespace {

// Plain text with no link to the parser: the option names and exit statuses listed here have to be
// kept in step by hand with the option lists main gives to ServerProcess.
const char* kHelp =
    "Usage: trix-game [--config FILE] -ip ADDRESS -port PORT -master-ip ADDRESS -master-port PORT\n"
    "                 [-batchmode] [-nographics]\n"
    "\n"
    "A Trix game server: hosts one room, seats four players, seeds each deal and relays\n"
    "every move. A zone server starts it with the four address options and hands it its\n"
    "configuration file through TRIX_CONFIG.\n"
    "\n"
    "Options:\n"
    "  --config FILE          read the settings from FILE (TOML, see config/game.toml);\n"
    "                         without it the file named by TRIX_CONFIG is read, if set\n"
    "  -ip ADDRESS            address of both listeners (ENet over UDP, WebSocket over TCP)\n"
    "  -port PORT             port of both listeners\n"
    "  -master-ip ADDRESS     the master server's address\n"
    "  -master-port PORT      the master server's port\n"
    "  -batchmode, -nographics\n"
    "                         accepted for zone servers that add them; the game server\n"
    "                         never opens a window\n"
    "  --help                 show this text\n"
    "\n"
    "Moves are relayed as sent and a departure ends the match unless the file sets\n"
    "validateMoves (drop moves that do not fit the game) and reconnectSeconds (hold a\n"
    "departed player's seat, the computer playing it, until they rejoin).\n"
    "The command line wins over the file. SIGINT or SIGTERM stops the server.\n"
    "Exit status: 0 stopped, 1 it cannot listen on its address and port (the reason is\n"
    "printed), 2 a bad option or configuration.\n";

// The room's settings and the match's, from one file.
struct TrixGameSettings : Corvane::GameServerSettings {
  trix::MatchSettings match;
  // Reads both halves from the same ConfigFile, the room's settings first and the match's after,
  // so one file configures both.
  void Read(Corvane::ConfigFile& file) {
    GameServerSettings::Read(file);
    match.Read(file);
  }
};

// Returns factories, not add-ons: no ChatServerAddon exists until a factory is called, and each
// call makes a fresh one.
Corvane::ServerAddonFactories DefaultAddons() {
  return {
      [] { return std::make_unique<trix::ChatServerAddon>(); },
  };
}

} // namespace

// Settings are loaded and checked before the server object exists, so a refused setting leaves
// nothing to stop. The declaration order matters too: process comes first and is therefore
// destroyed last, after the server that was built on its main loop.
int main(int argc, char** argv) {
  Corvane::ServerProcess process(argc, argv,
                                 {"trix-game",
                                  kHelp,
                                  {{"-ip", "-port", "-master-ip", "-master-port"}, {"-batchmode", "-nographics"}},
                                  {"-port", "-master-port"}});
  TrixGameSettings settings;
  // A set value is the exit status to end with at once; an empty one means carry on.
  if (auto exit = process.LoadSettings(settings)) return *exit;
  // Has to follow LoadSettings, since the numbers checked are the loaded ones. Each is paired with
  // its option name.
  if (auto exit =
          process.CheckPorts({{"-port", settings.gameServerPort}, {"-master-port", settings.masterServerPort}})) {
    return *exit;
  }
  // Port 0 would let ENet and WebSocket each bind a different free port, and the room
  // is known by one.
  if (settings.gameServerPort == 0) {
    return process.Fail("-port 0 is not allowed for a game server: pass the port the zone gave, or set gameServerPort");
  }
  if (settings.gameServerIp.empty()) {
    return process.Fail("no address to listen on: pass -ip ADDRESS or set gameServerIp in the configuration");
  }

  // This only prints; control goes on to start the server with the id as configured.
  if (settings.gameServerRegistrationId == Corvane::kPlaceholderRegistrationId) {
    std::cerr << "trix-game: gameServerRegistrationId is the example's placeholder; a master takes it from this "
                 "machine only: set a secret of your own (the same as the master's)\n";
  }

  // The match's settings go in twice: inside settings, and on their own to the match add-on.
  trix::TrixGameServer server(process.GetMainLoop(), settings, DefaultAddons(),
                              trix::TrixGameServer::DefaultMatchAddon(settings.match));
  return process.Run(server, settings.log, "Game server stopped");
}
