/*
 * Runs the master's side of rooms: it holds the registered zone servers and game servers and
 * answers players who ping, list, join, create or ask to play now. A creation runs from
 * CreateGameRoom through TryNextZone, over a shared link to a zone, and succeeds only when the
 * started game server registers and then sends its ready notice. AnswerCreator ends each stored
 * creation, whether by that notice, the time limit or a lack of zones. Seats promised to players
 * on their way are held as timed reservations, which SetNumPlayers uses up as the game server
 * reports arrivals.
 */
#include "net/rooms/GameRoomsMasterServerAddon.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "net/core/BaseServer.h"
#include "net/core/NetworkProtocols.h"
#include "net/core/PlayerAdmission.h"
#include "net/rooms/RegisterZoneServerMessage.h"
#include "net/transport/NetworkMessageType.h"
#include "net/transport/NetworkSettings.h"
#include "net/wire/MessageFrame.h"

namespace Corvane {

using P = GameRoomsNetworkProtocol;

// One creation request on its way through the zones.
struct GameRoomsMasterServerAddon::Creation {
  // Key in _creations, suffix of the timer's name, and the link from an AwaitingPlayer entry back
  // to its creation.
  std::uint64_t id = 0;
  ConnectionPtr player;
  // Kept for the whole creation: it is sent again to each zone tried, and PendingQuickMatch
  // compares its size and properties with later requests.
  RequestCreateGameRoomMessage request;
  // Zones still to try, in the order to try them.
  std::vector<RegisteredZoneServer> zones;
  // Main loop clock time, used to measure how long a successful creation took.
  double startedAt = 0;
  // Set when the first zone is reached, so a creation that goes through several zones still has a
  // single entry in awaitingPlayerConnections.
  bool awaiting = false;
  // Once true no further answer goes out; zone callbacks that arrive late check it and stop.
  bool answered = false;
  // Play now: the room is open to further play-now requests while it starts.
  bool quickMatch = false;
  // The creator is not in this list, so the seats spoken for are 1 + companions.size().
  std::vector<ConnectionPtr> companions;
};

// The one connection to a zone that carries every creation request for it. The zone
// answers each once its game server has taken the room, so not in order: an answer is
// matched by the player it is for.
struct GameRoomsMasterServerAddon::ZoneLink {
  // The address and port together identify the link: ConnectToZoneServer reuses a link only when
  // both are equal.
  std::string ip;
  int port = 0;
  // Goes from false to true once. A lost connection does not reset it; the whole link is dropped
  // instead.
  bool connected = false;
  // Callers who asked for the link before it was up. They are resolved together on connecting, or
  // rejected by DropZoneLink.
  std::vector<CompletionPtr<NetworkClient*>> waiting;
  // Player connection id with the completion to settle. If one player has two requests here, the
  // first answer settles the older one.
  std::vector<std::pair<int, CompletionPtr<ResponseSpawnGameServerMessage>>> spawns;
};

namespace {

// The creation id is appended, as in "ready-timeout-7", so that AnswerCreator can cancel one
// creation's timer and leave the others running.
const std::string kReadyTimer = "ready-timeout-";

bool HasEqual(const std::vector<Property>& properties, const Property& property) {
  return std::find(properties.begin(), properties.end(), property) != properties.end();
}

// The same answer serves every failed creation: a name too long, no zone to use, all zones tried,
// or the time limit passed.
ResponseCreateGameRoomMessage CreateFailed() {
  ResponseCreateGameRoomMessage answer;
  answer.success = false;
  answer.error = CreateGameRoomError::ZoneServerUnavailable;
  return answer;
}

} // namespace

// An empty allowedZoneAddresses does not become an empty filter: it falls back to the one
// LoopbackAnd builds from the master's own ip. The reservation time is not copied from the master
// settings and keeps its default.
GameRoomsMasterServerAddon::Settings GameRoomsMasterServerAddon::Settings::From(const MasterServerSettings& master) {
  Settings settings;
  settings.gameServerRegistrationId = master.gameServerRegistrationId;
  settings.readyTimeoutSeconds = master.gameServerReadyTimeoutSeconds;
  settings.zoneAddresses = master.allowedZoneAddresses.empty() ? PeerAddressFilter::LoopbackAnd(master.ip)
                                                               : PeerAddressFilter(master.allowedZoneAddresses);
  return settings;
}

GameRoomsMasterServerAddon::GameRoomsMasterServerAddon(engine::MainLoop& mainLoop, Settings settings)
    : _mainLoop(mainLoop), _settings(std::move(settings)) {}

// The scheduled calls capture this, so they must not outlive the addon.
GameRoomsMasterServerAddon::~GameRoomsMasterServerAddon() { _mainLoop.GetDelayedCalls().CancelAll(this); }

// Text is dropped while no base server is set, so callers need no check of their own.
void GameRoomsMasterServerAddon::Log(LogLevel level, const std::string& text) {
  if (baseServer) baseServer->Log(level, text);
}

// AddMetrics uses baseServer without a check, so it must be set by the time that call is made.
void GameRoomsMasterServerAddon::OnCreate(BaseServer& server) {
  ServerAddon::OnCreate(server);
  AddMetrics();
  // The check returns the reason for not being ready, or nullopt when ready. Draining zones do not
  // count, so a master whose zones are all draining reports that it is not ready.
  server.Health().AddReadinessCheck([this]() -> std::optional<std::string> {
    const bool any = std::any_of(registeredZoneServers.begin(), registeredZoneServers.end(),
                                 [](const RegisteredZoneServer& z) { return !z.draining; });
    if (!any) return "no zone server is registered";
    return std::nullopt;
  });
}

// The gauges count the live lists each time they are read, so code that changes rooms or zones has
// no metric to update.
void GameRoomsMasterServerAddon::AddMetrics() {
  MetricsRegistry& metrics = baseServer->Metrics();
  // State 0 is open, 1 is private and 2 is full. Full is tested first, so a private room with 4 of
  // 4 players counts only as full and each room falls in exactly one state.
  const auto rooms = [this](int state) {
    return [this, state] {
      return static_cast<double>(std::count_if(
          registeredGameServers.begin(), registeredGameServers.end(), [state](const RegisteredGameServer& s) {
            // Only players reported present count here; reserved seats do not make a room full in
            // the metrics.
            const bool full = s.numPlayers >= s.maxPlayers;
            return state == 0 ? (!full && !s.IsPrivate()) : state == 1 ? (!full && s.IsPrivate()) : full;
          }));
    };
  };
  metrics.AddGaugeReading("trix_rooms", "Rooms registered at the master, by state.", rooms(0), {{"state", "open"}});
  metrics.AddGaugeReading("trix_rooms", "Rooms registered at the master, by state.", rooms(1), {{"state", "private"}});
  metrics.AddGaugeReading("trix_rooms", "Rooms registered at the master, by state.", rooms(2), {{"state", "full"}});
  for (const bool draining : {false, true}) {
    metrics.AddGaugeReading("trix_zones", "Zone servers registered at the master.",
                            [this, draining] {
                              return static_cast<double>(std::count_if(
                                  registeredZoneServers.begin(), registeredZoneServers.end(),
                                  [draining](const RegisteredZoneServer& z) { return z.draining == draining; }));
                            },
                            {{"state", draining ? "draining" : "taking_rooms"}});
  }
  // The pointer is kept for AnswerCreator, which skips the measurement while it is null.
  _creationSeconds = &metrics.AddHistogram(
      "trix_room_creation_seconds", "Time from a room request to its game server being ready.", LatencyBuckets());
  // Name and labels must stay equal to those AnswerCreator uses when it counts an outcome, or the
  // counts would go to another series.
  for (const char* outcome : {"created", "failed"}) {
    metrics.AddCounter("trix_room_creations_total", "Room creations asked of the zones, by outcome.",
                       {{"outcome", outcome}});
  }
}

// Players, zone servers and game servers all talk to the same master, so the message type alone
// picks the handler; the handlers for servers check for themselves who is sending.
void GameRoomsMasterServerAddon::RegisterNetworkHandlers() {
  AddHandler(ZoneServerNetworkProtocol::NotifyZoneServerDraining,
             [this](NetworkMessage& m) { OnZoneServerDraining(m); });
  AddHandler(P::RequestPing, [this](NetworkMessage& m) { OnPingRequested(m); });
  AddHandler(P::RequestFindGameRooms, [this](NetworkMessage& m) { OnFindGameRoomsRequested(m); });
  AddHandler(P::RequestCreateGameRoom, [this](NetworkMessage& m) { OnCreateGameRoomRequested(m); });
  AddHandler(P::RequestJoinGameRoom, [this](NetworkMessage& m) { OnJoinGameRoomRequested(m); });
  AddHandler(P::RequestPlayNow, [this](NetworkMessage& m) { OnPlayNowRequested(m); });
  AddHandler(P::RegisterZoneServer, [this](NetworkMessage& m) { OnZoneServerRegistered(m); });
  AddHandler(P::RegisterGameServer, [this](NetworkMessage& m) { OnGameServerRegistered(m); });
  AddHandler(P::UnregisterGameServer, [this](NetworkMessage& m) { OnGameServerUnregistered(m); });
  AddHandler(P::UpdateGameServerState, [this](NetworkMessage& m) { OnGameServerStateUpdated(m); });
  AddHandler(P::NotifyGameServerReady, [this](NetworkMessage& m) { OnNotifiedGameServerReady(m); });
  AddHandler(P::UpdateGameServerStatus, [this](NetworkMessage& m) { OnGameServerStatusUpdated(m); });
}

// The connection may belong to a zone, a game server or a player. Each call does nothing when it
// finds no entry, so both can run for any of them. Running creations are not ended here.
void GameRoomsMasterServerAddon::OnDisconnectedFromBaseServer(const ConnectionPtr& connection) {
  UnregisterZoneServer(connection);
  UnregisterGameServer(connection);
}

// Counts the players known to the base server, whether or not they are in a room.
void GameRoomsMasterServerAddon::OnPingRequested(NetworkMessage& message) {
  message.connection->Send(P::ResponsePing, ResponsePingMessage{static_cast<std::int32_t>(baseServer->players.size())});
}

// Walks the rooms in the order they registered and keeps those that pass the filters and still
// fit. A request that cannot be read gets no answer, while a search without matches gets an empty
// list.
void GameRoomsMasterServerAddon::OnFindGameRoomsRequested(NetworkMessage& message) {
  RequestFindGameRoomsMessage request;
  if (!message.Read(request)) return;
  ResponseFindGameRoomsMessage answer;
  const std::string requester = UsernameOf(message.connection);
  // As many rooms as fit one frame (a longer list would never arrive at all); a room too
  // long for what is left is skipped, so one long name cannot hide the rooms after it.
  std::size_t bytes = 2;
  // The payload space of one frame. With 1000 bytes of space and 990 used, a room of 12 bytes is
  // skipped, but a later one of 8 still goes in and brings the total to 998.
  const std::size_t room = MaxFrameBytes - FrameHeaderBytes;
  for (const RegisteredGameServer& server : registeredGameServers) {
    if (ServerIsHiddenFromMatchmaking(server) || !ServerIncludesProperties(server, request.includeProperties) ||
        !ServerExcludesProperties(server, request.excludeProperties)) {
      continue;
    }
    // A copy for this requester: the seat count and the rejoin property changed below must not
    // reach the registered entry.
    SpawnedGameNetwork game{server.id,         server.ip,         server.port,        server.name,
                            server.numPlayers, server.maxPlayers, server.IsPrivate(), server.properties};
    // A begun match has every seat taken, by its players or by the computer for one away;
    // the one whose seat is held sees the room as theirs to come back to.
    if (!server.acceptsPlayers) game.numPlayers = std::max(game.numPlayers, game.maxPlayers);
    // Added after the filters have run on the server's own properties, so a search cannot include
    // or exclude rooms by this mark.
    if (!server.acceptsPlayers && server.HoldsSeatFor(requester)) game.properties.push_back(kRejoinProperty);
    // The record is written once just to learn its size; one that cannot be written is left out of
    // the list.
    NetworkWriter size;
    size.Record(game);
    if (!size.Ok() || bytes + size.Size() > room) continue;
    bytes += size.Size();
    answer.games.push_back(std::move(game));
  }
  message.connection->Send(P::ResponseFindGameRooms, answer);
}

// A full room stays in the list unless it asked to be hidden. Reservations are not counted, so a
// room with 3 of 4 players and one seat promised is still shown.
bool GameRoomsMasterServerAddon::ServerIsHiddenFromMatchmaking(const RegisteredGameServer& server) const {
  return server.hideWhenFull && server.numPlayers >= server.maxPlayers;
}

// Every requested property must be present with an equal value. An empty request matches every
// server.
bool GameRoomsMasterServerAddon::ServerIncludesProperties(const RegisteredGameServer& server,
                                                          const std::vector<Property>& properties) const {
  return std::all_of(properties.begin(), properties.end(),
                     [&](const Property& p) { return HasEqual(server.properties, p); });
}

// One equal property is enough to rule a server out. An empty list rules out none.
bool GameRoomsMasterServerAddon::ServerExcludesProperties(const RegisteredGameServer& server,
                                                          const std::vector<Property>& properties) const {
  return std::none_of(properties.begin(), properties.end(),
                      [&](const Property& p) { return HasEqual(server.properties, p); });
}

// Whatever playerConnectionId the client sent is overwritten in TryNextZone before the request
// goes to a zone.
void GameRoomsMasterServerAddon::OnCreateGameRoomRequested(NetworkMessage& message) {
  RequestCreateGameRoomMessage request;
  if (!message.Read(request)) return;
  CreateGameRoom(message.connection, std::move(request));
}

// Collects refusals instead of returning at the first, then sends one answer. On success the
// player gets the address of the game server and connects there directly.
void GameRoomsMasterServerAddon::OnJoinGameRoomRequested(NetworkMessage& message) {
  RequestJoinGameRoomMessage request;
  if (!message.Read(request)) return;
  ResponseJoinGameRoomMessage answer;
  auto it = std::find_if(registeredGameServers.begin(), registeredGameServers.end(),
                         [&](const RegisteredGameServer& s) { return s.id == request.id; });
  if (it == registeredGameServers.end()) {
    // Ids are given in order and never reused: one below the next id was a room that closed.
    const bool closed = request.id >= 0 && request.id < gameServerId;
    // If the next id is 5, a missing room 3 is reported as expired, while 5 or -1 was never given
    // out and is reported as not found.
    answer.error = closed ? JoinGameRoomError::GameExpired : JoinGameRoomError::GameNotFound;
    message.connection->Send(P::ResponseJoinGameRoom, answer);
    return;
  }
  // In this order; the last refusal named wins.
  bool refused = false;
  // This applies to a returning player too: a held seat does not replace the password of a private
  // room.
  if (it->IsPrivate() && request.password != it->password) {
    answer.error = JoinGameRoomError::InvalidPassword;
    refused = true;
  }
  // Full counts the players there and those on their way; a begun match takes nobody but
  // the players whose seats it holds.
  DropExpiredReservations(*it);
  // True only for a begun match that holds a seat under the player's name. Such a player passes
  // the check below even when no seat is free.
  const bool comingBack = !it->acceptsPlayers && it->HoldsSeatFor(UsernameOf(message.connection));
  if (!comingBack && (it->FreeSeats() <= 0 || !it->acceptsPlayers)) {
    answer.error = JoinGameRoomError::GameFull;
    refused = true;
  }
  if (!refused) {
    ++it->numPlayersJoining;
    // The roster is the game server's to report once the player is there: a player who
    // never arrives leaves no name behind. A held seat needs no promise.
    if (!comingBack) Reserve(*it, 1);
    answer.success = true;
    answer.error = JoinGameRoomError::GameFull; // intended: a success carries GameFull, which is 0
    answer.ip = it->ip;
    answer.port = it->port;
  }
  message.connection->Send(P::ResponseJoinGameRoom, answer);
}

// Has three outcomes: a seat in a running room, a place among the companions of a quick-match room
// still starting, or a new creation. The first is answered at once, the others when AnswerCreator
// runs or CreateGameRoom refuses.
void GameRoomsMasterServerAddon::OnPlayNowRequested(NetworkMessage& message) {
  RequestPlayNowMessage request;
  if (!message.Read(request)) return;
  // Done before the search, so that seats promised to players who never arrived count as free
  // again.
  for (auto& server : registeredGameServers) DropExpiredReservations(server);
  auto candidate = std::find_if(
      registeredGameServers.begin(), registeredGameServers.end(),
      [](const RegisteredGameServer& s) { return !s.IsPrivate() && s.acceptsPlayers && s.FreeSeats() > 0; });
  if (candidate != registeredGameServers.end() && ServerIncludesProperties(*candidate, request.properties)) {
    ++candidate->numPlayersJoining;
    // Holds the seat until the player arrives or the reservation runs out, so the next request
    // does not get the same one.
    Reserve(*candidate, 1);
    ResponseJoinGameRoomMessage answer;
    answer.success = true;
    answer.ip = candidate->ip;
    answer.port = candidate->port;
    answer.name = request.name;
    message.connection->Send(P::ResponseJoinGameRoom, answer);
    return;
  }
  // A quick-match room still starting keeps its seats for the next requests.
  if (Creation* pending = PendingQuickMatch(request)) {
    // No answer is sent yet; AnswerCreator sends this player a join or a failure together with the
    // creator's answer.
    pending->companions.push_back(message.connection);
    return;
  }
  RequestCreateGameRoomMessage create;
  create.playerConnectionId = message.connection->ConnectionId();
  create.maxPlayers = request.maxPlayers;
  // The requester's roster entry, so lists show who is in the room.
  create.name = request.name;
  create.properties = std::move(request.properties);
  // CreateGameRoom gives the new creation this number, so it has to be read before the call. If
  // _nextCreation is 7, the creation is looked up as 7 afterwards.
  const std::uint64_t id = _nextCreation;
  CreateGameRoom(message.connection, std::move(create));
  auto it = _creations.find(id);
  // The creation is absent if it was refused or has already been answered; then there is nothing
  // to mark.
  if (it != _creations.end()) it->second->quickMatch = true;
}

// The pointer belongs to _creations and is valid only until that creation is answered, so use it
// at once and do not store it.
GameRoomsMasterServerAddon::Creation* GameRoomsMasterServerAddon::PendingQuickMatch(
    const RequestPlayNowMessage& request) {
  for (auto& [id, creation] : _creations) {
    const RequestCreateGameRoomMessage& room = creation->request;
    if (!creation->quickMatch || creation->answered || room.maxPlayers != request.maxPlayers) continue;
    // The creator takes one seat. In a room for 4, three companions give 1 + 3 = 4, so the next
    // request must look elsewhere.
    if (1 + static_cast<int>(creation->companions.size()) >= room.maxPlayers) continue;
    // The starting room may have more properties than were asked for, but not fewer.
    const bool hasAll = std::all_of(request.properties.begin(), request.properties.end(),
                                    [&](const Property& p) { return HasEqual(room.properties, p); });
    if (hasAll) return creation.get();
  }
  return nullptr;
}

// Adds one expiry time per seat at the end of the list. As each gets the same lifetime, the oldest
// promise stays at the front, where SetNumPlayers takes it from.
void GameRoomsMasterServerAddon::Reserve(RegisteredGameServer& server, int seats) {
  const double until = _mainLoop.GetClock().Now() + _settings.reservationSeconds;
  for (int i = 0; i < seats; ++i) server.reservations.push_back(until);
}

// A reservation ends at the very moment it names, not after it. Call this before relying on
// FreeSeats.
void GameRoomsMasterServerAddon::DropExpiredReservations(RegisteredGameServer& server) {
  const double now = _mainLoop.GetClock().Now();
  std::erase_if(server.reservations, [now](double until) { return until <= now; });
}

// Picks at random among the zones that are not draining and returns null when there is none. The
// pointer leads into registeredZoneServers and is valid only until that list changes.
const RegisteredZoneServer* GameRoomsMasterServerAddon::SelectZoneServer() const {
  std::vector<const RegisteredZoneServer*> taking;
  for (const auto& zone : registeredZoneServers) {
    if (!zone.draining) taking.push_back(&zone);
  }
  if (taking.empty()) return nullptr;
  // This relies on the upper bound being exclusive: with 3 zones the index must be 0, 1 or 2.
  return taking[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(taking.size())))];
}

