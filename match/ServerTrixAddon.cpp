#include "match/ServerTrixAddon.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "ai/MakeComputerPlayer.h"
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

constexpr const char* kComputerMove = "ComputerMove";

ServerTrixAddon::SeedSource ClockSeeded() {
  auto generator = std::make_shared<std::mt19937>(
      static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return
      [generator] { return static_cast<std::int16_t>(std::uniform_int_distribution<int>(0, 0x7FFF - 1)(*generator)); };
}

std::string SeatText(int seat) { return "seat " + std::to_string(seat); }

std::string AbandonTimer(int seat) { return "Abandon" + std::to_string(seat); }

} // namespace

ServerTrixAddon::ServerTrixAddon(SeedSource seeds, MatchSettings settings)
    : _seeds(seeds ? std::move(seeds) : ClockSeeded()), _settings(std::move(settings)) {}

ServerTrixAddon::~ServerTrixAddon() {
  if (_loop) _loop->GetDelayedCalls().CancelAll(this);
}

void ServerTrixAddon::OnCreate(Corvane::BaseServer& server) {
  ServerAddon::OnCreate(server);
  if (auto* role = dynamic_cast<Corvane::RoleServer*>(&server)) _loop = &role->GetMainLoop();
}

void ServerTrixAddon::RegisterNetworkHandlers() {
  Corvane::NetworkServer& server = Server();
  server.RegisterHandler(Type::RegisterPlayerRequest, [this](NetworkMessage& m) { OnRecievedRegisterRequest(m); });
  server.RegisterHandler(Type::ChooseCardRequest, [this](NetworkMessage& m) { OnRecievedChooseCardRequest(m); });
  server.RegisterHandler(Type::RejoinRequest, [this](NetworkMessage& m) { OnRecievedRejoinRequest(m); });
  server.RegisterHandler(Type::SyncKingdomRequest, [this](NetworkMessage& m) { OnRecievedSyncKingdomRequest(m); });
  server.RegisterHandler(Type::SyncDoublesRequest, [this](NetworkMessage& m) { OnRecievedSyncDoublesRequest(m); });
  server.RegisterHandler(Type::SeatToken, [this](NetworkMessage& m) { OnRecievedSeatToken(m); });
}

void ServerTrixAddon::UnregisterNetworkHandlers() {
  Corvane::NetworkServer& server = Server();
  server.UnregisterHandler(Type::RegisterPlayerRequest);
  server.UnregisterHandler(Type::ChooseCardRequest);
  server.UnregisterHandler(Type::RejoinRequest);
  server.UnregisterHandler(Type::SyncKingdomRequest);
  server.UnregisterHandler(Type::SyncDoublesRequest);
  server.UnregisterHandler(Type::SeatToken);
}

const std::optional<MatchPlayer>& ServerTrixAddon::SeatRecord(int seat) const {
  return _seats.at(static_cast<std::size_t>(seat));
}

void ServerTrixAddon::Log(const std::string& text) const {
  if (baseServer) baseServer->Log(Corvane::LogLevel::Warning, text);
}

int ServerTrixAddon::SeatOf(int connectionId) const {
  for (int seat = 0; seat < kMatchSeats; ++seat) {
    const auto index = static_cast<std::size_t>(seat);
    if (_seats[index] && !_away[index] && _seats[index]->ConnectionId == connectionId) return seat;
  }
  return -1;
}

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
  _seats[index] = player;
  _connections[index] = message.connection;
  message.connection->Send(Type::RegisterPlayerResponse, RegisterPlayerResponse{player});
  // The plain relay sends what the protocol always had; a token serves a held seat only.
  if (HoldsSeats() && !_tokens[index].empty())
    message.connection->Send(Type::SeatToken, SeatTokenMessage{seat, _tokens[index]});

  _takenThisRound[index] = true;
  if (RegisteredThisRound() == kMatchSeats) SendMatchReadyMessage();
}

int ServerTrixAddon::RegisteredThisRound() const {
  return static_cast<int>(std::count(_takenThisRound.begin(), _takenThisRound.end(), true));
}

void ServerTrixAddon::FreeSeat(int seat) {
  const auto index = static_cast<std::size_t>(seat);
  _seats[index].reset();
  _connections[index].reset();
  _takenThisRound[index] = false;
  _tokens[index].clear();
}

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
  connection->Send(Corvane::GameServerNetworkProtocol::NotifyPlayerRefused,
                   Corvane::NotifyPlayerRefusedMessage{reason});
  connection->Disconnect();
}

