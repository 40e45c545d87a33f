/*
 * Runs the server's side of one four-seat match: it seats the players, starts each deal, relays
 * moves and keeps a dropped player's seat while the computer plays it. The fourth registration
 * starts a deal, and connected tables register again for the next one. A move goes from its
 * handler through the seat check and _game to RelayToOthers; AfterMove then starts the next deal
 * or schedules the computer. The arrays indexed by seat describe the same four seats and must be
 * kept in step. Once _lost is set, _game stands still, and rejoins, computer moves and totals,
 * which depend on it, stop.
 */
#include "match/ServerTrixAddon.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "ai/MakeComputerPlayer.h"
#include "engine/core/Debug.h"
#include "engine/core/MainLoop.h"
#include "match/SeatToken.h"
#include "net/core/BaseServer.h"
#include "net/core/NetworkProtocols.h"
#include "net/core/PlayerAdmission.h"
#include "net/roles/GameServer.h"
#include "net/roles/RoleServer.h"

namespace trix {

using Corvane::ConnectionPtr;
using Corvane::NetworkMessage;
namespace Type = MatchMessageType;

namespace {

// One key for the whole table, so ScheduleComputer finds a waiting move whichever seat it was
// meant for.
constexpr const char* kComputerMove = "ComputerMove";

// The generator sits behind a shared pointer so that copies of the returned callable draw from one
// sequence instead of each repeating it. The range 0 to 0x7FFE matches the bounds
// PlayedContract::Serialize puts on Seed, which a rejoin's history has to meet.
ServerTrixAddon::SeedSource ClockSeeded() {
  auto generator = std::make_shared<std::mt19937>(
      static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return
      [generator] { return static_cast<std::int16_t>(std::uniform_int_distribution<int>(0, 0x7FFF - 1)(*generator)); };
}

std::string SeatText(int seat) { return "seat " + std::to_string(seat); }

// Several seats can be held at once, each with its own deadline, so each needs its own name, such
// as "Abandon2". Schedule and Cancel must both take the name from here.
std::string AbandonTimer(int seat) { return "Abandon" + std::to_string(seat); }

} // namespace

ServerTrixAddon::ServerTrixAddon(SeedSource seeds, MatchSettings settings)
    : _seeds(seeds ? std::move(seeds) : ClockSeeded()), _settings(std::move(settings)) {}

ServerTrixAddon::~ServerTrixAddon() {
  // The scheduled calls capture this, so none may outlive the addon.
  if (_loop) _loop->GetDelayedCalls().CancelAll(this);
}

void ServerTrixAddon::OnCreate(Corvane::BaseServer& server) {
  ServerAddon::OnCreate(server);
  // On a server that is no RoleServer _loop stays null; HoldsSeats is then false and no computer
  // move is ever scheduled.
  if (auto* role = dynamic_cast<Corvane::RoleServer*>(&server)) _loop = &role->GetMainLoop();
  server.Health().AddDrainWork([this] { return IsContractInPlay(); });
  Corvane::MetricsRegistry& metrics = server.Metrics();
  // Without metrics the pointers in _counters are never set, which is why each use tests its
  // pointer first.
  if (!metrics.Enabled()) return;
  const char* finished = "Matches ended: completed after the last contract was dealt, or abandoned.";
  const char* relayed = "Moves relayed to the other seats, by kind.";
  _counters.matchesStarted = &metrics.AddCounter("trix_matches_started_total", "Matches whose first deal was dealt.");
  _counters.matchesCompleted = &metrics.AddCounter("trix_matches_finished_total", finished, {{"outcome", "completed"}});
  _counters.matchesAbandoned = &metrics.AddCounter("trix_matches_finished_total", finished, {{"outcome", "abandoned"}});
  _counters.cardsRelayed = &metrics.AddCounter("trix_moves_relayed_total", relayed, {{"kind", "card"}});
  _counters.kingdomsRelayed = &metrics.AddCounter("trix_moves_relayed_total", relayed, {{"kind", "contract"}});
  _counters.doublesRelayed = &metrics.AddCounter("trix_moves_relayed_total", relayed, {{"kind", "doubles"}});
  _counters.movesDropped = &metrics.AddCounter("trix_moves_dropped_total", "Moves refused by the server's checks.");
  _counters.relaySeconds = &metrics.AddHistogram(
      "trix_relay_seconds", "Time from a move's arrival to its relay to the other seats being queued.",
      Corvane::LatencyBuckets());
}

// A contract counts as in play from its deal until the first seat is marked ready for the next
// one. SendMatchReadyMessage clears those marks, so RegisteredThisRound is 0 in between. A table
// with nobody connected has nothing in play either.
bool ServerTrixAddon::IsContractInPlay() const {
  if (!_match.IsMatchStarted || _match.IsMatchEnded || RegisteredThisRound() != 0) return false;
  return std::any_of(_connections.begin(), _connections.end(),
                     [](const ConnectionPtr& c) { return c && c->IsConnected(); });
}

void ServerTrixAddon::CountDroppedMove() {
  if (_counters.movesDropped) _counters.movesDropped->Inc();
}

void ServerTrixAddon::RegisterNetworkHandlers() {
  AddHandler(Type::RegisterPlayerRequest, [this](NetworkMessage& m) { OnRecievedRegisterRequest(m); });
  AddHandler(Type::ChooseCardRequest, [this](NetworkMessage& m) { OnRecievedChooseCardRequest(m); });
  AddHandler(Type::RejoinRequest, [this](NetworkMessage& m) { OnRecievedRejoinRequest(m); });
  AddHandler(Type::SyncKingdomRequest, [this](NetworkMessage& m) { OnRecievedSyncKingdomRequest(m); });
  AddHandler(Type::SyncDoublesRequest, [this](NetworkMessage& m) { OnRecievedSyncDoublesRequest(m); });
  AddHandler(Type::SeatToken, [this](NetworkMessage& m) { OnRecievedSeatToken(m); });
}

const std::optional<MatchPlayer>& ServerTrixAddon::SeatRecord(int seat) const {
  return _seats.at(static_cast<std::size_t>(seat));
}

void ServerTrixAddon::Log(const std::string& text) const {
  if (baseServer) baseServer->Log(Corvane::LogLevel::Warning, text);
}

// Finds the seat a connection speaks for, or -1. An away seat is skipped because its record still
// carries the ConnectionId of the connection that left.
int ServerTrixAddon::SeatOf(int connectionId) const {
  for (int seat = 0; seat < kMatchSeats; ++seat) {
    const auto index = static_cast<std::size_t>(seat);
    if (_seats[index] && !_away[index] && _seats[index]->ConnectionId == connectionId) return seat;
  }
  return -1;
}

// Before the first deal the order is: the seat this connection already took, the seat it asks for,
// then the lowest free one. With seats 0 and 1 taken, a PreviousIndex of 1 gives seat 2.
// PreviousIndex can serve as an index because its Serialize admits only -1 to 3.
int ServerTrixAddon::SeatFor(const RegisterPlayerRequestMessage& request, int connectionId) const {
  const int held = SeatOf(connectionId);
  // Once play has begun a seat belongs to its connection: nobody takes another's seat.
  if (_match.IsMatchStarted) return held;
  if (held >= 0 && _takenThisRound[static_cast<std::size_t>(held)]) return held;
  const int wanted = request.PreviousIndex;
  if (wanted >= 0 && !_takenThisRound[static_cast<std::size_t>(wanted)]) return wanted;
  for (int seat = 0; seat < kMatchSeats; ++seat) {
    if (!_takenThisRound[static_cast<std::size_t>(seat)]) return seat;
  }
  return -1;
}

// Serves both a player sitting down and a seated table saying it is ready for the next deal. In a
// started match SeatFor returns only the connection's own seat, so the second case refreshes the
// record and sets the mark again.
void ServerTrixAddon::OnRecievedRegisterRequest(NetworkMessage& message) {
  RegisterPlayerRequestMessage request;
  if (!message.Read(request)) return;
  const int connectionId = message.connection->ConnectionId();
  // Every record built from the seats must fit one frame.
  if (!Corvane::PlayerNameFits(request.Name) || request.Image.size() > Corvane::kMaxAvatarTextBytes)
    return Refuse(message.connection, Corvane::PlayerRefusal::NameTooLong);
  const int seat = SeatFor(request, connectionId);
  if (seat < 0) {
    Log("Register request from connection " + std::to_string(connectionId) + " refused: no seat for it");
    // Told at once: waiting for a seat that never comes would trap the player.
    return Refuse(message.connection,
                  _match.IsMatchStarted ? Corvane::PlayerRefusal::GameStarted : Corvane::PlayerRefusal::GameFull);
  }
  const auto index = static_cast<std::size_t>(seat);
  // A seat left by this connection in this round (it asked again) is not counted twice.
  const int earlier = SeatOf(connectionId);
  if (earlier >= 0 && earlier != seat && !_match.IsMatchStarted) FreeSeat(earlier);
  // A seat's token stays with its player for the match; a new player gets a new one.
  if (_tokens[index].empty() || !_seats[index] || _seats[index]->ConnectionId != connectionId)
    _tokens[index] = MakeSeatToken();

  MatchPlayer player;
  player.Name = request.Name;
  player.Image = request.Image;
  player.ConnectionId = connectionId;
  player.PlayerIndex = seat;
  // The new record also starts with an empty Memento, so the next MatchReady carries no hand
  // positions from the deal before.
  _seats[index] = player;
  _connections[index] = message.connection;
  _owners[index] = UsernameOf(message.connection);
  message.connection->Send(Type::RegisterPlayerResponse, RegisterPlayerResponse{player});
  // The plain relay sends what the protocol always had; a token serves a held seat only.
  if (HoldsSeats() && !_tokens[index].empty())
    message.connection->Send(Type::SeatToken, SeatTokenMessage{seat, _tokens[index]});

  // The mark comes after the answers, so the fourth player has been sent its seat before the
  // MatchReady that its own registration sets off.
  _takenThisRound[index] = true;
  if (RegisteredThisRound() == kMatchSeats) SendMatchReadyMessage();
}

int ServerTrixAddon::RegisteredThisRound() const {
  return static_cast<int>(std::count(_takenThisRound.begin(), _takenThisRound.end(), true));
}

// Empty when the server has no player for the connection; ReportHeldSeats then leaves the seat
// out, as it has no name to report.
std::string ServerTrixAddon::UsernameOf(const ConnectionPtr& connection) const {
  const Corvane::Player* player = baseServer ? baseServer->FindPlayer(connection) : nullptr;
  return player ? player->name : std::string();
}

// Builds the whole list anew from the seat arrays, so it has to be called after each change to
// _away, _abandoned or IsMatchEnded. Once the match has ended the list is empty, which releases
// all names at once.
void ServerTrixAddon::ReportHeldSeats() {
  auto* game = dynamic_cast<Corvane::GameServer*>(baseServer);
  if (!game) return;
  std::vector<std::string> held;
  for (std::size_t seat = 0; seat < _away.size(); ++seat) {
    if (_away[seat] && !_abandoned[seat] && !_match.IsMatchEnded && !_owners[seat].empty())
      held.push_back(_owners[seat]);
  }
  game->SetHeldSeats(std::move(held));
}

// Used only before the first deal. The round mark goes with the seat, so if one of three
// registered players leaves, two are counted and the deal waits for two more.
void ServerTrixAddon::FreeSeat(int seat) {
  const auto index = static_cast<std::size_t>(seat);
  _seats[index].reset();
  _connections[index].reset();
  _takenThisRound[index] = false;
  _tokens[index].clear();
}

// The seats live in _seats, not in _match, so each record sent out is put together here from the
// current ones. Empty seats are skipped: with only seats 0 and 2 taken, Players[1] is seat 2, and
// PlayerIndex is what tells the seat.
GameMatch ServerTrixAddon::MatchRecord() const {
  GameMatch record = _match;
  record.Players.clear();
  for (const auto& seat : _seats) {
    if (seat) record.Players.push_back(*seat);
  }
  return record;
}

void ServerTrixAddon::Refuse(const ConnectionPtr& connection, Corvane::PlayerRefusal reason) {
  if (auto* game = dynamic_cast<Corvane::GameServer*>(baseServer)) {
    game->RefusePlayer(connection, reason);
    return;
  }
  // Without a GameServer the reason has to be sent here, before the connection is closed.
  connection->Send(Corvane::GameServerNetworkProtocol::NotifyPlayerRefused,
                   Corvane::NotifyPlayerRefusedMessage{reason});
  connection->Disconnect();
}

// Starts one deal, the first or a later one. The round marks are cleared first, so registrations
// from here on count towards the following deal. The seed is drawn before _game.Deal and
// MatchRecord, so the server and the tables deal from the same number.
void ServerTrixAddon::SendMatchReadyMessage() {
  _takenThisRound.fill(false);
  if (!_match.IsMatchStarted) {
    if (auto* game = dynamic_cast<Corvane::GameServer*>(baseServer)) game->SetAcceptsPlayers(false);
    if (baseServer) baseServer->Log(Corvane::LogLevel::Verbose, "Match started with 4 players");
    if (_counters.matchesStarted) _counters.matchesStarted->Inc();
  }
  ++_dealsStarted;
  _match.IsMatchStarted = true;
  _match.RandomSeed = _seeds();
  // Deal needs the previous contract to be over, which a game that stopped following can no longer
  // tell. The tables still get their new seed and play on without it.
  if (!_lost) _game.Deal(_match.RandomSeed);
  const MatchReady ready{MatchRecord()};
  Corvane::NetworkWriter payload;
  payload.Record(ready);
  // Every player of the game server, in list order; a seat's connection that never
  // announced itself gets it too, or its table would wait for ever.
  std::array<bool, kMatchSeats> reached{};
  for (const Corvane::Player& player : baseServer->players) {
    if (!player.connection) continue;
    player.connection->Send(Type::MatchReady, payload);
    const int seat = SeatOf(player.connection->ConnectionId());
    if (seat >= 0) reached[static_cast<std::size_t>(seat)] = true;
  }
  for (std::size_t seat = 0; seat < _connections.size(); ++seat) {
    if (!reached[seat] && _connections[seat]) _connections[seat]->Send(Type::MatchReady, payload);
  }
  // The new contract's chooser may be an away seat, and then no message from a player would set
  // the game going.
  ScheduleComputer();
}

template <class R>
void ServerTrixAddon::RelayToOthers(int senderSeat, std::uint16_t type, const R& record) {
  // Written once and sent to each receiver. The sender is left out because it already made the
  // move, and away seats because nobody is listening there.
  Corvane::NetworkWriter payload;
  payload.Record(record);
  for (int seat = 0; seat < kMatchSeats; ++seat) {
    const auto index = static_cast<std::size_t>(seat);
    if (seat == senderSeat || !_seats[index] || _away[index]) continue;
    Server().SendToConnection(_seats[index]->ConnectionId, type, payload);
  }
}

// Decides whether a move travels, given the reason _game refused it, if any. With validateMoves a
// refused move is dropped and counted. Without it the move is relayed all the same, but the tables
// may now stand elsewhere than _game, so _lost is set and stays set for the rest of the match.
bool ServerTrixAddon::Passes(int seat, const char* what, const std::optional<std::string>& refused) {
  if (!refused) return true;
  if (_settings.validateMoves) {
    Log("Dropped " + std::string(what) + " of " + SeatText(seat) + ": " + *refused);
    CountDroppedMove();
    return false;
  }
  _lost = true;
  Log("The match server no longer follows the game: " + std::string(what) + " of " + SeatText(seat) +
      " was relayed though " + *refused);
  return true;
}

void ServerTrixAddon::OnRecievedChooseCardRequest(NetworkMessage& message) {
  // The clock is read only when there is a histogram to fill.
  const auto arrived =
      _counters.relaySeconds ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  ChooseCardRequestMessage request;
  if (!message.Read(request)) return;
  const int seat = SeatOf(message.connection->ConnectionId());
  // A move for another seat than the sender's is dropped.
  if (seat < 0 || seat != request.PlayerIndex) return CountDroppedMove();
  // A table with no card left passes once more while it scores the last trick of a Trix
  // contract: no move of the game, dropped when moves are checked and relayed as before.
  // Every client does it, so it is not counted as a refused move.
  const bool latePass = request.IsPass && _game.IsContractOver();
  if (latePass && _settings.validateMoves) return;
  if (!_lost && !latePass &&
      !Passes(seat, request.IsPass ? "a pass" : "a card", _game.Play(seat, request.ChoosenCard, request.IsPass)))
    return;
  // Add ignores a pass, so Memento collects only the positions of cards.
  _seats[static_cast<std::size_t>(seat)]->Add(request.ChoosenCard);
  RelayToOthers(seat, Type::ChooseCardResponse, ChooseCardResponse{request});
  if (_counters.cardsRelayed) _counters.cardsRelayed->Inc();
  if (_counters.relaySeconds) {
    _counters.relaySeconds->Observe(std::chrono::duration<double>(std::chrono::steady_clock::now() - arrived).count());
  }
  // Comes after the relay, so the other tables are sent this move before a new deal that it may
  // set off.
  AfterMove();
}

void ServerTrixAddon::OnRecievedSyncKingdomRequest(NetworkMessage& message) {
  SyncKingdomRequest request;
  if (!message.Read(request)) return;
  const int seat = SeatOf(message.connection->ConnectionId());
  if (seat < 0 || seat != request.PlayerIndex) return CountDroppedMove();
  // The call to _game is an argument of Passes, so an accepted choice is already applied when
  // Passes returns. With _lost set the short circuit keeps _game untouched and the choice is
  // simply relayed.
  if (!_lost && !Passes(seat, "a contract", _game.ChooseKingdom(seat, request.KingdomType))) return;
  RelayToOthers(seat, Type::SyncKingdomResponse, SyncKingdomResponse{request});
  if (_counters.kingdomsRelayed) _counters.kingdomsRelayed->Inc();
  AfterMove();
}

void ServerTrixAddon::OnRecievedSyncDoublesRequest(NetworkMessage& message) {
  SyncDoublesRequest request;
  if (!message.Read(request)) return;
  const int seat = SeatOf(message.connection->ConnectionId());
  if (seat < 0 || seat != request.PlayerIndex) return CountDroppedMove();
  // The doubles are in _game before AfterMove runs, so OwesDoubles no longer reports this seat
  // when the next computer move is looked for.
  if (!_lost && !Passes(seat, "doubles", _game.Double(seat, request.Doubles))) return;
  RelayToOthers(seat, Type::SyncDoublesResponse, SyncDoublesResponse{request});
  if (_counters.doublesRelayed) _counters.doublesRelayed->Inc();
  AfterMove();
}

void ServerTrixAddon::OnRecievedSeatToken(NetworkMessage& message) {
  SeatTokenMessage token;
  if (!message.Read(token)) return;
  // Only kept here, and compared when the same connection asks to rejoin. A second token from that
  // connection replaces the first.
  _presented[message.connection->ConnectionId()] = token;
}

// Describes the game in two parts: finished contracts as results, the current one as moves to
// replay. While the eighth contract is being played, Contracts holds seven. When it is over but
// the ninth is not dealt, Played has eight; the last is taken off again because Moves still tells
// it, and it would otherwise be scored twice.
MatchHistoryMessage ServerTrixAddon::History() const {
  MatchHistoryMessage history;
  history.Contracts = _game.Played();
  // A contract over but not yet followed by the next deal is told move by move.
  if (_game.IsContractOver() && !history.Contracts.empty()) history.Contracts.pop_back();
  // During the first contract, or just after it, Contracts is empty, so only a chosen Kingdom
  // shows that the first chooser has had its say.
  const bool chosenOnce = !history.Contracts.empty() || _game.Kingdom() != KingdomType::None;
  history.FirstChooser = chosenOnce ? _game.FirstChooser() : -1;
  history.Chooser = _game.IsDealt() ? _game.Chooser() : -1;
  history.Kingdom = static_cast<std::int32_t>(_game.Kingdom());
  history.Moves = _game.Moves();
  return history;
}

// The answer echoes what was asked, under the asker's own connection number, and changes no seat.
// The connection stays open.
void ServerTrixAddon::RefuseRejoin(const ConnectionPtr& connection, const RejoinRequestMessage& request,
                                   const std::string& reason) {
  Log("Rejoin of " + SeatText(request.PlayerIndex) + " from connection " + std::to_string(connection->ConnectionId()) +
      " refused: " + reason);
  MatchPlayer asked;
  asked.Name = request.Name;
  asked.Image = request.Image;
  asked.PlayerIndex = request.PlayerIndex;
  asked.ConnectionId = connection->ConnectionId();
  connection->Send(Type::RejoinResponse, RejoinResponse{asked, false, MatchRecord()});
}

// Answers a seated player straight away; for anyone else the checks run from the state of the
// match to the token, and the first that fails gives the logged reason. Nothing about the seat
// changes until all have passed.
void ServerTrixAddon::OnRecievedRejoinRequest(NetworkMessage& message) {
  RejoinRequestMessage request;
  if (!message.Read(request)) return;
  const ConnectionPtr& connection = message.connection;
  const int connectionId = connection->ConnectionId();
  const int own = SeatOf(connectionId);
  if (own >= 0) {
    // A seated player asks for its seat and the match again.
    connection->Send(Type::RejoinResponse,
                     RejoinResponse{*_seats[static_cast<std::size_t>(own)], !_match.IsMatchEnded, MatchRecord()});
    return;
  }
  if (!HoldsSeats()) return; // the plain relay answers seated players only

  const int seat = request.PlayerIndex;
  const auto index = static_cast<std::size_t>(seat);
  const auto presented = _presented.find(connectionId);
  if (_match.IsMatchEnded) return RefuseRejoin(connection, request, "the match has ended");
  if (!_seats[index] || !_away[index]) return RefuseRejoin(connection, request, "its player is connected");
  if (_abandoned[index]) return RefuseRejoin(connection, request, "the seat was given to the computer for good");
  if (_lost) return RefuseRejoin(connection, request, "the server no longer follows the game");
  // The end test has to come first, as the lines after it read through the iterator.
  if (presented == _presented.end() || presented->second.PlayerIndex != seat)
    return RefuseRejoin(connection, request, "no seat token");
  if (!SameSeatToken(presented->second.Token, _tokens[index]))
    return RefuseRejoin(connection, request, "wrong seat token");
  _presented.erase(presented);

  // From here SeatOf finds the seat under its new connection, so its moves are accepted and relays
  // reach it. This has to precede ReportHeldSeats, which reads _away, and the messages, which
  // carry the updated record.
  _away[index] = false;
  _seats[index]->ConnectionId = connectionId;
  _connections[index] = connection;
  _owners[index] = UsernameOf(connection);
  ReportHeldSeats();
  if (_loop) _loop->GetDelayedCalls().Cancel(this, AbandonTimer(seat));
  // Between two deals the rejoined table finishes the last contract and registers itself.
  if (_game.IsContractOver()) _takenThisRound[index] = false;
  Log(SeatText(seat) + " rejoined by connection " + std::to_string(connectionId));
  connection->Send(Type::RejoinResponse, RejoinResponse{*_seats[index], true, MatchRecord()});
  // The history follows the approval, as the tables expect, and is taken after the last check, so
  // it includes the moves the computer made in the meantime.
  connection->Send(Type::MatchHistory, History());
  RelayToOthers(seat, Type::SeatAway, SeatAwayMessage{seat, false});
}

// Both the deadline and the computer's moves are delayed calls, so without a main loop no seat can
// be held, whatever the settings say.
bool ServerTrixAddon::HoldsSeats() const { return _settings.reconnectSeconds > 0 && _loop != nullptr; }

// Runs as soon as the last contract ends and again when the players leave; _endLogged lets only
// the first call write the line.
void ServerTrixAddon::LogMatchEnd(bool completed) {
  if (_endLogged || !baseServer) return;
  _endLogged = true;
  const int contracts = static_cast<int>(_game.Played().size());
  std::string text = completed ? "Match ended after " + std::to_string(contracts) + " contracts"
                               : "Match cut short after " + std::to_string(contracts) + " of " +
                                     std::to_string(kMatchContracts) + " contracts";
  if (_lost) {
    text += " (the server had stopped following the game, so it has no totals)";
  } else {
    std::array<int, kMatchSeats> totals{};
    for (const PlayedContract& played : _game.Played()) {
      for (std::size_t seat = 0; seat < totals.size(); ++seat) totals[seat] += played.Scores[seat];
    }
    text += completed ? ", totals: " : ", totals so far: ";
    for (std::size_t seat = 0; seat < totals.size(); ++seat) {
      if (seat > 0) text += ", ";
      text +=
          (_seats[seat] ? _seats[seat]->Name : SeatText(static_cast<int>(seat))) + " " + std::to_string(totals[seat]);
    }
  }
  baseServer->Log(Corvane::LogLevel::Verbose, text);
}

// Ends the match for the whole table. _dealsStarted is the measure that still works when _lost has
// stopped _game from recording contracts: with the twentieth deal started, the match counts as
// completed.
void ServerTrixAddon::EndMatchForAll() {
  if (!_match.IsMatchEnded) {
    // The players leave once the last contract is over; before it, the match was cut short.
    const bool completed = _game.IsGameOver() || _dealsStarted >= kMatchContracts;
    Corvane::Counter* ended = completed ? _counters.matchesCompleted : _counters.matchesAbandoned;
    if (ended) ended->Inc();
    LogMatchEnd(completed);
  }
  // Set before the connections are cut, because each cut can come back through
  // OnDisconnectedFromBaseServer, which then returns without ending the match again.
  // ReportHeldSeats also needs it set to send an empty list.
  _match.IsMatchEnded = true;
  ReportHeldSeats();
  if (_loop) _loop->GetDelayedCalls().CancelAll(this);
  for (ConnectionPtr& seatConnection : _connections) {
    if (seatConnection && seatConnection->IsConnected()) seatConnection->Disconnect();
  }
}

// What a departure means depends on the state: before the first deal it frees the seat, in a
// running match it holds the seat or ends the match, and after the end it changes nothing.
void ServerTrixAddon::OnDisconnectedFromBaseServer(const ConnectionPtr& connection) {
  _presented.erase(connection->ConnectionId());
  const int seat = SeatOf(connection->ConnectionId());
  if (!_match.IsMatchStarted) {
    // Before the first deal a departed player's seat is free for the next one.
    if (seat >= 0) FreeSeat(seat);
    return;
  }
  if (seat < 0 || _match.IsMatchEnded) return; // somebody without a seat: the match goes on
  // A seat can only be held while the computer could play it. That needs a game the server still
  // follows and contracts left to play.
  if (!HoldsSeats() || _lost || _game.IsGameOver()) {
    // One departure ends the match for all four.
    EndMatchForAll();
    return;
  }
  HoldSeat(seat);
}

// Hands the seat to the computer until the deadline. With three seats away the match goes on for
// the one player left; when the fourth goes it ends.
void ServerTrixAddon::HoldSeat(int seat) {
  const auto index = static_cast<std::size_t>(seat);
  _away[index] = true;
  _connections[index].reset();
  if (std::all_of(_away.begin(), _away.end(), [](bool away) { return away; })) {
    Log("No player is left at the table: the match ends");
    EndMatchForAll();
    return;
  }
  Log(SeatText(seat) + " (" + _seats[index]->Name + ") left; the seat is held for " +
      std::to_string(static_cast<int>(_settings.reconnectSeconds)) + " s and the computer plays it");
  RelayToOthers(seat, Type::SeatAway, SeatAwayMessage{seat, true});
  ReportHeldSeats();
  _loop->GetDelayedCalls().Schedule(this, AbandonTimer(seat), _settings.reconnectSeconds,
                                    [this, seat] { AbandonSeat(seat); });
  // The departure can itself be what the game was waiting for. If the contract is over and the
  // other three have registered, this marks the seat ready and deals; if it was the seat's turn,
  // the computer's move is scheduled.
  AfterMove();
}

// Closes the way back but keeps _away set, so NextComputerSeat still plays the seat while
// ReportHeldSeats no longer names it. A seat taken back in the meantime is left alone.
void ServerTrixAddon::AbandonSeat(int seat) {
  const auto index = static_cast<std::size_t>(seat);
  if (!_away[index]) return;
  _abandoned[index] = true;
  _tokens[index].clear();
  ReportHeldSeats();
  Log(SeatText(seat) + " was not taken back in time: the computer plays it to the end");
}

// Called after each relayed move and each new absence to set off whatever comes next. After the
// twentieth contract there is no further deal, and the match stays open until a player leaves.
void ServerTrixAddon::AfterMove() {
  if (_lost || _match.IsMatchEnded) return;
  if (_game.IsGameOver()) LogMatchEnd(true);
  if (_game.IsContractOver() && !_game.IsGameOver()) {
    // The computer's table is ready for the next deal at once.
    for (int seat = 0; seat < kMatchSeats; ++seat) {
      if (_away[static_cast<std::size_t>(seat)]) _takenThisRound[static_cast<std::size_t>(seat)] = true;
    }
    if (RegisteredThisRound() == kMatchSeats) {
      SendMatchReadyMessage();
      return;
    }
  }
  ScheduleComputer();
}

// Tells which away seat the computer must act for now, or -1. The contract choice comes first,
// then owed doubles, then the card: a seat's doubles count from its next card, so playing first
// would be too early. The lambda also turns away the -1 that Turn returns when no card is due.
int ServerTrixAddon::NextComputerSeat() const {
  if (_lost || _match.IsMatchEnded || !_game.IsDealt() || _game.IsContractOver()) return -1;
  auto away = [this](int seat) { return seat >= 0 && _away[static_cast<std::size_t>(seat)]; };
  if (_game.Kingdom() == KingdomType::None) return away(_game.Chooser()) ? _game.Chooser() : -1;
  for (int seat = 0; seat < kMatchSeats; ++seat) {
    if (away(seat) && _game.OwesDoubles(seat)) return seat;
  }
  return away(_game.Turn()) ? _game.Turn() : -1;
}

// Keeps at most one computer move waiting. The seat is not stored with it: ComputerMove looks it
// up when the delay has passed, since by then the player may be back or the turn may have moved
// on.
void ServerTrixAddon::ScheduleComputer() {
  if (!_loop || NextComputerSeat() < 0) return;
  auto& calls = _loop->GetDelayedCalls();
  if (!calls.IsScheduled(this, kComputerMove))
    calls.Schedule(this, kComputerMove, _settings.seatMoveSeconds, [this] { ComputerMove(); });
}

// Creates a seat's player at its first move and keeps it for later contracts. The seed gives each
// seat its own number within a deal: seed 10 gives seat 2 the number 42 and seat 3 the number 43.
// If the configured kind cannot be made, the heuristic player steps in.
ComputerPlayer& ServerTrixAddon::SeatPlayer(int seat) {
  auto& player = _computers[static_cast<std::size_t>(seat)];
  if (!player) {
    player =
        ai::MakeComputerPlayer(_settings.seatPlayer, _settings.seatPlayerThinkMs,
                               static_cast<std::uint64_t>(_match.RandomSeed) * 4 + static_cast<std::uint64_t>(seat));
    if (!player) player = ai::MakeComputerPlayer("heuristic", _settings.seatPlayerThinkMs, 0);
  }
  return *player;
}

// Makes one move for one away seat: a contract, its doubles or a card. Each goes through _game
// first and is relayed only if accepted, so the computer keeps to the same rules as a player.
// AfterMove then schedules the next, which spaces the moves by seatMoveSeconds.
void ServerTrixAddon::ComputerMove() {
  const int seat = NextComputerSeat();
  if (seat < 0) return;
  // The computer's rules log as a table's would; the operator's log has the moves.
  const engine::QuietDebug quiet;
  ComputerPlayer& player = SeatPlayer(seat);
  const SeatView view = _game.ViewOf(seat);
  if (_game.Kingdom() == KingdomType::None) {
    // ChooseKingdom returns a reason when it refuses, so the loop runs on while there is one. If 3
    // is refused it tries 0, 1 and so on; the call stands before the bound test, so 4 is tried too
    // before the loop gives up.
    int kingdom = static_cast<int>(player.ChooseContract(view));
    // A choice the game refuses gives way to the first contract still open.
    for (int other = kFirstKingdom; _game.ChooseKingdom(seat, kingdom) && other <= kLastKingdom; ++other)
      kingdom = other;
    if (_game.Kingdom() != KingdomType::None)
      RelayToOthers(seat, Type::SyncKingdomResponse, SyncKingdomResponse{seat, kingdom});
  } else if (_game.OwesDoubles(seat)) {
    const std::vector<CardData> possible = _game.PossibleDoubles(seat);
    std::vector<CardData> doubles;
    for (int number : player.ChooseDoubles(view, possible)) {
      // Only numbers among the possible doubles are kept. An empty list is still played and
      // relayed, as it tells the tables that the seat doubles nothing.
      if (std::any_of(possible.begin(), possible.end(), [&](const CardData& c) { return c.CardNumber == number; }))
        doubles.push_back(CardData::FromNumber(number));
    }
    if (!_game.Double(seat, doubles))
      RelayToOthers(seat, Type::SyncDoublesResponse, SyncDoublesResponse{seat, doubles});
  } else {
    const CardData* card = player.ChooseCard(view);
    auto played = [&](int position) { return !_game.Play(seat, position, position == kPassCard); };
    int position = card ? card->CardIndex : kPassCard;
    // A move the game refuses gives way to the first one it takes.
    bool taken = played(position);
    // Tries positions 0 to 12 in turn, and the pass last, at 13, so that a pass is made only when
    // no card is accepted.
    for (int other = 0; !taken && other <= kHandCards; ++other) {
      position = other < kHandCards ? other : kPassCard;
      taken = played(position);
    }
    if (taken) {
      _seats[static_cast<std::size_t>(seat)]->Add(position);
      RelayToOthers(seat, Type::ChooseCardResponse, ChooseCardResponse{seat, position, position == kPassCard});
    }
  }
  AfterMove();
}

} // namespace trix
