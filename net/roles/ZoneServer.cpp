#include "net/roles/ZoneServer.h"

#include <fcntl.h>
#include <signal.h>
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
// Nor the service manager's socket: only the zone itself tells systemd it is ready.
std::vector<std::string> ChildEnvironment(const std::string& gameServerConfig) {
  std::vector<std::string> entries;
  const std::string prefix = std::string(kConfigVariable) + "=";
  const std::string notify = "NOTIFY_SOCKET=";
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0 &&
        std::strncmp(*entry, notify.c_str(), notify.size()) != 0) {
      entries.emplace_back(*entry);
    }
  }
  if (!gameServerConfig.empty()) entries.push_back(prefix + gameServerConfig);
  return entries;
}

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
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  auto argv = Pointers(arguments);
  auto envp = Pointers(environment);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

} // namespace

// The zone's link to one game server it started, kept until the room is handed over.
struct ZoneServer::Handover {
  std::unique_ptr<NetworkClient> client;
  SpawnedGame game;
  RequestGameServerRegistrationMessage request;
  bool connected = false;
  double giveUpAt = 0;
};

ZoneServer::ZoneServer(engine::MainLoop& mainLoop, ZoneServerSettings zoneSettings, ServerAddonFactories defaultAddons,
                       NetworkLoop& loop)
    : RoleServer(mainLoop, std::move(defaultAddons), loop),
      settings(std::move(zoneSettings)),
      _masterRetry(settings.masterRetrySeconds) {
  for (int i = 1; i <= settings.maxGameServers; ++i) availablePorts.push_back(settings.zoneServerPort + i);
  zoneToMaster = NetworkSettings::CreateNetworkClient(8, loop);
}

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
  zoneToMaster->RegisterHandler(NetworkMessageType::Connected, [this](NetworkMessage&) {
    _masterRetry = settings.masterRetrySeconds;
    zoneToMaster->Send(GameRoomsNetworkProtocol::RegisterZoneServer,
                       RegisterZoneServerMessage{settings.zoneServerIp, settings.zoneServerPort});
    // A master met again while draining must not send rooms here either.
    if (IsDraining()) SendDrainingNotice();
  });
  // A restarted master knows no zone: register again once it is back.
  zoneToMaster->RegisterHandler(NetworkMessageType::Disconnected, [this](NetworkMessage&) {
    const double delay = _masterRetry;
    _masterRetry = std::min(_masterRetry * 2, settings.masterRetryMaxSeconds);
    GetMainLoop().GetDelayedCalls().Schedule(this, "master-retry", delay, [this] {
      zoneToMaster->Connect(settings.masterServerIp, settings.masterServerPort);
    });
  });
  zoneToMaster->Connect(settings.masterServerIp, settings.masterServerPort);
  for (int i = 0; i < settings.numPreSpawnedGameServers; ++i) {
    if (auto game = SpawnGameServer(-1, settings.defaultGameName, settings.defaultGameMaxPlayers, std::string(),
                                    settings.properties)) {
      preSpawnedGames.push_back(std::move(*game));
    }
  }
  MetricsRegistry& metrics = Metrics();
  _started = &metrics.AddCounter("trix_game_servers_started_total", "Game server processes started.");
  metrics.AddGaugeReading("trix_game_servers", "Game server processes running.",
                          [this] { return static_cast<double>(_children.size()); });
  metrics.AddGaugeReading("trix_free_ports", "Game server ports free for new rooms.",
                          [this] { return static_cast<double>(availablePorts.size()); });
  metrics.AddGaugeReading("trix_draining", "1 while this server is draining.", [this] { return IsDraining() ? 1 : 0; });
  Health().AddReadinessCheck([this]() -> std::optional<std::string> {
    if (!zoneToMaster->IsConnected()) return "the master server connection is down";
    if (availablePorts.empty()) return "no free game server port";
    return std::nullopt;
  });
  StartOperations(settings.operations, settings.zoneServerIp, settings.zoneServerPort, nullptr);
  StartFrameSteps();
}

void ZoneServer::Update() { ReapChildren(); }