// Refuses at once when the name is too long or no zone can be used, leaving nothing behind.
// Otherwise it stores a creation, starts its time limit and tries the first zone; the player's
// answer then comes from AnswerCreator.
void GameRoomsMasterServerAddon::CreateGameRoom(const ConnectionPtr& playerConnection,
                                                RequestCreateGameRoomMessage request) {
  // A room's first name is its creator's roster entry; a longer one would crowd the room
  // list and the records built from it.
  if (request.name.size() > kMaxRosterEntryBytes) {
    Log(LogLevel::Warning, "Refused a room creation from connection " +
                               std::to_string(playerConnection->ConnectionId()) + ": its name of " +
                               std::to_string(request.name.size()) + " bytes is longer than one roster entry (" +
                               std::to_string(kMaxRosterEntryBytes) + " bytes)");
    playerConnection->Send(P::ResponseCreateGameRoom, CreateFailed());
    return;
  }
  // A draining master takes no new rooms.
  const RegisteredZoneServer* first = baseServer->Health().IsDraining() ? nullptr : SelectZoneServer();
  if (first == nullptr) {
    playerConnection->Send(P::ResponseCreateGameRoom, CreateFailed());
    return;
  }
  auto creation = std::make_shared<Creation>();
  creation->id = _nextCreation++;
  creation->player = playerConnection;
  // The request is empty from here on, so checks on it belong above this line.
  creation->request = std::move(request);
  creation->startedAt = _mainLoop.GetClock().Now();
  // The chosen zone first, then every other one in random order.
  creation->zones.push_back(*first);
  // Copies, not pointers: zones may register or leave while the creation is still working through
  // its list.
  std::vector<RegisteredZoneServer> others;
  for (const auto& zone : registeredZoneServers) {
    if (&zone != first && !zone.draining) others.push_back(zone);
  }
  // A Fisher-Yates shuffle. With 3 zones, slot 2 is swapped with one of 0 to 2, then slot 1 with
  // one of 0 to 1; slot 0 needs no step.
  for (std::size_t i = others.size(); i > 1; --i) {
    std::swap(others[i - 1], others[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(i)))]);
  }
  creation->zones.insert(creation->zones.end(), others.begin(), others.end());
  // This entry keeps the creation alive once the function returns, because the zone callbacks hold
  // only weak pointers.
  _creations[creation->id] = creation;

  const std::uint64_t id = creation->id;
  // One limit covers the whole creation and does not restart per zone: with 30 seconds set, a
  // first zone that uses 20 leaves 10 for all the rest.
  _mainLoop.GetDelayedCalls().Schedule(this, kReadyTimer + std::to_string(id), _settings.readyTimeoutSeconds,
                                       [this, id] {
                                         auto it = _creations.find(id);
                                         if (it == _creations.end()) return;
                                         Log(LogLevel::Error,
                                             "Error creating game room: no game server was ready "
                                             "within the time limit");
                                         AnswerCreator(*it->second, CreateFailed());
                                       });
  // Comes after storing and scheduling, because it may answer straight away, and AnswerCreator
  // must then find both the entry and the timer to remove.
  TryNextZone(creation);
}

