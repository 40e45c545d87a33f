#include "net/roles/ZoneServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "net/core/NetworkProtocols.h"
#include "net/rooms/RegisterZoneServerMessage.h"
#include "net/rooms/ZoneMessages.h"
#include "net/transport/NetworkMessageType.h"
#include "net/transport/NetworkSettings.h"

extern char** environ;

namespace Corvane {

namespace {

constexpr const char* kConfigVariable = "TRIX_CONFIG";
constexpr const char* kZoneLinkVariable = "TRIX_ZONE_LINK";

// A secret of one start: only the process given it can say it is that game server.
std::string StartToken() {
  std::random_device random;
  std::string token;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) token += kHex[random() % 16];
  return token;
}

// The zone's environment without its own TRIX_CONFIG, plus the game servers' file if any.
// Nor the service manager's socket: only the zone itself tells systemd it is ready.
std::vector<std::string> ChildEnvironment(const std::string& gameServerConfig) {
  std::vector<std::string> entries;
  const std::string prefix = std::string(kConfigVariable) + "=";
  const std::string notify = "NOTIFY_SOCKET=";
  const std::string link = std::string(kZoneLinkVariable) + "=";
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0 &&
        std::strncmp(*entry, notify.c_str(), notify.size()) != 0 &&
        std::strncmp(*entry, link.c_str(), link.size()) != 0) {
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
pid_t Spawn(std::vector<std::string> arguments, std::vector<std::string> environment, int& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  auto argv = Pointers(arguments);
  auto envp = Pointers(environment);
  pid_t pid = -1;
  error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

bool CanBind(int type, const sockaddr_in& address) {
  const int fd = ::socket(AF_INET, type, 0);
  if (fd < 0) return true; // no verdict: let the game server try
  if (type == SOCK_STREAM) {
    // As the WebSocket listener does: a closed listener's lingering connections do not count.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

std::string ExitText(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("was killed by signal ") + std::to_string(WTERMSIG(status));
  return "ended";
}

} // namespace

// A game server the zone started, from its start until it has taken its room. Without a
// room it is warm: it waits for the next creation.
struct ZoneServer::Started {
  pid_t pid = -1;
  int port = 0;
  std::string token;
  // Its own connection, once it said it is up.
  ConnectionPtr link;
  bool hasRoom = false;
  bool roomSent = false;
  SpawnedGame game;
  RequestGameServerRegistrationMessage request;
};

ZoneServer::ZoneServer(engine::MainLoop& mainLoop, ZoneServerSettings zoneSettings, ServerAddonFactories defaultAddons,
                       NetworkLoop& loop)
    : RoleServer(mainLoop, std::move(defaultAddons), loop),
      settings(std::move(zoneSettings)),
      _gameServerAddresses(settings.allowedGameServerAddresses.empty()
                               ? PeerAddressFilter::LoopbackAnd(settings.zoneServerIp)
                               : PeerAddressFilter(settings.allowedGameServerAddresses)),
      _masterRetry(settings.masterRetrySeconds) {
  for (int i = 1; i <= settings.maxGameServers; ++i) availablePorts.push_back(settings.zoneServerPort + i);
  zoneToMaster = NetworkSettings::CreateNetworkClient(8, loop);
  _childEnded =
      std::make_unique<SignalPipe>(std::initializer_list<int>{SIGCHLD}, loop, [this](int) { ReapChildren(); });
}

ZoneServer::~ZoneServer() {
  for (auto& started : _starting) GetMainLoop().GetDelayedCalls().CancelAll(started.get());
  GetMainLoop().GetDelayedCalls().CancelAll(this);
}

void ZoneServer::Start() {
  RoleServer::Start();
  // The master, and each started game server while it says it is up or waits warm.
  NetworkSettings::ConfigureServer(Server(), 8 + settings.maxGameServers);
  if (!ListenForClients(settings.zoneServerIp, settings.zoneServerPort)) return;
  Log(LogLevel::Verbose, "Zone server started at IP address " + settings.zoneServerIp + " and port " +
                             std::to_string(settings.zoneServerPort) + ", with master server IP address = " +
                             settings.masterServerIp + " and port = " + std::to_string(settings.masterServerPort));
  zoneToMaster->RegisterHandler(NetworkMessageType::Connected, [this](NetworkMessage&) {
    _masterRetry = settings.masterRetrySeconds;
    Log(LogLevel::Verbose, "Registering at the master server at " + settings.masterServerIp + " port " +
                               std::to_string(settings.masterServerPort));
    _masterUnreachable = false;
    zoneToMaster->Send(GameRoomsNetworkProtocol::RegisterZoneServer,
                       RegisterZoneServerMessage{settings.zoneServerIp, settings.zoneServerPort});
    // A master met again while draining must not send rooms here either.
    if (IsDraining()) SendDrainingNotice();
  });
  // A restarted master knows no zone: register again once it is back.
  zoneToMaster->RegisterHandler(NetworkMessageType::Disconnected, [this](NetworkMessage&) {
    const double delay = _masterRetry;
    _masterRetry = std::min(_masterRetry * 2, settings.masterRetryMaxSeconds);
    WarnMasterUnreachable();
    GetMainLoop().GetDelayedCalls().Schedule(this, "master-retry", delay, [this] {
      zoneToMaster->Connect(settings.masterServerIp, settings.masterServerPort);
    });
  });
  zoneToMaster->Connect(settings.masterServerIp, settings.masterServerPort);
  // A first attempt that finds nobody takes long to give up: say so well before.
  GetMainLoop().GetDelayedCalls().Schedule(this, "master-unreachable", kMasterUnreachableSeconds, [this] {
    if (!zoneToMaster->IsConnected()) WarnMasterUnreachable();
  });
  Server().RegisterHandler(GameServerNetworkProtocol::NotifyGameServerStarted,
                           [this](NetworkMessage& m) { OnGameServerStarted(m); });
  Server().RegisterHandler(GameServerNetworkProtocol::ResponseGameServerRegistration, [this](NetworkMessage& m) {
    if (Started* started = FindByLink(m.connection); started && started->roomSent) Release(started, true);
  });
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
  metrics.AddGaugeReading("trix_warm_game_servers", "Game servers started ahead, waiting for a room.",
                          [this] { return static_cast<double>(WarmGameServers()); });
  metrics.AddGaugeReading("trix_draining", "1 while this server is draining.", [this] { return IsDraining() ? 1 : 0; });
  Health().AddReadinessCheck([this]() -> std::optional<std::string> {
    if (!zoneToMaster->IsConnected()) return "the master server connection is down";
    if (availablePorts.empty() && WarmGameServers() == 0) return "no free game server port";
    return std::nullopt;
  });
  TopUpWarm();
  StartOperations(settings.operations, settings.zoneServerIp, settings.zoneServerPort, nullptr);
  StartFrameSteps();
}

void ZoneServer::WarnMasterUnreachable() {
  if (_masterUnreachable) return;
  _masterUnreachable = true;
  Log(LogLevel::Warning, "Cannot reach the master server at " + settings.masterServerIp + " port " +
                             std::to_string(settings.masterServerPort) +
                             "; no room can be created here until it can; trying again");
}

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
  // Waiting game servers end once their zone lets go of them.
  for (auto& started : _starting) {
    if (!started->hasRoom && started->link) started->link->Disconnect();
  }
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

std::size_t ZoneServer::WarmGameServers() const {
  return static_cast<std::size_t>(std::count_if(_starting.begin(), _starting.end(), [this](const auto& started) {
    return !started->hasRoom && std::find(_releasing.begin(), _releasing.end(), started.get()) == _releasing.end();
  }));
}

std::optional<SpawnedGame> ZoneServer::SpawnGameServer(int playerConnectionId, const std::string& name, int maxPlayers,
                                                       const std::string& password,
                                                       const std::vector<Property>& properties) {
  // A draining zone takes no new rooms.
  if (IsDraining()) return std::nullopt;
  // A waiting one that is up first, else the longest waiting, else a new start.
  Started* chosen = nullptr;
  for (auto& started : _starting) {
    if (started->hasRoom || std::find(_releasing.begin(), _releasing.end(), started.get()) != _releasing.end())
      continue;
    if (!chosen || (started->link && !chosen->link)) chosen = started.get();
    if (chosen->link) break;
  }
  if (!chosen) chosen = StartProcess();
  if (!chosen) return std::nullopt;
  chosen->hasRoom = true;
  chosen->game = SpawnedGame{settings.zoneServerIp, chosen->port, name, maxPlayers, password, properties, chosen->pid};
  chosen->request = RequestGameServerRegistrationMessage{
      playerConnectionId, settings.zoneServerIp, settings.zoneServerPort, name, maxPlayers, password, properties};
  if (chosen->link) SendRoom(*chosen);
  TopUpWarm();
  return chosen->game;
}

ZoneServer::Started* ZoneServer::StartProcess() {
  if (availablePorts.empty()) {
    Log(LogLevel::Warning,
        "No game server started: all " + std::to_string(settings.maxGameServers) + " ports of the pool are in use");
    return nullptr;
  }
  // A port some other process holds (a game server of an earlier run of this zone) would
  // give the new server a port it cannot listen on: skip it, it stays in the pool.
  std::optional<int> found;
  for (std::size_t tries = availablePorts.size(); tries > 0 && !found; --tries) {
    const int candidate = availablePorts.front();
    availablePorts.pop_front();
    if (PortIsFree(candidate)) {
      found = candidate;
    } else {
      Log(LogLevel::Warning, "Port " + std::to_string(candidate) +
                                 " of the pool is in use by another process (a game server of an earlier run?); "
                                 "it is skipped");
      availablePorts.push_back(candidate);
    }
  }
  if (!found) {
    Log(LogLevel::Error, "No game server started: every free port of the pool is held by another process");
    return nullptr;
  }
  const int port = *found;
  const std::string token = StartToken();
  int error = 0;
  auto environment = ChildEnvironment(settings.gameServerConfig);
  environment.push_back(std::string(kZoneLinkVariable) + "=" + settings.zoneServerIp + " " +
                        std::to_string(settings.zoneServerPort) + " " + token);
  const pid_t pid =
      settings.gameServerBinaryPath.empty() ? -1 : Spawn(GameServerArguments(port), std::move(environment), error);
  if (pid < 0) {
    Log(LogLevel::Error, settings.gameServerBinaryPath.empty()
                             ? std::string("No game server started: gameServerBinaryPath is not set")
                             : "Cannot start the game server " + settings.gameServerBinaryPath + ": " +
                                   std::strerror(error) + "; check gameServerBinaryPath");
    // Never used: back where it was, so a missing executable does not drain the pool.
    availablePorts.push_front(port);
    return nullptr;
  }
  Log(LogLevel::Verbose,
      "Game server started on port " + std::to_string(port) + " (process " + std::to_string(pid) + ")");
  _children[pid] = port;
  if (_started) _started->Inc();
  auto started = std::make_unique<Started>();
  Started* s = started.get();
  s->pid = pid;
  s->port = port;
  s->token = token;
  _starting.push_back(std::move(started));
  GetMainLoop().GetDelayedCalls().Schedule(s, "give-up", kGameServerConnectLimitSeconds, [this, s] {
    if (s->hasRoom) return Release(s, false, "it never answered");
    if (!s->link) {
      Log(LogLevel::Warning, "The game server on port " + std::to_string(s->port) +
                                 " has not said it is up; is gameServerBinaryPath this version's game server?");
    }
  });
  return s;
}

void ZoneServer::TopUpWarm() {
  while (!IsDraining() && WarmGameServers() < static_cast<std::size_t>(settings.warmGameServers) &&
         !availablePorts.empty()) {
    if (!StartProcess()) return;
  }
}

ZoneServer::Started* ZoneServer::FindByLink(const ConnectionPtr& connection) {
  if (!connection) return nullptr;
  for (auto& started : _starting) {
    if (started->link && started->link->ConnectionId() == connection->ConnectionId()) return started.get();
  }
  return nullptr;
}

void ZoneServer::OnGameServerStarted(NetworkMessage& message) {
  NotifyGameServerStartedMessage notice;
  if (!message.Read(notice)) return;
  const std::string from = message.connection->Address();
  auto it = std::find_if(_starting.begin(), _starting.end(), [&](const auto& started) {
    return started->port == notice.port && !started->link && started->token == notice.token;
  });
  if (!_gameServerAddresses.Allows(from) || it == _starting.end()) {
    Log(LogLevel::Warning, "Refused a game server's start notice from IP address " + from + " for port " +
                               std::to_string(notice.port) + " (not a game server this zone started)");
    message.connection->Disconnect();
    return;
  }
  Started& started = **it;
  started.link = message.connection;
  started.link->SetKeepAliveSeconds(NetworkSettings::kServerLinkKeepAliveSeconds);
  if (started.hasRoom) return SendRoom(started);
  // Started ahead; nothing for it while draining.
  if (IsDraining()) return started.link->Disconnect();
  Log(LogLevel::Verbose, "Game server on port " + std::to_string(started.port) + " is up and waits for a room");
}

void ZoneServer::SendRoom(Started& started) {
  if (started.roomSent || !started.link) return;
  started.roomSent = true;
  started.link->Send(GameServerNetworkProtocol::RequestGameServerRegistration, started.request);
}

void ZoneServer::OnDisconnected(NetworkMessage& message) {
  const ConnectionPtr connection = message.connection;
  RoleServer::OnDisconnected(message);
  Started* started = FindByLink(connection);
  if (!started) return;
  started->link.reset();
  // Closed before its answer: it refused the room (it already hosts one), or it ended.
  Release(started, false, "it refused or never answered");
}

bool ZoneServer::PortIsFree(int port) const {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET, settings.zoneServerIp.c_str(), &address.sin_addr) != 1) return true;
  return CanBind(SOCK_DGRAM, address) && CanBind(SOCK_STREAM, address);
}

void ZoneServer::DestroyGameServer(int port) {
  if (std::find(availablePorts.begin(), availablePorts.end(), port) != availablePorts.end()) return;
  availablePorts.push_back(port);
}

void ZoneServer::Release(Started* started, bool handedOver, const char* why) {
  if (std::find(_releasing.begin(), _releasing.end(), started) != _releasing.end()) return;
  GetMainLoop().GetDelayedCalls().CancelAll(started);
  // The zone lets go once the room is taken, as it does of a waiting one when it drains.
  if (started->link) started->link->Disconnect();
  _releasing.push_back(started);
  if (started->hasRoom) {
    if (!handedOver) {
      Log(LogLevel::Error, "The game server on port " + std::to_string(started->port) + " did not take its room (" +
                               (why ? why : "it refused or never answered") + ")");
    }
    if (onRoomHandedOver) onRoomHandedOver(started->port, handedOver);
  }
  // Destroyed on the next frame, never inside one of its own handlers.
  if (GetMainLoop().GetDelayedCalls().IsScheduled(this, "release-started")) return;
  GetMainLoop().GetDelayedCalls().Schedule(this, "release-started", 0, [this] {
    std::erase_if(_starting, [this](const std::unique_ptr<Started>& s) {
      return std::find(_releasing.begin(), _releasing.end(), s.get()) != _releasing.end();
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
    Log(status == 0 ? LogLevel::Verbose : LogLevel::Warning,
        "Game server on port " + std::to_string(port) + " (process " + std::to_string(pid) + ") " + ExitText(status));
    // Bounded labels: an exit code 0..255 or a signal number.
    const std::string ended = WIFEXITED(status)
                                  ? "exit_" + std::to_string(WEXITSTATUS(status))
                                  : "signal_" + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    Metrics()
        .AddCounter("trix_game_servers_reaped_total", "Game server processes ended, by exit status.",
                    {{"status", ended}})
        .Inc();
    for (auto& started : _starting) {
      if (started->pid != pid) continue;
      const bool warm = !started->hasRoom;
      Release(started.get(), false, "its process ended");
      // Another one, a little later: one that cannot start is not restarted in a tight loop.
      if (warm)
        GetMainLoop().GetDelayedCalls().Schedule(this, "top-up-warm", kWarmReplaceSeconds, [this] { TopUpWarm(); });
      break;
    }
    if (onGameServerExited) onGameServerExited(port, pid);
  }
}

} // namespace Corvane
