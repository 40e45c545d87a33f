/*
 * Runs game server processes on a pool of ports and keeps the zone registered with its master.
 * SpawnGameServer takes a port, starts the process, records it in _children and opens a Handover,
 * a client link that retries until the game server answers and then sends it the room. Update
 * collects ended processes and reports them through onGameServerExited, while a port returns to
 * the pool through DestroyGameServer. Handlers and delayed calls hold raw Handover pointers, so a
 * handover is released in two steps: first silenced, then destroyed from a later call.
 */
#include "net/roles/ZoneServer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "net/core/NetworkProtocols.h"
#include "net/roles/NetworkSettings.h"
#include "net/rooms/RegisterZoneServerMessage.h"
#include "net/rooms/ZoneMessages.h"
#include "net/transport/NetworkMessageType.h"

extern char** environ;

namespace Corvane {

namespace {

constexpr const char* kConfigVariable = "TRIX_CONFIG";

// The zone's environment without its own TRIX_CONFIG, plus the game servers' file if any.
std::vector<std::string> ChildEnvironment(const std::string& gameServerConfig) {
  std::vector<std::string> entries;
  // The "=" belongs to the prefix, so a variable whose name merely starts with TRIX_CONFIG is
  // kept.
  const std::string prefix = std::string(kConfigVariable) + "=";
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) entries.emplace_back(*entry);
  }
  if (!gameServerConfig.empty()) entries.push_back(prefix + gameServerConfig);
  return entries;
}

// Builds the null-terminated array that argv and envp must be. The pointers lead into the strings
// of texts, so texts must outlive the result and stay unchanged while it is in use.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the program without a shell; its standard output is discarded (game servers
// write their own log file), its errors go where the zone's go, and it inherits no other
// descriptor of the zone (no sockets). Returns the process id, or -1.
pid_t Spawn(std::vector<std::string> arguments, std::vector<std::string> environment) {
  // File actions run in the child in the order added: descriptors 0 and 1 are replaced first, then
  // 3 and up are closed, which leaves 2 as the zone's own error output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  auto argv = Pointers(arguments);
  auto envp = Pointers(environment);
  pid_t pid = -1;
  // posix_spawn takes argv[0] as a path and does not search PATH. It returns the error number
  // itself, and pid only counts when that is 0.
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

} // namespace

// The zone's link to one game server it started, kept until the room is handed over.
struct ZoneServer::Handover {
  // The address of a Handover is also the key of its delayed calls, so they must be cancelled
  // before it is destroyed.
  std::unique_ptr<NetworkClient> client;
  SpawnedGame game;
  RequestGameServerRegistrationMessage request;
  bool connected = false;
  double giveUpAt = 0;
};

// _masterRetry is initialized from the member settings, as zoneSettings has been moved from by
// then; this relies on settings being declared before it. The pool holds the ports right after the
// zone's own: with port 9000 and maxGameServers 3 it is 9001, 9002, 9003.
ZoneServer::ZoneServer(engine::MainLoop& mainLoop, ZoneServerSettings zoneSettings, ServerAddonFactories defaultAddons,
                       NetworkLoop& loop)
    : RoleServer(mainLoop, std::move(defaultAddons), loop),
      settings(std::move(zoneSettings)),
      _masterRetry(settings.masterRetrySeconds) {
  for (int i = 1; i <= settings.maxGameServers; ++i) availablePorts.push_back(settings.zoneServerPort + i);
  zoneToMaster = NetworkSettings::CreateNetworkClient(8, loop);
}

// Pending calls capture this and raw handover pointers, and the main loop is only referenced here,
// so they are cancelled before the members go.
ZoneServer::~ZoneServer() {
  for (auto& handover : _handovers) GetMainLoop().GetDelayedCalls().CancelAll(handover.get());
  GetMainLoop().GetDelayedCalls().CancelAll(this);
}