// Takes one zone off the list and asks it for a room; each failure calls this again. The list gets
// shorter every time, so the chain ends with a failure answer once it is empty.
void GameRoomsMasterServerAddon::TryNextZone(const std::shared_ptr<Creation>& creation) {
  if (creation->answered) return;
  if (creation->zones.empty()) {
    AnswerCreator(*creation, CreateFailed());
    return;
  }
  // Copied because the next line erases the element.
  const RegisteredZoneServer zone = creation->zones.front();
  creation->zones.erase(creation->zones.begin());
  // A pending zone answer must not prolong a creation. When the lock fails, the creation has
  // already been answered and removed.
  std::weak_ptr<Creation> weak = creation;
  ConnectToZoneServer(zone.ip, zone.port)
      ->Then(
          [this, weak](NetworkClient* zoneClient) {
            auto live = weak.lock();
            if (!live || live->answered) return;
            // The entry is made before the request goes out, so that the game server's ready
            // notice finds the player.
            if (!live->awaiting) {
              live->awaiting = true;
              awaitingPlayerConnections.push_back({live->player, live->id});
            }
            // The zone's answer and the game server's ready notice are both matched by this id, so
            // it must be the master's own number for the player.
            live->request.playerConnectionId = live->player->ConnectionId();
            RequestCreateGameRoom(*zoneClient, live->request)
                ->Then(
                    [this, weak](ResponseSpawnGameServerMessage response) {
                      auto waiting = weak.lock();
                      // Started: the answer waits for the game server's ready notification.
                      if (!waiting || response.success) return;
                      TryNextZone(waiting);
                    },
                    [this, weak](const std::string& failure) {
                      Log(LogLevel::Error, "Error creating game room: " + failure);
                      if (auto waiting = weak.lock()) TryNextZone(waiting);
                    });
          },
          [this, weak](const std::string& failure) {
            Log(LogLevel::Error, "Error creating game room: " + failure);
            if (auto live = weak.lock()) TryNextZone(live);
          });
}