void ServerTrixAddon::SendMatchReadyMessage() {
  _takenThisRound.fill(false);
  if (!_match.IsMatchStarted) {
    if (auto* game = dynamic_cast<Corvane::GameServer*>(baseServer)) game->SetAcceptsPlayers(false);
    if (baseServer) baseServer->Log(Corvane::LogLevel::Verbose, "Match started with 4 players");
  }
  _match.IsMatchStarted = true;
  _match.RandomSeed = _seeds();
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
  ScheduleComputer();
}

template <class R>
void ServerTrixAddon::RelayToOthers(int senderSeat, std::uint16_t type, const R& record) {
  Corvane::NetworkWriter payload;
  payload.Record(record);
  for (int seat = 0; seat < kMatchSeats; ++seat) {
    const auto index = static_cast<std::size_t>(seat);
    if (seat == senderSeat || !_seats[index] || _away[index]) continue;
    Server().SendToConnection(_seats[index]->ConnectionId, type, payload);
  }
}

bool ServerTrixAddon::Passes(int seat, const char* what, const std::optional<std::string>& refused) {
  if (!refused) return true;
  if (_settings.validateMoves) {
    Log("Dropped " + std::string(what) + " of " + SeatText(seat) + ": " + *refused);
    return false;
  }
  _lost = true;
  Log("The match server no longer follows the game: " + std::string(what) + " of " + SeatText(seat) +
      " was relayed though " + *refused);
  return true;
}

void ServerTrixAddon::OnRecievedChooseCardRequest(NetworkMessage& message) {
  ChooseCardRequestMessage request;
  if (!message.Read(request)) return;
  const int seat = SeatOf(message.connection->ConnectionId());
  // A move for another seat than the sender's is dropped.
  if (seat < 0 || seat != request.PlayerIndex) return;
  // A table with no card left passes once more while it scores the last trick of a Trix
  // contract: no move of the game, dropped when moves are checked and relayed as before.
  const bool latePass = request.IsPass && _game.IsContractOver();
  if (latePass && _settings.validateMoves) return;
  if (!_lost && !latePass &&
      !Passes(seat, request.IsPass ? "a pass" : "a card", _game.Play(seat, request.ChoosenCard, request.IsPass)))
    return;
  _seats[static_cast<std::size_t>(seat)]->Add(request.ChoosenCard);
  RelayToOthers(seat, Type::ChooseCardResponse, ChooseCardResponse{request});
  AfterMove();
}

void ServerTrixAddon::OnRecievedSyncKingdomRequest(NetworkMessage& message) {
  SyncKingdomRequest request;
  if (!message.Read(request)) return;
  const int seat = SeatOf(message.connection->ConnectionId());
  if (seat < 0 || seat != request.PlayerIndex) return;
  if (!_lost && !Passes(seat, "a contract", _game.ChooseKingdom(seat, request.KingdomType))) return;
  RelayToOthers(seat, Type::SyncKingdomResponse, SyncKingdomResponse{request});
  AfterMove();
}

void ServerTrixAddon::OnRecievedSyncDoublesRequest(NetworkMessage& message) {
  SyncDoublesRequest request;
  if (!message.Read(request)) return;
  const int seat = SeatOf(message.connection->ConnectionId());
  if (seat < 0 || seat != request.PlayerIndex) return;
  if (!_lost && !Passes(seat, "doubles", _game.Double(seat, request.Doubles))) return;
  RelayToOthers(seat, Type::SyncDoublesResponse, SyncDoublesResponse{request});
  AfterMove();
}

void ServerTrixAddon::OnRecievedSeatToken(NetworkMessage& message) {
  SeatTokenMessage token;
  if (!message.Read(token)) return;
  _presented[message.connection->ConnectionId()] = token;
}

