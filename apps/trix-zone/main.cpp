// trix-zone: a zone server; starts and stops game servers on a pool of ports.
#include "net/roles/ServerProcess.h"
#include "net/roles/ZoneServer.h"
#include "net/rooms/GameRoomsZoneServerAddon.h"

namespace {

const char* kHelp =
    "Usage: trix-zone [--config FILE] [-ip ADDRESS] [-port PORT] [-master-ip ADDRESS] [-master-port PORT]\n"
    "\n"
    "A Trix zone server: registers with the master server and starts a trix-game process for\n"
    "each new room, on the ports after its own.\n"
    "\n"
    "Options:\n"
    "  --config FILE          read the settings from FILE (TOML, see config/zone.toml);\n"
    "                         without it the file named by TRIX_CONFIG is read, if set\n"
    "  -ip ADDRESS            the zone's address, also its game servers' (default 127.0.0.1)\n"
    "  -port PORT             the zone's port; game servers get the next ones (default 9000)\n"
    "  -master-ip ADDRESS     the master server's address (default 127.0.0.1)\n"
    "  -master-port PORT      the master server's port (default 8000)\n"
    "  --help                 show this text\n"
    "\n"
    "The command line wins over the file. SIGINT or SIGTERM stops the server.\n"
    "Exit status: 0 stopped, 1 it cannot listen on its address and port (the reason is\n"
    "printed), 2 a bad option or configuration.\n";

// The room settings are worked out once here and copied into the factory's closure, so a later
// call of the factory does not need the settings argument to be alive still.
Corvane::ServerAddonFactories DefaultAddons(const Corvane::ZoneServerSettings& settings) {
  const auto rooms = Corvane::GameRoomsZoneServerAddon::Settings::From(settings);
  return {
      [rooms] { return std::make_unique<Corvane::GameRoomsZoneServerAddon>(rooms); },
  };
}

} // namespace

int main(int argc, char** argv) {
  Corvane::ServerProcess process(
      argc, argv,
      {"trix-zone", kHelp, {{"-ip", "-port", "-master-ip", "-master-port"}, {}}, {"-port", "-master-port"}});
  Corvane::ZoneServerSettings settings;
  // A filled optional is the exit status to end with, and an empty one means carry on. The
  // settings must be loaded before the port checks and the server below, which all read them.
  if (auto exit = process.LoadSettings(settings)) return *exit;
  if (auto exit =
          process.CheckPorts({{"-port", settings.zoneServerPort}, {"-master-port", settings.masterServerPort}})) {
    return *exit;
  }
  // The game servers take the ports right after the zone's own, so the highest one is the zone's
  // port plus maxGameServers. Port 9000 with 100 servers uses 9001 to 9100. Port 65500 passes with
  // 35 servers, which ends exactly at 65535, and is refused with 36. Checking at startup reports
  // this at once instead of when a late room gets a port that cannot exist.
  if (settings.zoneServerPort + settings.maxGameServers > 65535) {
    return process.Fail("the game server ports " + std::to_string(settings.zoneServerPort + 1) + " to " +
                        std::to_string(settings.zoneServerPort + settings.maxGameServers) +
                        " go past 65535; lower maxGameServers or the zone's port");
  }

  // The server works on the main loop that belongs to process, so process has to be declared
  // first: locals are destroyed in reverse order and the server goes before its loop.
  Corvane::ZoneServer server(process.GetMainLoop(), settings, DefaultAddons(settings));
  return process.Run(server, settings.log, "Zone server stopped");
}