// The single way out of a stored creation. The first answer wins and later calls do nothing. It
// removes the waiting entry, the timer and the creation, so a caller that holds no shared pointer
// must not touch the creation afterwards.
void GameRoomsMasterServerAddon::AnswerCreator(Creation& creation, const ResponseCreateGameRoomMessage& answer) {
  if (creation.answered) return;
  creation.answered = true;
  if (baseServer) {
    baseServer->Metrics()
        .AddCounter("trix_room_creations_total", "Room creations asked of the zones, by outcome.",
                    {{"outcome", answer.success ? "created" : "failed"}})
        .Inc();
  }
  // Failures are left out, so the histogram shows only how long working creations take.
  if (answer.success && _creationSeconds) _creationSeconds->Observe(_mainLoop.GetClock().Now() - creation.startedAt);
  const std::uint64_t id = creation.id;
  // With the entry gone, a ready notice that comes after the time limit finds no player and is
  // ignored.
  std::erase_if(awaitingPlayerConnections, [id](const AwaitingPlayer& a) { return a.creation == id; });
  _mainLoop.GetDelayedCalls().Cancel(this, kReadyTimer + std::to_string(id));
  creation.player->Send(P::ResponseCreateGameRoom, answer);
  // Those who waited for this quick-match room: a join to it, or the same failure.
  for (const ConnectionPtr& companion : creation.companions) {
    // A companion may have left while the room was starting.
    if (!companion->IsConnected()) continue;
    if (answer.success) {
      ResponseJoinGameRoomMessage join;
      join.success = true;
      join.ip = answer.ip;
      join.port = answer.port;
      companion->Send(P::ResponseJoinGameRoom, join);
    } else {
      companion->Send(P::ResponseCreateGameRoom, answer);
    }
  }
  // Last: this may end the creation itself.
  _creations.erase(id);
}

