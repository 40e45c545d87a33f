// trix-master: the master server (accounts, rooms, lobby chat, properties).
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "apps/trix-master/AccountStore.h"
#include "apps/trix-master/AdminCommand.h"
#include "net/roles/MasterServer.h"
#include "net/roles/ServerProcess.h"
#include "net/rooms/GameRoomsMasterServerAddon.h"
#include "net/transport/NetworkLoop.h"
#include "services/auth/AuthenticationServerAddon.h"
#include "services/chat/ChatServerAddon.h"
#include "services/database/DatabaseService.h"
#include "services/database/PgConnection.h"
#include "services/database/PostgresProvider.h"
#include "services/properties/DatabaseMasterServerAddon.h"

namespace {

const char* kHelp =
    "Usage: trix-master [--config FILE] [-ip ADDRESS] [-port PORT]\n"
    "       trix-master admin COMMAND ...\n"
    "\n"
    "The Trix master server: accounts, rooms, lobby chat and per-user properties.\n"
    "It listens on ADDRESS and PORT twice: ENet over UDP and WebSocket over TCP.\n"
    "\n"
    "Options:\n"
    "  --config FILE   read the settings from FILE (TOML, see config/master.toml);\n"
    "                  without it the file named by TRIX_CONFIG is read, if set\n"
    "  -ip ADDRESS     address of both listeners (default 127.0.0.1)\n"
    "  -port PORT      port of both listeners (default 8000)\n"
    "  --help          show this text\n"
    "  admin ...       account administration; run trix-master admin --help\n"
    "\n"
    "The command line wins over the file. SIGINT or SIGTERM stops the server.\n"
    "Accounts live in the SQLite file of databasePath, or in the PostgreSQL database of\n"
    "databaseUrl (its password from databasePasswordFile, PGPASSWORD or ~/.pgpass).\n"
    "\n"
    "Exit status: 0 stopped, 1 the account database cannot be used, 2 a bad option or\n"
    "configuration.\n";

// Copies what the addons need out of the settings at once, and the auth and rooms factories
// capture those copies by value, so a factory does not depend on the settings object afterwards.
// The loop is captured by reference instead: it has to outlive the factories and the rooms addon
// that is built with it.
Corvane::ServerAddonFactories DefaultAddons(const Corvane::MasterServerSettings& settings, engine::MainLoop& loop) {
  const auto auth = trix::AuthenticationServerAddon::Settings::From(settings);
  const auto rooms = Corvane::GameRoomsMasterServerAddon::Settings::From(settings);
  return {
      [auth] { return std::make_unique<trix::AuthenticationServerAddon>(auth); },
      [rooms, &loop] { return std::make_unique<Corvane::GameRoomsMasterServerAddon>(loop, rooms); },
      [] { return std::make_unique<trix::ChatServerAddon>(); },
      [] { return std::make_unique<trix::DatabaseMasterServerAddon>(); },
  };
}

// With databaseUrl the accounts are in PostgreSQL; a store that cannot be reached at
// start stops the master, so a wrong URL or password shows at once.
std::optional<int> UsePostgres(const Corvane::MasterServerSettings& settings) {
  // An empty result tells main to go on, here because PostgreSQL was not asked for and at the end
  // because the store is ready. A number is the exit status to stop with: 2 for a URL or password
  // that does not resolve, 1 for a database that cannot be used.
  if (settings.databaseUrl.empty()) return std::nullopt;
  std::string error;
  std::optional<PostgresTarget> target = ResolvePostgres(settings.databaseUrl, settings.databasePasswordFile, error);
  if (!target) {
    std::cerr << "trix-master: databaseUrl: " << error << "\n";
    return 2;
  }
  trix::PostgresProvider::Settings store;
  store.url = target->url;
  store.password = target->password;
  store.connections = settings.databaseConnections;
  // The provider is handed a way to post to the default network loop. That ties its lifetime to
  // the loop, which is why main takes the provider down before it returns.
  auto provider =
      std::make_unique<trix::PostgresProvider>(std::move(store), Corvane::NetworkLoop::Default().MakeRemotePost());
  // The database is tried before the provider is installed. On failure the provider is destroyed
  // on return and DatabaseService has not been touched; the message carries the redacted form of
  // the URL, since the plain one may hold a password.
  if (!provider->InitializeDatabase()) {
    std::cerr << "trix-master: the account database " << trix::RedactedUrl(target->url)
              << " cannot be used: " << provider->LastError()
              << "; check that the server runs and that the URL, user and password are right\n";
    return 1;
  }
  trix::DatabaseService::SetDatabase(std::move(provider), true);
  return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
  // Handled before ServerProcess sees the arguments, so admin words are not read as server
  // options. Shifting by one makes "admin" the new argv[0]: "trix-master admin X Y" has argc 4 and
  // passes on 3.
  if (argc > 1 && std::strcmp(argv[1], "admin") == 0) return RunAdminCommand(argc - 1, argv + 1);

  Corvane::ServerProcess process(argc, argv, {"trix-master", kHelp, {{"-ip", "-port"}, {}}, {"-port"}});
  Corvane::MasterServerSettings settings;
  // The startup steps share one convention: an empty optional means go on, a value is the exit
  // status. The settings must be loaded first, because the port check and the database setup read
  // them.
  if (auto exit = process.LoadSettings(settings)) return *exit;
  if (auto exit = process.CheckPorts({{"-port", settings.port}})) return *exit;
  // The file is set before UsePostgres runs, so when both settings are given the PostgreSQL
  // provider is the one installed last.
  if (!settings.databasePath.empty()) trix::DatabaseService::SetDatabaseFile(settings.databasePath);
  if (auto exit = UsePostgres(settings)) return *exit;
  // This and the guest name check below just warn; the server starts all the same.
  if (settings.gameServerRegistrationId.empty()) {
    std::cerr << "trix-master: gameServerRegistrationId is not set, so any game server may register rooms; "
                 "set it in the configuration file (and the same in the game servers')\n";
  }

  if (settings.allowGuests && settings.guestName.empty()) {
    std::cerr << "trix-master: guests are allowed but guestName is empty, so every guest is shown without a name; "
                 "set guestName in the configuration file (or allowGuests = false)\n";
  }

  Corvane::MasterServer server(process.GetMainLoop(), settings, DefaultAddons(settings, process.GetMainLoop()));
  // The status is kept in a variable because the database still has to be shut down between the
  // end of the run and the return.
  const int status = process.Run(server, settings.log, "Master server stopped");
  // Joins the database workers while the loop they answer to still exists.
  trix::DatabaseService::SetDatabase(nullptr);
  return status;
}
