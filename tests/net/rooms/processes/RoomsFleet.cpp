/*
 * Runs a master, its zones and their game servers as real processes and watches them from outside,
 * through their printed output and through /proc. The constructor picks the master's port and
 * writes the master's and game servers' settings; StartMaster must then come before StartZone,
 * which succeeds only once the master has printed the zone's registration. Game servers are
 * children of a zone, not of this process, so no handle to them is kept: they are found by the
 * master port on their command line. Waits have time limits, and failure comes back as false, 0,
 * -1 or a text.
 */
#include "RoomsFleet.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace Corvane::testing {

namespace fs = std::filesystem;

namespace {

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before a process is started on it.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// A process may end while its /proc entry is read: the read then fails with ESRCH, which
// the stream reports by throwing. Such a process counts as gone.
std::string ReadFile(const fs::path& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  } catch (const std::exception&) {
    // Empty text makes the callers pass over the process: it splits into no arguments and holds no
    // closing parenthesis.
    return {};
  }
}

// Empty parts in the middle are kept, but a closing separator adds none: "a\0\0b\0" gives "a", ""
// and "b", which fits cmdline, where a NUL ends each argument.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (c == separator) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// Free on loopback for both UDP and TCP.
bool PortFree(int port) {
  bool free = true;
  for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
    const int s = socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Once one bind has failed the next is skipped, but its socket is still closed. Closing also
    // gives the port back for the process that is to use it.
    free = free && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(s);
  }
  return free;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

} // namespace

RoomsFleet::RoomsFleet(FleetOptions options) : _options(std::move(options)) {
  // Chosen once per fleet, so a master stopped and started again is found at the port already
  // written into the zones' settings.
  masterPort = FreePort();
  Write(_folder.Path() / "master.toml",
        "port = " + std::to_string(masterPort) + "\ngameServerRegistrationId = \"" + _options.masterId +
            "\"\ngameServerReadyTimeoutSeconds = " + std::to_string(_options.readyTimeoutSeconds) + "\n");
  gameConfig = (_folder.Path() / "game.toml").string();
  Write(gameConfig, "gameServerRegistrationId = \"" + _options.gameId +
                        "\"\ncloseWhenEmpty = true\nemptyCheckSeconds = " + std::to_string(_options.emptyCheckSeconds) +
                        "\nshutdownDelaySeconds = " + std::to_string(_options.shutdownDelaySeconds) +
                        "\nmasterRetrySeconds = " + std::to_string(_options.masterRetrySeconds) +
                        "\nmasterRetryMaxSeconds = 1\n");
}

RoomsFleet::~RoomsFleet() {
  // Killed while their zones still run and can reap them; the second call below catches what a
  // zone started before it ended.
  KillGameServers();
  for (auto& [port, zone] : _zones) {
    zone->Signal(SIGTERM);
    zone->WaitForExit(10);
  }
  _zones.clear();
  KillGameServers();
  StopMaster();
}

bool RoomsFleet::StartMaster() {
  // Dropped first, because the assignment alone would start the new master before letting go of
  // the old one, and both use the same port.
  _master.reset();
  _master = std::make_unique<ChildProcess>(
      std::vector<std::string>{TRIX_MASTER_EXE, "--config", (_folder.Path() / "master.toml").string()},
      std::map<std::string, std::string>{{"XDG_CONFIG_HOME", _folder.Path().string()}, {"TRIX_CONFIG", ""}});
  // The line break completes the match: without it, port 812 would also be found in a line about
  // port 8123.
  return _master->WaitForOutput("Master server started at IP address 127.0.0.1 and port " + std::to_string(masterPort) +
                                "\n");
}

void RoomsFleet::StopMaster() {
  if (!_master) return;
  _master->Signal(SIGTERM);
  _master->WaitForExit(10);
}