// Gives the one link per zone address: resolved at once if it is up, queued if it is still
// connecting, and newly opened if there is none. The client stays owned by _zoneClients; callers
// only borrow it.
CompletionPtr<NetworkClient*> GameRoomsMasterServerAddon::ConnectToZoneServer(const std::string& ip, int port) {
  auto completion = Completion<NetworkClient*>::Create();
  for (auto& [client, link] : _zoneLinks) {
    if (link->ip != ip || link->port != port) continue;
    if (link->connected) {
      completion->Resolve(client);
    } else {
      link->waiting.push_back(completion);
    }
    return completion;
  }
  _zoneClients.push_back(NetworkSettings::CreateNetworkClient(8, baseServer->Loop()));
  NetworkClient* client = _zoneClients.back().get();
  // The map owns the link, while the handlers below keep the plain pointer. Moving the unique_ptr
  // into the map does not move the link itself.
  auto owned = std::make_unique<ZoneLink>();
  ZoneLink* link = owned.get();
  link->ip = ip;
  link->port = port;
  link->waiting.push_back(completion);
  _zoneLinks[client] = std::move(owned);
  const std::string where = ip + ":" + std::to_string(port);
  client->RegisterHandler(NetworkMessageType::Connected, [link, client](NetworkMessage&) {
    link->connected = true;
    // The list is moved out first because a resolved waiter can run code that comes back to this
    // link. New callers already see connected as true and do not queue.
    auto waiting = std::move(link->waiting);
    link->waiting.clear();
    for (auto& waiter : waiting) waiter->Resolve(client);
  });
  client->RegisterHandler(ZoneServerNetworkProtocol::ResponseSpawnGameServer, [link](NetworkMessage& message) {
    ResponseSpawnGameServerMessage response;
    if (!message.Read(response)) return;
    auto it = std::find_if(link->spawns.begin(), link->spawns.end(),
                           [&](const auto& spawn) { return spawn.first == response.playerConnectionId; });
    // An answer that no request is waiting for is dropped.
    if (it == link->spawns.end()) return;
    auto spawn = it->second;
    // Removed before resolving, since the callback may try another zone and change the list of
    // spawns.
    link->spawns.erase(it);
    spawn->Resolve(std::move(response));
  });
  // Covers a failed attempt as well as a later loss. This text goes to callers still waiting to
  // connect; DropZoneLink gives its own to requests already sent.
  client->RegisterHandler(NetworkMessageType::Disconnected, [this, client, where](NetworkMessage&) {
    DropZoneLink(client, "the zone server at " + where + " could not be reached");
  });
  // Comes last, so that the handlers, the link and the first waiter are in place whenever the
  // result arrives.
  client->Connect(ip, port);
  return completion;
}