void ZoneServer::SendDrainingNotice() {
  if (!zoneToMaster->IsConnected()) return;
  const double left = std::max(0.0, DrainDeadline() - GetMainLoop().GetClock().Now());
  zoneToMaster->Send(ZoneServerNetworkProtocol::NotifyZoneServerDraining,
                     NotifyZoneServerDrainingMessage{static_cast<std::int32_t>(std::min(left, 86400.0))});
}

void ZoneServer::BeginDrain() {
  if (IsDraining()) return;
  RoleServer::BeginDrain();
  SendDrainingNotice();
}

bool ZoneServer::DrainFinished() {
  if (!IsDraining()) return false;
  ReapChildren();
  if (_children.empty()) return true;
  const double now = GetMainLoop().GetClock().Now();
  if (now < DrainDeadline()) return false;
  // Time is up: the game servers end at once (SIGINT skips their own drain), and the
  // zone waits a little for them so none is left without its parent.
  if (_endingSince == 0) {
    _endingSince = now;
    Log(LogLevel::Warning, "Drain time is up: ending " + std::to_string(_children.size()) + " game server(s)");
    for (const auto& [pid, port] : _children) ::kill(pid, SIGINT);
  } else if (now - _endingSince > 5.0) {
    for (const auto& [pid, port] : _children) ::kill(pid, SIGKILL);
    return true;
  }
  return false;
}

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

std::optional<SpawnedGame> ZoneServer::SpawnGameServer(int playerConnectionId, const std::string& name, int maxPlayers,
                                                       const std::string& password,
                                                       const std::vector<Property>& properties) {
  if (availablePorts.empty() || IsDraining()) return std::nullopt;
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
  _children[pid] = port;
  if (_started) _started->Inc();
  SpawnedGame game{settings.zoneServerIp, port, name, maxPlayers, password, properties, pid};
  HandRoomOver(game, playerConnectionId);
  return game;
}

void ZoneServer::DestroyGameServer(int port) {
  if (std::find(availablePorts.begin(), availablePorts.end(), port) != availablePorts.end()) return;
  availablePorts.push_back(port);
}

void ZoneServer::HandRoomOver(const SpawnedGame& game, int playerConnectionId) {
  auto handover = std::make_unique<Handover>();
  Handover* h = handover.get();
  h->client = NetworkSettings::CreateNetworkClient(8, Loop());
  h->game = game;
  h->request = RequestGameServerRegistrationMessage{playerConnectionId, settings.zoneServerIp, settings.zoneServerPort,
                                                    game.name,          game.maxPlayers,       game.password,
                                                    game.properties};
  h->giveUpAt = GetMainLoop().GetClock().Now() + kGameServerConnectLimitSeconds;
  h->client->RegisterHandler(NetworkMessageType::SceneChange, [](NetworkMessage&) {});
  h->client->RegisterHandler(NetworkMessageType::Connected, [this, h](NetworkMessage&) {
    h->connected = true;
    GetMainLoop().GetDelayedCalls().CancelAll(h);
    h->client->Send(GameServerNetworkProtocol::RequestGameServerRegistration, h->request);
  });
  h->client->RegisterHandler(GameServerNetworkProtocol::ResponseGameServerRegistration,
                             [this, h](NetworkMessage&) { ReleaseHandover(h); });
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
        if (!running || GetMainLoop().GetClock().Now() > h->giveUpAt) {
          ReleaseHandover(h);
          return;
        }
        h->client->Connect(h->game.ip, h->game.port);
      },
      kGameServerConnectRetrySeconds);
  _handovers.push_back(std::move(handover));
}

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
  while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
    auto it = _children.find(pid);
    if (it == _children.end()) continue;
    const int port = it->second;
    _children.erase(it);
    // Bounded labels: an exit code 0..255 or a signal number.
    const std::string ended = WIFEXITED(status)
                                  ? "exit_" + std::to_string(WEXITSTATUS(status))
                                  : "signal_" + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    Metrics()
        .AddCounter("trix_game_servers_reaped_total", "Game server processes ended, by exit status.",
                    {{"status", ended}})
        .Inc();
    if (onGameServerExited) onGameServerExited(port, pid);
  }
}

} // namespace Corvane