void ZoneServer::Start() {
  RoleServer::Start();
  NetworkSettings::ConfigureServer(Server(), 8);
  Server().Listen(settings.zoneServerIp, settings.zoneServerPort);
  Log(LogLevel::Verbose, "Zone server started at IP address " + settings.zoneServerIp + " and port " +
                             std::to_string(settings.zoneServerPort) + ", with master server IP address = " +
                             settings.masterServerIp + " and port = " + std::to_string(settings.masterServerPort));
  // A connection that succeeds resets the backoff, so the next outage starts again from the short
  // delay.
  zoneToMaster->RegisterHandler(NetworkMessageType::Connected, [this](NetworkMessage&) {
    _masterRetry = settings.masterRetrySeconds;
    zoneToMaster->Send(GameRoomsNetworkProtocol::RegisterZoneServer,
                       RegisterZoneServerMessage{settings.zoneServerIp, settings.zoneServerPort});
  });
  // A restarted master knows no zone: register again once it is back.
  zoneToMaster->RegisterHandler(NetworkMessageType::Disconnected, [this](NetworkMessage&) {
    // The delay is read before doubling: with masterRetrySeconds 1 and masterRetryMaxSeconds 10,
    // disconnects in a row wait 1, 2, 4, 8, 10 and then 10 seconds.
    const double delay = _masterRetry;
    _masterRetry = std::min(_masterRetry * 2, settings.masterRetryMaxSeconds);
    GetMainLoop().GetDelayedCalls().Schedule(this, "master-retry", delay, [this] {
      zoneToMaster->Connect(settings.masterServerIp, settings.masterServerPort);
    });
  });
  zoneToMaster->Connect(settings.masterServerIp, settings.masterServerPort);
  for (int i = 0; i < settings.numPreSpawnedGameServers; ++i) {
    // No player asked for these rooms, so -1 takes the place of a connection id. A start that
    // fails is skipped, which can leave preSpawnedGames shorter than the configured number.
    if (auto game = SpawnGameServer(-1, settings.defaultGameName, settings.defaultGameMaxPlayers, std::string(),
                                    settings.properties)) {
      preSpawnedGames.push_back(std::move(*game));
    }
  }
  StartFrameSteps();
}

void ZoneServer::Update() { ReapChildren(); }

// The program path comes first because Spawn runs argv[0].
std::vector<std::string> ZoneServer::GameServerArguments(int port) const {
  std::vector<std::string> arguments{settings.gameServerBinaryPath,
                                     "-ip",
                                     settings.zoneServerIp,
                                     "-port",
                                     std::to_string(port),
                                     "-master-ip",
                                     settings.masterServerIp,
                                     "-master-port",
                                     std::to_string(settings.masterServerPort)};
  if (settings.spawnGameServersInBatchMode) arguments.insert(arguments.end(), {"-batchmode", "-nographics"});
  return arguments;
}

// Gives nullopt when the pool is empty or the process cannot be started. A returned game means
// only that the process was started: the room is handed over later, from the main loop.
std::optional<SpawnedGame> ZoneServer::SpawnGameServer(int playerConnectionId, const std::string& name, int maxPlayers,
                                                       const std::string& password,
                                                       const std::vector<Property>& properties) {
  if (availablePorts.empty()) return std::nullopt;
  const int port = availablePorts.front();
  availablePorts.pop_front();
  const pid_t pid = settings.gameServerBinaryPath.empty()
                        ? -1
                        : Spawn(GameServerArguments(port), ChildEnvironment(settings.gameServerConfig));
  if (pid < 0) {
    // Never used: back where it was, so a missing executable does not drain the pool.
    availablePorts.push_front(port);
    return std::nullopt;
  }
  // Recorded before the handover begins, because its retry gives up on a process that is not in
  // _children.
  _children[pid] = port;
  SpawnedGame game{settings.zoneServerIp, port, name, maxPlayers, password, properties, pid};
  HandRoomOver(game, playerConnectionId);
  return game;
}

// Puts the port at the back of the pool and leaves the process alone. A port that is already free
// is ignored; a second entry would let two game servers be started on the same port.
void ZoneServer::DestroyGameServer(int port) {
  if (std::find(availablePorts.begin(), availablePorts.end(), port) != availablePorts.end()) return;
  availablePorts.push_back(port);
}