// Sends the request and returns a completion for the zone's answer. If the link is gone or the
// send fails, it comes back already rejected, and the caller goes on to the next zone.
CompletionPtr<ResponseSpawnGameServerMessage> GameRoomsMasterServerAddon::RequestCreateGameRoom(
    NetworkClient& zoneClient, const RequestCreateGameRoomMessage& request) {
  auto completion = Completion<ResponseSpawnGameServerMessage>::Create();
  auto it = _zoneLinks.find(&zoneClient);
  if (it == _zoneLinks.end() || !zoneClient.Send(P::RequestCreateGameRoom, request)) {
    completion->Reject("the request could not be sent to the zone server");
    return completion;
  }
  // Recorded only after a successful send, so a failed one leaves no entry that could take a later
  // answer for the same player.
  it->second->spawns.emplace_back(request.playerConnectionId, completion);
  return completion;
}

// Takes the link out of the map before rejecting anyone. A rejected creation goes to its next zone
// at once, and that may be the same address: it must open a new link, not find this one. A second
// call for the same client does nothing.
void GameRoomsMasterServerAddon::DropZoneLink(NetworkClient* client, const std::string& failure) {
  auto it = _zoneLinks.find(client);
  if (it == _zoneLinks.end()) return;
  // Keeps the link and its lists alive until the rejections below are done.
  std::unique_ptr<ZoneLink> link = std::move(it->second);
  _zoneLinks.erase(it);
  ReleaseZoneClient(client);
  for (auto& waiter : link->waiting) waiter->Reject(failure);
  for (auto& spawn : link->spawns) spawn.second->Reject("the zone server connection was lost before it answered");
}