int RoomsFleet::StartZone(const ZoneOptions& options) {
  // The zone's port and its pool must all be free.
  int port = options.port;
  // A given port skips the search and its pool goes unchecked, so a restarted zone can meet pool
  // ports that earlier game servers still hold.
  for (int attempt = 0; attempt < 50 && port == 0; ++attempt) {
    const int candidate = FreePort();
    // The pool must end within the port range: 65530 with 10 game servers would reach 65540, which
    // PortFree's 16-bit cast would turn into 4.
    if (candidate == 0 || candidate + options.maxGameServers > 65535) continue;
    bool free = true;
    // The pool is the run of ports after the zone's own: 9000 with 3 game servers needs 9001 to
    // 9003.
    for (int i = 1; free && i <= options.maxGameServers; ++i) free = PortFree(candidate + i);
    if (free) port = candidate;
  }
  if (port == 0) return 0;
  const fs::path config = _folder.Path() / ("zone-" + std::to_string(port) + ".toml");
  // The properties go last because in TOML a key after a [[properties]] header belongs to that
  // table, no longer to the top level.
  Write(config, "zoneServerPort = " + std::to_string(port) + "\nmasterServerPort = " + std::to_string(masterPort) +
                    "\ngameServerBinaryPath = \"" + options.gameServerBinaryPath + "\"\ngameServerConfig = \"" +
                    gameConfig + "\"\nmaxGameServers = " + std::to_string(options.maxGameServers) +
                    "\nnumPreSpawnedGameServers = " + std::to_string(options.numPreSpawnedGameServers) +
                    "\nwarmGameServers = " + std::to_string(options.warmGameServers) +
                    "\ndefaultGameName = \"Pre,0,\"\ndefaultGameMaxPlayers = 4\nmasterRetrySeconds = 0.2\n"
                    "masterRetryMaxSeconds = 1\nspawnGameServersInBatchMode = " +
                    (options.batchMode ? "true" : "false") + "\n" + options.properties);
  auto zone = std::make_unique<ChildProcess>(std::vector<std::string>{TRIX_ZONE_EXE, "--config", config.string()},
                                             std::map<std::string, std::string>{{"TRIX_CONFIG", ""}});
  if (!zone->WaitForOutput("Zone server started at IP address 127.0.0.1 and port " + std::to_string(port))) return 0;
  // Counted: a zone started again on its port registers a second time.
  const std::string registered =
      "Registered zone server with IP address = 127.0.0.1 and port = " + std::to_string(port);
  // On the first start before is 0 and one line is enough; on the second it is 1, so the line left
  // by the first start does not end the wait.
  const std::size_t before = _registrations[port]++;
  bool done = false;
  // 400 rounds of 0.05 seconds give the master about 20 seconds.
  for (int waited = 0; waited < 400 && !done; ++waited) {
    const std::string out = _master ? _master->Output() : std::string();
    std::size_t count = 0;
    for (auto at = out.find(registered); at != std::string::npos; at = out.find(registered, at + 1)) ++count;
    done = count > before;
    // Reads what the master wrote meanwhile (the text itself never comes).
    if (!done && _master) _master->WaitForOutput(std::string(1, '\0'), 0.05);
  }
  if (!done) return 0;
  // On a restart this replaces the earlier process under the same port, and only after the new one
  // has registered; a zone that failed is never entered.
  _zones[port] = std::move(zone);
  return port;
}

bool RoomsFleet::MasterLogged(const std::string& text, double maxSeconds) {
  return _master && _master->WaitForOutput(text, maxSeconds);
}

std::vector<GameProcess> RoomsFleet::GameServers() const {
  std::vector<GameProcess> games;
  const std::string masterOption = std::to_string(masterPort);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto arguments = Split(ReadFile(entry.path() / "cmdline"), '\0');
    // The program and four options with their values make 9 arguments, batch mode 11. A zombie's
    // cmdline reads empty, so it drops out here; Zombies looks at stat instead.
    if (arguments.size() < 9 || arguments[0] != TRIX_GAME_EXE) continue;
    bool ours = false;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
      if (arguments[i] == "-master-port" && arguments[i + 1] == masterOption) ours = true;
    }
    if (!ours) continue;
    GameProcess game;
    game.pid = std::stoi(name);
    game.arguments = arguments;
    const std::string stat = ReadFile(entry.path() / "stat");
    // The name stands in parentheses and may itself contain some, so the last one counts. In "123
    // (trix-game) S 45" it is at 14, the state at 16 and the parent's pid at 18.
    const auto close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size()) game.state = stat[close + 2];
    games.push_back(std::move(game));
  }
  return games;
}

int RoomsFleet::Zombies(int zonePort) const {
  // Throws std::out_of_range for a port on which StartZone has not started a zone.
  const pid_t zone = _zones.at(zonePort)->Pid();
  int zombies = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadFile(entry.path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) continue;
    // After the name: state, then the parent's pid.
    const char state = stat[close + 2];
    // atoi stops at the space after the number.
    const pid_t parent = std::atoi(stat.c_str() + close + 4);
    if (parent == zone && state == 'Z') ++zombies;
  }
  return zombies;
}

bool RoomsFleet::NoGameServerLeft(double maxSeconds) {
  const double end = Now() + maxSeconds;
  while (Now() < end) {
    if (GameServers().empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One last look, so that an end during the final sleep still counts.
  return GameServers().empty();
}

void RoomsFleet::KillGameServers() {
  for (const auto& game : GameServers()) kill(game.pid, SIGKILL);
  // Their zone (or init, once the zone is gone) reaps them.
  NoGameServerLeft(5);
}

std::string RoomsFleet::RunPeer(const std::string& transport, std::vector<std::string> steps, std::string* out) {
  // The fixed words go in front, in the order program, script, transport, address, port; the steps
  // follow as one argument each.
  steps.insert(steps.begin(),
               {"/usr/bin/python3", ROOMS_PEER_SCRIPT, transport, "127.0.0.1", std::to_string(masterPort)});
  ChildProcess peer(steps);
  const auto status = peer.WaitForExit(120);
  if (out) *out = peer.Output();
  // An empty status does not equal 0, so a peer still running after 120 seconds is reported as a
  // failure too.
  if (status == 0) return "";
  return "peer " + (status ? "exited with " + std::to_string(*status) : std::string("did not finish")) + ": " +
         peer.Errors();
}

int RoomsFleet::RunRoomsCommand(std::vector<std::string> words, std::string& out) {
  words.insert(words.begin(), {TRIX_CLIENT_EXE, "rooms", "--master", "127.0.0.1:" + std::to_string(masterPort)});
  ChildProcess command(words, {{"XDG_CONFIG_HOME", _folder.Path().string()}});
  const auto status = command.WaitForExit(60);
  // Both streams are joined, so callers find refusals as well as answers in one text.
  out = command.Output() + command.Errors();
  // -1 means the command had not ended within 60 seconds.
  return status ? *status : -1;
}

} // namespace Corvane::testing
