/*
 * Hosts one game room: it listens for players, gets its room from a zone server or, when
 * standalone, from its own settings, and lists it at the master server. Start opens the ports and
 * then registers at once or waits for OnGameServerRegistrationRequested, which leads to the same
 * RegisterInMasterServer. Changes to the room are only noted, as queued counts and the
 * _statusDirty flag, and Update sends them while the master link is up. Retries, empty-room checks
 * and the final shutdown are delayed calls under this object, and _closing keeps a lost link from
 * starting a new retry.
 */
#include "net/roles/GameServer.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "net/core/NetworkProtocols.h"
#include "net/rooms/ZoneMessages.h"
#include "net/transport/NetworkMessageType.h"
#include "net/transport/NetworkSettings.h"

namespace Corvane {

namespace {
// These first four name delayed calls; together with the object they are the key by which a call
// is cancelled or found again, so scheduling and cancelling must use the same one.
const char* const kCloseCheck = "close-when-empty";
const char* const kShutdown = "shutdown";
const char* const kMasterRetry = "master-retry";
const char* const kNoZoneYet = "no-zone-yet";
const char* const kZoneLinkVariable = "TRIX_ZONE_LINK";
// Also the wait before the first warning about an unreachable master server.
constexpr double kNoZoneYetSeconds = 5.0;

// The player information's avatar entry when it is one well-formed "name,avatar,"
// entry; otherwise the user name with the first avatar, so the roster stays readable.
std::string RosterEntry(const std::string& username, const std::string& gameName) {
  const auto comma = gameName.find(',');
  // In "bob,3," the comma is at 3 and the size 6 exceeds 5, so one character is left for the
  // avatar; "bob,," has size 5 and fails.
  if (comma != std::string::npos && comma > 0 && gameName.size() > comma + 2 && gameName.back() == ',') {
    const std::string avatar = gameName.substr(comma + 1, gameName.size() - comma - 2);
    // Allowing digits only also turns away several entries in one: "bob,3,eve,4," leaves "3,eve,4"
    // here, whose commas are no digits.
    if (!avatar.empty() && avatar.find_first_not_of("0123456789") == std::string::npos) return gameName;
  }
  std::string name = username;
  // Commas separate the roster's parts, so a user name "a,b" is entered as "ab,0,".
  std::erase(name, ',');
  return name + ",0,";
}

bool EntryFits(const std::string& gameName) { return gameName.size() <= kMaxRosterEntryBytes; }
} // namespace

GameServer::GameServer(engine::MainLoop& mainLoop, GameServerSettings gameSettings, ServerAddonFactories defaultAddons,
                       NetworkLoop& loop)
    : RoleServer(mainLoop, std::move(defaultAddons), loop),
      settings(std::move(gameSettings)),
      webGLServer(loop),
      _zoneAddresses(settings.allowedZoneAddresses.empty() ? PeerAddressFilter::LoopbackAnd(settings.gameServerIp)
                                                           : PeerAddressFilter(settings.allowedZoneAddresses)),
      _masterRetry(settings.masterRetrySeconds) {}

// The delayed calls capture this object, so none may remain to run after it is gone.
GameServer::~GameServer() { GetMainLoop().GetDelayedCalls().CancelAll(this); }

void GameServer::Start() {
  RoleServer::Start();
  StartListening();
  // Without a listening port there is no room to offer, so neither the master nor the zone is
  // contacted.
  if (!ListenFailure().empty()) return;
  // A standalone server already has its whole room in the settings and does not look at the zone
  // variable.
  if (settings.isStandalone) return RegisterInMasterServer();
  if (const char* link = std::getenv(kZoneLinkVariable)) {
    std::istringstream words(link);
    std::string ip, token;
    int port = 0;
    // A missing word, a port of 0 or one such as 70000 leads to the warning; the server goes on
    // listening and can still be given a room by a zone that connects to it.
    if (words >> ip >> port >> token && port > 0 && port <= 65535) {
      LinkToZone(ip, port, token);
    } else {
      Log(LogLevel::Warning, std::string(kZoneLinkVariable) + " is not \"IP PORT TOKEN\"; waiting for the zone");
    }
  }
}

void GameServer::LinkToZone(const std::string& ip, int port, const std::string& token) {
  // Here the game server calls the zone, and the room request then comes back over this same link.
  // The handlers are set before Connect, so the first event finds them in place.
  _zoneLink = NetworkSettings::CreateNetworkClient(8, Loop());
  _zoneLink->RegisterHandler(NetworkMessageType::SceneChange, [](NetworkMessage&) {});
  _zoneLink->RegisterHandler(NetworkMessageType::Connected, [this, token](NetworkMessage&) {
    // Once linked to a zone, waiting for a room is expected and no longer worth a warning.
    GetMainLoop().GetDelayedCalls().Cancel(this, kNoZoneYet);
    // A warm server may wait long for its room.
    if (auto link = _zoneLink->Connection()) link->SetKeepAliveSeconds(NetworkSettings::kServerLinkKeepAliveSeconds);
    // The port and the token tell the zone which game server is calling.
    _zoneLink->Send(GameServerNetworkProtocol::NotifyGameServerStarted,
                    NotifyGameServerStartedMessage{settings.gameServerPort, token});
  });
  _zoneLink->RegisterHandler(GameServerNetworkProtocol::RequestGameServerRegistration, [this](NetworkMessage& m) {
    // The request may be refused, so the state before and after is compared; the check timer
    // starts over only when this very request brought the room.
    const bool waited = !_registeredAtZone;
    OnGameServerRegistrationRequested(m);
    // The empty-room checks count from the room, not from a start that may lie long before.
    if (waited && _registeredAtZone && settings.closeWhenEmpty) {
      GetMainLoop().GetDelayedCalls().Cancel(this, kCloseCheck);
      CloseWhenEmptyService();
    }
  });
  _zoneLink->RegisterHandler(NetworkMessageType::Disconnected, [this, ip, port](NetworkMessage&) {
    // Once the room is handed over, the server lives on without this link. Before that, a lost
    // zone means no room will come by this way, so the process ends.
    if (_registeredAtZone || _closing) return;
    Log(LogLevel::Warning, "The zone server at " + ip + " port " + std::to_string(port) +
                               " let this game server go (or cannot be reached) before giving it a room; ending");
    Shutdown();
  });
  _zoneLink->Connect(ip, port);
}

void GameServer::StartListening() {
  webGLHostId = ListenForBrowsers(webGLServer, settings.gameServerIp, settings.gameServerPort);
  // The layer's shape (two channels, at most 8 connections); a player that goes silent
  // is let go within seconds, so its seat is held and played on without a long stall.
  ConnectionConfig config = NetworkSettings::Config(8);
  // Set on the config before Configure takes it, and Configure comes before listening begins.
  config.peerTimeoutSeconds = NetworkSettings::kPlayerPeerTimeoutSeconds;
  config.keepAliveSeconds = NetworkSettings::kPlayerKeepAliveSeconds;
  Server().Configure(config);
  if (!ListenForClients(settings.gameServerIp, settings.gameServerPort) || !ListenFailure().empty()) return;
  // The same handler as on the zone link, so a room can also arrive from a zone that connects in.
  Server().RegisterHandler(GameServerNetworkProtocol::RequestGameServerRegistration,
                           [this](NetworkMessage& m) { OnGameServerRegistrationRequested(m); });
  Log(LogLevel::Verbose, "Game server started at IP address " + settings.gameServerIp + " and port " +
                             std::to_string(settings.gameServerPort) + ", with master server IP address = " +
                             settings.masterServerIp + " and port = " + std::to_string(settings.masterServerPort));
  // A zone hands its room over within a second; one started by hand would wait unseen.
  if (!settings.isStandalone) {
    GetMainLoop().GetDelayedCalls().Schedule(this, kNoZoneYet, kNoZoneYetSeconds, [this] {
      Log(LogLevel::Warning,
          "No zone server has handed over a room yet, so the room is registered nowhere (a game "
          "server started by hand needs isStandalone = true)");
    });
  }
  if (settings.closeWhenEmpty) CloseWhenEmptyService();
  Health().AddReadinessCheck([this]() -> std::optional<std::string> {
    // _readySent stays true after the first registration, so a link lost later is caught by the
    // test below it. The check runs when readiness is asked for and reads the state of that
    // moment.
    if (!_readySent) return "the room is not registered with the master server yet";
    if (!gameToMaster || !gameToMaster->IsConnected()) return "the master server connection is down";
    return std::nullopt;
  });
  StartOperations(settings.operations, settings.gameServerIp, settings.gameServerPort, &webGLServer);
  StartFrameSteps();
}

void GameServer::BeginDrain() {
  // A repeated call while draining sends nothing more to the master.
  if (IsDraining()) return;
  RoleServer::BeginDrain();
  // Out of the room list at once, so nobody new is sent here; the players in it stay.
  if (gameToMaster && gameToMaster->IsConnected()) gameToMaster->Send(GameRoomsNetworkProtocol::UnregisterGameServer);
}

void GameServer::Update() {
  // While the link is down nothing is dropped: the counts stay queued and the flag stays set until
  // it is back.
  if (gameToMaster && gameToMaster->IsConnected()) {
    while (!gameServerStateUpdates.empty()) {
      gameToMaster->Send(GameRoomsNetworkProtocol::UpdateGameServerState, gameServerStateUpdates.front());
      gameServerStateUpdates.pop_front();
    }
    // The flag merges any number of changes since the last pass into one message with the current
    // state, whereas the queue above sends one message per change, oldest first.
    if (_statusDirty) {
      _statusDirty = false;
      gameToMaster->Send(GameRoomsNetworkProtocol::UpdateGameServerStatus,
                         UpdateGameServerStatusMessage{static_cast<std::int32_t>(players.size()), _acceptsPlayers,
                                                       Roster(), _heldFor});
    }
  }
  // Stands outside the master test, so browser players are served during a master outage too.
  webGLServer.Update();
}

void GameServer::OnGameServerRegistrationRequested(NetworkMessage& message) {
  RequestGameServerRegistrationMessage request;
  // A message that cannot be read is dropped before any of the room's state is touched.
  if (!message.Read(request)) return;
  const std::string from = message.connection->Address();
  // Judged by the peer's own connection address, not by the zone address written in the request.
  if (!_zoneAddresses.Allows(from)) {
    Log(LogLevel::Warning,
        "Refused a game server registration request from IP address " + from + " (not in allowedZoneAddresses)");
    return;
  }
  // One room per process: a zone that lost track of this server (it was restarted) must
  // not give its room to another creator.
  if (_registeredAtZone || settings.isStandalone) {
    Log(LogLevel::Warning, "Refused a second game server registration request from IP address " + from +
                               ": this game server already hosts a room");
    message.connection->Disconnect();
    return;
  }
  // Set before registering, so a further request meets the refusal above.
  _registeredAtZone = true;
  GetMainLoop().GetDelayedCalls().Cancel(this, kNoZoneYet);
  playerConnectionId = request.playerConnectionId;
  zoneServerIp = request.zoneServerIp;
  zoneServerPort = request.zoneServerPort;
  // The configured name serves as a prefix: "EU-" and a request for "Duel" give "EU-Duel".
  // Properties are likewise added after the configured ones, while the player limit and the
  // password are replaced.
  settings.gameName += request.name;
  settings.maxPlayers = request.maxPlayers;
  settings.password = request.password;
  settings.properties.insert(settings.properties.end(), request.properties.begin(), request.properties.end());
  RegisterInMasterServer();
  // Tells the zone that the room was taken over; it does not wait for the master server, whose
  // connection has only been started.
  message.connection->Send(GameServerNetworkProtocol::ResponseGameServerRegistration);
}

void GameServer::RegisterInMasterServer() {
  // A retry still waiting would call Connect on the new client a second time.
  GetMainLoop().GetDelayedCalls().Cancel(this, kMasterRetry);
  gameToMaster = NetworkSettings::CreateNetworkClient(8, Loop());
  gameToMaster->RegisterHandler(NetworkMessageType::Connected, [this](NetworkMessage&) { OnMasterConnected(); });
  gameToMaster->RegisterHandler(NetworkMessageType::Disconnected, [this](NetworkMessage&) { OnMasterLost(); });
  gameToMaster->Connect(settings.masterServerIp, settings.masterServerPort);
  // A first attempt that finds nobody takes long to give up: say so well before.
  GetMainLoop().GetDelayedCalls().Schedule(this, "master-unreachable", kNoZoneYetSeconds, [this] {
    // Tested when the timer fires, since the link may have come up or the room may be closing by
    // then.
    if (gameToMaster && !gameToMaster->IsConnected() && !_closing) WarnMasterUnreachable();
  });
}

void GameServer::WarnMasterUnreachable() {
  // One warning per outage: the flag holds until OnMasterConnected clears it, however many retries
  // fail.
  if (_masterUnreachable) return;
  _masterUnreachable = true;
  Log(LogLevel::Warning, "Cannot reach the master server at " + settings.masterServerIp + " port " +
                             std::to_string(settings.masterServerPort) +
                             "; the room is not listed until it can; trying again");
}

void GameServer::OnMasterConnected() {
  // Runs on the first connection and again after each reconnection, and sends the whole
  // registration from the settings each time.
  if (auto link = gameToMaster->Connection()) link->SetKeepAliveSeconds(NetworkSettings::kServerLinkKeepAliveSeconds);
  // The next outage starts again from the shortest wait.
  _masterRetry = settings.masterRetrySeconds;
  if (_masterUnreachable) Log(LogLevel::Verbose, "Reached the master server again");
  _masterUnreachable = false;
  RegisterGameServerMessage registration;
  registration.ip = settings.gameServerIp;
  registration.port = settings.gameServerPort;
  registration.name = settings.gameName;
  registration.maxPlayers = settings.maxPlayers;
  registration.password = settings.password;
  registration.hideWhenFull = settings.hideWhenFull;
  registration.registrationId = settings.gameServerRegistrationId;
  registration.properties = settings.properties;
  gameToMaster->Send(GameRoomsNetworkProtocol::RegisterGameServer, registration);
  // The registration carries no roster or held seats, so the next Update sends the full status
  // after it.
  _statusDirty = true;
  // The creator's ready message goes out once per process; a reconnection must not announce the
  // room as new.
  if (!_readySent) {
    _readySent = true;
    NotifyGameServerIsReady();
  } else {
    // Registered again at a master that knows nothing of this room: its count first.
    gameServerStateUpdates.push_back({static_cast<std::int32_t>(players.size())});
  }
}

void GameServer::OnMasterLost() {
  if (_closing) return;
  // Again later, with backoff; the connection's handlers stay.
  const double delay = _masterRetry;
  WarnMasterUnreachable();
  // Doubled after this wait was picked and capped: starting at 2 seconds with a maximum of 15, the
  // waits are 2, 4, 8, 15 and then 15 each time.
  _masterRetry = std::min(_masterRetry * 2, settings.masterRetryMaxSeconds);
  GetMainLoop().GetDelayedCalls().Schedule(this, kMasterRetry, delay, [this] {
    if (!_closing && gameToMaster) gameToMaster->Connect(settings.masterServerIp, settings.masterServerPort);
  });
}

void GameServer::NotifyGameServerIsReady() {
  gameToMaster->Send(GameRoomsNetworkProtocol::NotifyGameServerReady,
                     NotifyGameServerReadyMessage{playerConnectionId, settings.gameServerIp, settings.gameServerPort});
}

void GameServer::AddPlayer(const ConnectionPtr& connection, const std::string& username, const std::string& gameName) {
  // A connection already in the room skips the limits, so a repeated join is not refused as one
  // player too many.
  if (!FindPlayer(connection)) {
    if (!PlayerNameFits(username) || !EntryFits(gameName)) return RefusePlayer(connection, PlayerRefusal::NameTooLong);
    // A limit of 0 or less means no limit. With a limit of 4, the fifth player finds 4 >= 4 and is
    // refused.
    if (settings.maxPlayers > 0 && static_cast<int>(players.size()) >= settings.maxPlayers)
      return RefusePlayer(connection, PlayerRefusal::GameFull);
    // Stored under the connection's id, where Roster looks it up and RemovePlayer erases it.
    _entries[connection->ConnectionId()] = RosterEntry(username, gameName);
    Log(LogLevel::Verbose, "Player " + username + " joined the room (connection " +
                               std::to_string(connection->ConnectionId()) + ", " + std::to_string(players.size() + 1) +
                               " of " + std::to_string(settings.maxPlayers) + " players)");
  }
  RoleServer::AddPlayer(connection, username, gameName);
  gameServerStateUpdates.push_back({static_cast<std::int32_t>(players.size())});
  _statusDirty = true;
}

void GameServer::RefusePlayer(const ConnectionPtr& connection, PlayerRefusal reason) {
  Log(LogLevel::Verbose, "Refused a player (connection " + std::to_string(connection->ConnectionId()) +
                             "): " + std::string(PlayerRefusalText(reason)));
  // Sent before the disconnect, so the reason goes ahead of the closing.
  connection->Send(GameServerNetworkProtocol::NotifyPlayerRefused, NotifyPlayerRefusedMessage{reason});
  connection->Disconnect();
}

void GameServer::SetAcceptsPlayers(bool accepts) {
  // An unchanged value returns early and costs the master no status message.
  if (_acceptsPlayers == accepts) return;
  _acceptsPlayers = accepts;
  _statusDirty = true;
}

void GameServer::SetHeldSeats(std::vector<std::string> usernames) {
  // Cut before the comparison: the stored list was cut too, so handing in the same overlong list
  // again counts as no change.
  if (usernames.size() > UpdateGameServerStatusMessage::kMaxHeld)
    usernames.resize(UpdateGameServerStatusMessage::kMaxHeld);
  if (_heldFor == usernames) return;
  _heldFor = std::move(usernames);
  _statusDirty = true;
}

std::string GameServer::Roster() const {
  std::string roster;
  for (const Player& player : players) {
    // Without a connection there is no id to look up, so such a player is missing from the roster
    // text while the player count still includes it.
    if (!player.connection) continue;
    auto it = _entries.find(player.connection->ConnectionId());
    // Each entry ends with its own comma, so plain joining works: "bob,3," and "eve,0," give
    // "bob,3,eve,0,".
    if (it != _entries.end()) roster += it->second;
  }
  return roster;
}

void GameServer::RemovePlayer(const ConnectionPtr& connection) {
  // Compared after the removal, so a connection that was no player here does not set off the
  // closing of an empty room.
  const std::size_t before = players.size();
  // Logged before the removal, while the name can still be found.
  if (const Player* player = FindPlayer(connection)) {
    Log(LogLevel::Verbose,
        "Player " + player->name + " left the room (connection " + std::to_string(connection->ConnectionId()) + ")");
  }
  RoleServer::RemovePlayer(connection);
  _entries.erase(connection->ConnectionId());
  gameServerStateUpdates.push_back({static_cast<std::int32_t>(players.size())});
  _statusDirty = true;
  if (players.size() != before && settings.closeWhenEmpty) CloseWhenEmpty();
}

void GameServer::CloseWhenEmptyService() {
  // The same setting is the first delay and the interval, so a new room has that long to get its
  // first player.
  GetMainLoop().GetDelayedCalls().Schedule(
      this, kCloseCheck, settings.emptyCheckSeconds, [this] { CloseWhenEmpty(); }, settings.emptyCheckSeconds);
}

void GameServer::CloseWhenEmpty() {
  // Reached from the repeating check and from RemovePlayer, so the steps below must bear being run
  // more than once.
  if (!players.empty()) return;
  // Started ahead, it waits for its room as long as its zone keeps it.
  if (!_registeredAtZone && _zoneLink && _zoneLink->IsConnected()) return;
  // Set before any link is closed: OnMasterLost and the zone link's handler read it and would
  // otherwise plan a reconnection or end the process early.
  _closing = true;
  GetMainLoop().GetDelayedCalls().Cancel(this, kMasterRetry);
  // A room that was never handed over has no zone to tell.
  if (!settings.isStandalone && !zoneServerIp.empty()) {
    // A fresh connection to the address given with the room, since the room may not have come over
    // _zoneLink. The request names the room by this server's port, and the zone's answer closes
    // the link.
    gameToZone = NetworkSettings::CreateNetworkClient(8, Loop());
    gameToZone->RegisterHandler(NetworkMessageType::Connected, [this](NetworkMessage&) {
      gameToZone->Send(GameRoomsNetworkProtocol::RequestDestroyGameRoom,
                       RequestDestroyGameRoomMessage{settings.gameServerPort});
    });
    gameToZone->RegisterHandler(GameRoomsNetworkProtocol::ResponseDestroyGameRoom,
                                [this](NetworkMessage&) { gameToZone->Disconnect(); });
    gameToZone->Connect(zoneServerIp, zoneServerPort);
  }
  // A second call (the last player left just before a check) finds the master already told.
  if (gameToMaster && gameToMaster->IsConnected()) {
    // The link is closed on the master's answer and not right after sending, so the request has
    // arrived by then.
    gameToMaster->RegisterHandler(GameRoomsNetworkProtocol::UnregisterGameServerResponse,
                                  [this](NetworkMessage&) { gameToMaster->Disconnect(); });
    gameToMaster->Send(GameRoomsNetworkProtocol::UnregisterGameServer);
  }
  // Counted from the first call.
  if (!GetMainLoop().GetDelayedCalls().IsScheduled(this, kShutdown)) {
    // Gives the goodbyes to the zone and the master time to finish, yet does not depend on their
    // answers, so the process ends even when both are silent. Later calls do not push the end
    // further away.
    GetMainLoop().GetDelayedCalls().Schedule(this, kShutdown, settings.shutdownDelaySeconds, [this] { Shutdown(); });
  }
}

// Asks the main loop to end with exit code 0 rather than leaving the process from inside a
// handler.
void GameServer::Shutdown() { GetMainLoop().Quit(0); }

} // namespace Corvane