// Disconnects the client now and leaves its destruction to a delayed call. A client already on the
// list is not added twice.
void GameRoomsMasterServerAddon::ReleaseZoneClient(NetworkClient* client) {
  if (std::find(_releasing.begin(), _releasing.end(), client) != _releasing.end()) return;
  // If this sets off the Disconnected handler, DropZoneLink finds no link any more and returns.
  client->Disconnect();
  _releasing.push_back(client);
  // Destroyed on the next frame, never inside one of its own handlers.
  if (_mainLoop.GetDelayedCalls().IsScheduled(this, "release-zone-clients")) return;
  // One call clears every client released up to then, which is why a second is not scheduled while
  // it is pending.
  _mainLoop.GetDelayedCalls().Schedule(this, "release-zone-clients", 0, [this] {
    std::erase_if(_zoneClients, [this](const std::unique_ptr<NetworkClient>& c) {
      return std::find(_releasing.begin(), _releasing.end(), c.get()) != _releasing.end();
    });
    _releasing.clear();
  });
}

void GameRoomsMasterServerAddon::OnZoneServerDisconnected(NetworkMessage& message) {
  UnregisterZoneServer(message.connection);
}

// The filter checks the address the connection comes from, not the one in the message. The address
// in the message is where the master will connect to ask for rooms. A refused zone gets no answer.
void GameRoomsMasterServerAddon::OnZoneServerRegistered(NetworkMessage& message) {
  RegisterZoneServerMessage registration;
  if (!message.Read(registration)) return;
  const std::string from = message.connection->Address();
  if (!_settings.zoneAddresses.Allows(from)) {
    Log(LogLevel::Warning,
        "Refused a zone server registration from IP address " + from + " (not in allowedZoneAddresses)");
    return;
  }
  RegisterZoneServer(message.connection, registration.ip, registration.port);
}

// The sender's connection tells which zone is meant. The zone stays registered and its running
// rooms are untouched, but new creations leave it out; one that already has it on its list may
// still ask it.
void GameRoomsMasterServerAddon::OnZoneServerDraining(NetworkMessage& message) {
  NotifyZoneServerDrainingMessage notice;
  if (!message.Read(notice)) return;
  for (auto& zone : registeredZoneServers) {
    if (zone.connection != message.connection || zone.draining) continue;
    zone.draining = true;
    Log(LogLevel::Verbose, "Zone server with IP address = " + zone.ip + " and port = " + std::to_string(zone.port) +
                               " is draining: no new rooms go there");
  }
}

void GameRoomsMasterServerAddon::RegisterZoneServer(const ConnectionPtr& connection, const std::string& ip, int port) {
  // A zone registering again at an address is a new process: a link to the old one is stale.
  std::vector<NetworkClient*> stale;
  // Gathered first, because DropZoneLink erases from _zoneLinks and would break this loop.
  for (auto& [client, link] : _zoneLinks) {
    if (link->ip == ip && link->port == port) stale.push_back(client);
  }
  for (NetworkClient* client : stale)
    DropZoneLink(client, "the zone server at " + ip + ":" + std::to_string(port) + " was restarted");
  registeredZoneServers.push_back({connection, ip, port});
  Log(LogLevel::Verbose, "Registered zone server with IP address = " + ip + " and port = " + std::to_string(port));
}

// Ends only the registration. The master's own link to that zone is a separate connection, removed
// by its own Disconnected handler or when the address registers again.
void GameRoomsMasterServerAddon::UnregisterZoneServer(const ConnectionPtr& connection) {
  auto it = std::find_if(registeredZoneServers.begin(), registeredZoneServers.end(),
                         [&](const RegisteredZoneServer& z) { return z.connection == connection; });
  if (it == registeredZoneServers.end()) return;
  // Copied for the log line, as the entry is erased next.
  const RegisteredZoneServer zone = *it;
  registeredZoneServers.erase(it);
  Log(LogLevel::Verbose,
      "Unregistered zone server with IP address = " + zone.ip + " and port = " + std::to_string(zone.port));
}

// A game server must show the registration id set at the master. A wrong id is logged and gets no
// answer.
void GameRoomsMasterServerAddon::OnGameServerRegistered(NetworkMessage& message) {
  RegisterGameServerMessage registration;
  if (!message.Read(registration)) return;
  if (registration.registrationId != _settings.gameServerRegistrationId) {
    Log(LogLevel::Error, "A game server tried to register without a valid registration ID");
    return;
  }
  const std::string from = message.connection->Address();
  // While the placeholder id is still in use, only game servers on the same machine may register.
  if (_settings.gameServerRegistrationId == kPlaceholderRegistrationId && !PeerAddressFilter::IsLoopback(from)) {
    Log(LogLevel::Error, "Refused a game server registration from IP address " + from +
                             ": gameServerRegistrationId is still the example's placeholder; set a secret of your own");
    return;
  }
  RegisterGameServer(message.connection, registration);
}

// The ip and port come from the message and are handed to players as they stand, so they must be
// reachable by the players.
void GameRoomsMasterServerAddon::RegisterGameServer(const ConnectionPtr& connection,
                                                    const RegisterGameServerMessage& message) {
  RegisteredGameServer server;
  server.connection = connection;
  // Counts up and never takes back the id of a closed room; OnJoinGameRoomRequested depends on
  // this to tell expired from unknown.
  server.id = gameServerId++;
  server.ip = message.ip;
  server.port = message.port;
  server.name = message.name;
  server.maxPlayers = message.maxPlayers;
  server.password = message.password;
  server.hideWhenFull = message.hideWhenFull;
  server.properties = message.properties;
  registeredGameServers.push_back(std::move(server));
  // The local server was moved from, so the log reads the stored entry.
  const RegisteredGameServer& added = registeredGameServers.back();
  Log(LogLevel::Verbose, "Registered game server (id = " + std::to_string(added.id) +
                             ") with IP address = " + added.ip + " and port = " + std::to_string(added.port));
}