void ZoneServer::HandRoomOver(const SpawnedGame& game, int playerConnectionId) {
  auto handover = std::make_unique<Handover>();
  // The handlers keep this raw pointer. It stays valid when the unique_ptr moves into _handovers,
  // since the object itself does not move.
  Handover* h = handover.get();
  h->client = NetworkSettings::CreateNetworkClient(8, Loop());
  h->game = game;
  h->request = RequestGameServerRegistrationMessage{playerConnectionId, settings.zoneServerIp, settings.zoneServerPort,
                                                    game.name,          game.maxPlayers,       game.password,
                                                    game.properties};
  h->giveUpAt = GetMainLoop().GetClock().Now() + kGameServerConnectLimitSeconds;
  h->client->RegisterHandler(NetworkMessageType::SceneChange, [](NetworkMessage&) {});
  // Cancelling the calls of h stops the retry below, and with it the check of giveUpAt.
  h->client->RegisterHandler(NetworkMessageType::Connected, [this, h](NetworkMessage&) {
    h->connected = true;
    GetMainLoop().GetDelayedCalls().CancelAll(h);
    h->client->Send(GameServerNetworkProtocol::RequestGameServerRegistration, h->request);
  });
  // Any answer ends the handover; its content is not read.
  h->client->RegisterHandler(GameServerNetworkProtocol::ResponseGameServerRegistration,
                             [this, h](NetworkMessage&) { ReleaseHandover(h); });
  // A disconnect before the first connection is left to the retry. After it, the link has served
  // its purpose and is released.
  h->client->RegisterHandler(NetworkMessageType::Disconnected, [this, h](NetworkMessage&) {
    if (h->connected) ReleaseHandover(h);
  });
  h->client->Connect(game.ip, game.port);
  // The process may not listen yet, and a first connection attempt that found nobody
  // is only repeated after half a second: ask again until it answers.
  GetMainLoop().GetDelayedCalls().Schedule(
      h, "reconnect", kGameServerConnectRetrySeconds,
      [this, h] {
        const bool running = _children.count(h->game.process) != 0;
        // With the limit of 15 seconds, a handover begun at clock time 100 is dropped at the first
        // retry after 115, or earlier if ReapChildren has removed the process.
        if (!running || GetMainLoop().GetClock().Now() > h->giveUpAt) {
          ReleaseHandover(h);
          return;
        }
        h->client->Connect(h->game.ip, h->game.port);
      },
      kGameServerConnectRetrySeconds);
  _handovers.push_back(std::move(handover));
}

// May be called more than once for the same handover: _releasing takes it only once, and a single
// scheduled call destroys all that have gathered there.
void ZoneServer::ReleaseHandover(Handover* handover) {
  GetMainLoop().GetDelayedCalls().CancelAll(handover);
  handover->client->Disconnect();
  if (std::find(_releasing.begin(), _releasing.end(), handover) != _releasing.end()) return;
  _releasing.push_back(handover);
  // Destroyed on the next frame, never inside one of its own handlers.
  if (GetMainLoop().GetDelayedCalls().IsScheduled(this, "release-handovers")) return;
  GetMainLoop().GetDelayedCalls().Schedule(this, "release-handovers", 0, [this] {
    std::erase_if(_handovers, [this](const std::unique_ptr<Handover>& h) {
      return std::find(_releasing.begin(), _releasing.end(), h.get()) != _releasing.end();
    });
    _releasing.clear();
  });
}

void ZoneServer::ReapChildren() {
  if (_children.empty()) return;
  int status = 0;
  pid_t pid;
  // One call can collect several ended children; WNOHANG makes waitpid return at once when no more
  // have ended. A child that is not in _children is reaped and otherwise ignored.
  while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
    auto it = _children.find(pid);
    if (it == _children.end()) continue;
    const int port = it->second;
    // The port is copied and the entry erased before the callback, so the callback already sees
    // the child gone and may change _children. The port is not freed here.
    _children.erase(it);
    if (onGameServerExited) onGameServerExited(port, pid);
  }
}

} // namespace Corvane