MatchHistoryMessage ServerTrixAddon::History() const {
  MatchHistoryMessage history;
  history.Contracts = _game.Played();
  // A contract over but not yet followed by the next deal is told move by move.
  if (_game.IsContractOver() && !history.Contracts.empty()) history.Contracts.pop_back();
  const bool chosenOnce = !history.Contracts.empty() || _game.Kingdom() != KingdomType::None;
  history.FirstChooser = chosenOnce ? _game.FirstChooser() : -1;
  history.Chooser = _game.IsDealt() ? _game.Chooser() : -1;
  history.Kingdom = static_cast<std::int32_t>(_game.Kingdom());
  history.Moves = _game.Moves();
  return history;
}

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
  if (presented == _presented.end() || presented->second.PlayerIndex != seat)
    return RefuseRejoin(connection, request, "no seat token");
  if (!SameSeatToken(presented->second.Token, _tokens[index]))
    return RefuseRejoin(connection, request, "wrong seat token");
  _presented.erase(presented);

  _away[index] = false;
  _seats[index]->ConnectionId = connectionId;
  _connections[index] = connection;
  if (_loop) _loop->GetDelayedCalls().Cancel(this, AbandonTimer(seat));
  // Between two deals the rejoined table finishes the last contract and registers itself.
  if (_game.IsContractOver()) _takenThisRound[index] = false;
  Log(SeatText(seat) + " rejoined by connection " + std::to_string(connectionId));
  connection->Send(Type::RejoinResponse, RejoinResponse{*_seats[index], true, MatchRecord()});
  connection->Send(Type::MatchHistory, History());
  RelayToOthers(seat, Type::SeatAway, SeatAwayMessage{seat, false});
}

bool ServerTrixAddon::HoldsSeats() const { return _settings.reconnectSeconds > 0 && _loop != nullptr; }

void ServerTrixAddon::EndMatchForAll() {
  _match.IsMatchEnded = true;
  if (_loop) _loop->GetDelayedCalls().CancelAll(this);
  for (ConnectionPtr& seatConnection : _connections) {
    if (seatConnection && seatConnection->IsConnected()) seatConnection->Disconnect();
  }
}

void ServerTrixAddon::OnDisconnectedFromBaseServer(const ConnectionPtr& connection) {
  _presented.erase(connection->ConnectionId());
  const int seat = SeatOf(connection->ConnectionId());
  if (!_match.IsMatchStarted) {
    // Before the first deal a departed player's seat is free for the next one.
    if (seat >= 0) FreeSeat(seat);
    return;
  }
  if (seat < 0 || _match.IsMatchEnded) return; // somebody without a seat: the match goes on
  if (!HoldsSeats() || _lost || _game.IsGameOver()) {
    // One departure ends the match for all four.
    EndMatchForAll();
    return;
  }
  HoldSeat(seat);
}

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
  _loop->GetDelayedCalls().Schedule(this, AbandonTimer(seat), _settings.reconnectSeconds,
                                    [this, seat] { AbandonSeat(seat); });
  AfterMove();
}

void ServerTrixAddon::AbandonSeat(int seat) {
  const auto index = static_cast<std::size_t>(seat);
  if (!_away[index]) return;
  _abandoned[index] = true;
  _tokens[index].clear();
  Log(SeatText(seat) + " was not taken back in time: the computer plays it to the end");
}

void ServerTrixAddon::AfterMove() {
  if (_lost || _match.IsMatchEnded) return;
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

int ServerTrixAddon::NextComputerSeat() const {
  if (_lost || _match.IsMatchEnded || !_game.IsDealt() || _game.IsContractOver()) return -1;
  auto away = [this](int seat) { return seat >= 0 && _away[static_cast<std::size_t>(seat)]; };
  if (_game.Kingdom() == KingdomType::None) return away(_game.Chooser()) ? _game.Chooser() : -1;
  for (int seat = 0; seat < kMatchSeats; ++seat) {
    if (away(seat) && _game.OwesDoubles(seat)) return seat;
  }
  return away(_game.Turn()) ? _game.Turn() : -1;
}

void ServerTrixAddon::ScheduleComputer() {
  if (!_loop || NextComputerSeat() < 0) return;
  auto& calls = _loop->GetDelayedCalls();
  if (!calls.IsScheduled(this, kComputerMove))
    calls.Schedule(this, kComputerMove, _settings.seatMoveSeconds, [this] { ComputerMove(); });
}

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

void ServerTrixAddon::ComputerMove() {
  const int seat = NextComputerSeat();
  if (seat < 0) return;
  ComputerPlayer& player = SeatPlayer(seat);
  const SeatView view = _game.ViewOf(seat);
  if (_game.Kingdom() == KingdomType::None) {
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