// The confirmation goes out even if the connection had no registered room.
void GameRoomsMasterServerAddon::OnGameServerUnregistered(NetworkMessage& message) {
  UnregisterGameServer(message.connection);
  message.connection->Send(P::UnregisterGameServerResponse);
}

// The room's reservations go with its entry. The id and address are copied first, because the log
// line needs them after the erase.
void GameRoomsMasterServerAddon::UnregisterGameServer(const ConnectionPtr& connection) {
  auto it = std::find_if(registeredGameServers.begin(), registeredGameServers.end(),
                         [&](const RegisteredGameServer& s) { return s.connection == connection; });
  if (it == registeredGameServers.end()) return;
  const int id = it->id;
  const std::string ip = it->ip;
  const int port = it->port;
  registeredGameServers.erase(it);
  Log(LogLevel::Verbose, "Unregistered game server (id = " + std::to_string(id) + ") with IP address = " + ip +
                             " and port = " + std::to_string(port));
}

// Returns an empty name when there is no base server or the connection has no player.
std::string GameRoomsMasterServerAddon::UsernameOf(const ConnectionPtr& connection) const {
  if (!baseServer) return {};
  const Player* player = baseServer->FindPlayer(connection);
  return player ? player->name : std::string();
}

// Returns null for a connection that has no registered room. The pointer is valid only until a
// game server is added or removed.
RegisteredGameServer* GameRoomsMasterServerAddon::FindGameServer(const ConnectionPtr& connection) {
  for (auto& server : registeredGameServers) {
    if (server.connection == connection) return &server;
  }
  return nullptr;
}

// Carries only the player count; OnGameServerStatusUpdated also changes the roster, the held seats
// and whether players are accepted.
void GameRoomsMasterServerAddon::OnGameServerStateUpdated(NetworkMessage& message) {
  UpdateGameServerStateMessage update;
  if (!message.Read(update)) return;
  if (RegisteredGameServer* server = FindGameServer(message.connection)) SetNumPlayers(*server, update.numPlayers);
}

// Completes a creation. The game server must have registered on this same connection first, or the
// notice is ignored. The player is found by connection id, and the entry leads to the creation.
void GameRoomsMasterServerAddon::OnNotifiedGameServerReady(NetworkMessage& message) {
  NotifyGameServerReadyMessage ready;
  if (!message.Read(ready)) return;
  if (FindGameServer(message.connection) == nullptr) return;
  auto it =
      std::find_if(awaitingPlayerConnections.begin(), awaitingPlayerConnections.end(),
                   [&](const AwaitingPlayer& a) { return a.connection->ConnectionId() == ready.playerConnectionId; });
  if (it == awaitingPlayerConnections.end()) return;
  auto creation = _creations.find(it->creation);
  if (creation == _creations.end()) {
    awaitingPlayerConnections.erase(it);
    return;
  }
  ResponseCreateGameRoomMessage answer;
  answer.success = true;
  answer.error = CreateGameRoomError::ZoneServerUnavailable; // 0
  answer.ip = ready.ip;
  answer.port = ready.port;
  // The creator and whoever waits with it are on their way.
  if (RegisteredGameServer* server = FindGameServer(message.connection)) {
    // With two companions, 1 + 2 = 3 seats are held, so that others who join in the meantime
    // cannot take them.
    Reserve(*server, 1 + static_cast<int>(creation->second->companions.size()));
    server->numPlayersJoining += 1 + static_cast<int>(creation->second->companions.size());
  }
  // Must follow the reservation: this call ends the creation, and the list of companions goes with
  // it.
  AnswerCreator(*creation->second, answer);
}

// Replaces the count, the held seats and the accepting flag with what the game server reports.
// Reports from unregistered connections are ignored.
void GameRoomsMasterServerAddon::OnGameServerStatusUpdated(NetworkMessage& message) {
  UpdateGameServerStatusMessage status;
  if (!message.Read(status)) return;
  RegisteredGameServer* server = FindGameServer(message.connection);
  if (server == nullptr) return;
  SetNumPlayers(*server, status.numPlayers);
  server->acceptsPlayers = status.acceptsPlayers;
  server->heldFor = std::move(status.heldFor);
  // The creation's name stands until the game server has players to list.
  if (!status.roster.empty()) server->rosterReported = true;
  // Once a roster has been reported, an empty one counts too: a room whose last player leaves gets
  // an empty name, not the creation's name back.
  if (server->rosterReported) server->name = status.roster;
}

// With 3 seats reserved, a rise from 2 to 4 players uses up two of them and leaves one. A fall
// from 5 to 4 frees no reservation, and a rise beyond the reserved seats stops at an empty list.
void GameRoomsMasterServerAddon::SetNumPlayers(RegisteredGameServer& server, int numPlayers) {
  // Each newcomer the game server reports is one of those promised a seat.
  for (int arrived = numPlayers - server.numPlayers; arrived > 0 && !server.reservations.empty(); --arrived) {
    // The front is the oldest promise, the one that would run out first.
    server.reservations.erase(server.reservations.begin());
  }
  server.numPlayers = numPlayers;
}

} // namespace Corvane
