#include "match/ServerTrixAddon.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "net/core/BaseServer.h"
#include "net/core/NetworkProtocols.h"
#include "net/core/PlayerAdmission.h"
#include "net/roles/GameServer.h"

namespace trix {

using Corvane::ConnectionPtr;
using Corvane::NetworkMessage;
namespace Type = MatchMessageType;

namespace {

ServerTrixAddon::SeedSource ClockSeeded() {
  auto generator = std::make_shared<std::mt19937>(
      static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return
      [generator] { return static_cast<std::int16_t>(std::uniform_int_distribution<int>(0, 0x7FFF - 1)(*generator)); };
}

} // namespace

ServerTrixAddon::ServerTrixAddon(SeedSource seeds) : _seeds(seeds ? std::move(seeds) : ClockSeeded()) {}

void ServerTrixAddon::RegisterNetworkHandlers() {
  Corvane::NetworkServer& server = Server();
  server.RegisterHandler(Type::RegisterPlayerRequest, [this](NetworkMessage& m) { OnRecievedRegisterRequest(m); });
  server.RegisterHandler(Type::ChooseCardRequest, [this](NetworkMessage& m) { OnRecievedChooseCardRequest(m); });
  server.RegisterHandler(Type::RejoinRequest, [this](NetworkMessage& m) { OnRecievedRejoinRequest(m); });
  server.RegisterHandler(Type::SyncKingdomRequest, [this](NetworkMessage& m) { OnRecievedSyncKingdomRequest(m); });
  server.RegisterHandler(Type::SyncDoublesRequest, [this](NetworkMessage& m) { OnRecievedSyncDoublesRequest(m); });
}

void ServerTrixAddon::UnregisterNetworkHandlers() {
  Corvane::NetworkServer& server = Server();
  server.UnregisterHandler(Type::RegisterPlayerRequest);
  server.UnregisterHandler(Type::ChooseCardRequest);
  server.UnregisterHandler(Type::RejoinRequest);
  server.UnregisterHandler(Type::SyncKingdomRequest);
  server.UnregisterHandler(Type::SyncDoublesRequest);
}

const std::optional<MatchPlayer>& ServerTrixAddon::SeatRecord(int seat) const {
  return _seats.at(static_cast<std::size_t>(seat));
}

void ServerTrixAddon::Log(const std::string& text) const {
  if (baseServer) baseServer->Log(Corvane::LogLevel::Warning, text);
}

int ServerTrixAddon::SeatOf(int connectionId) const {
  for (int seat = 0; seat < kMatchSeats; ++seat) {
    const auto& record = _seats[static_cast<std::size_t>(seat)];
    if (record && record->ConnectionId == connectionId) return seat;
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

  MatchPlayer player;
  player.Name = request.Name;
  player.Image = request.Image;
  player.ConnectionId = connectionId;
  player.PlayerIndex = seat;
  _seats[index] = player;
  _connections[index] = message.connection;
  message.connection->Send(Type::RegisterPlayerResponse, RegisterPlayerResponse{player});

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
}

template <class R>
void ServerTrixAddon::RelayToOthers(int senderSeat, std::uint16_t type, const R& record) {
  Corvane::NetworkWriter payload;
  payload.Record(record);
  for (int seat = 0; seat < kMatchSeats; ++seat) {
    const auto& holder = _seats[static_cast<std::size_t>(seat)];
    if (seat == senderSeat || !holder) continue;
    Server().SendToConnection(holder->ConnectionId, type, payload);
  }
}

void ServerTrixAddon::OnRecievedChooseCardRequest(NetworkMessage& message) {
  ChooseCardRequestMessage request;
  if (!message.Read(request)) return;
  const int seat = SeatOf(message.connection->ConnectionId());
  // A move for another seat than the sender's is dropped; whose turn it is, the tables decide.
  if (seat < 0 || seat != request.PlayerIndex) return;
  _seats[static_cast<std::size_t>(seat)]->Add(request.ChoosenCard);
  RelayToOthers(seat, Type::ChooseCardResponse, ChooseCardResponse{request});
}

void ServerTrixAddon::OnRecievedSyncKingdomRequest(NetworkMessage& message) {
  SyncKingdomRequest request;
  if (!message.Read(request)) return;
  const int seat = SeatOf(message.connection->ConnectionId());
  if (seat < 0 || seat != request.PlayerIndex) return;
  RelayToOthers(seat, Type::SyncKingdomResponse, SyncKingdomResponse{request});
}

void ServerTrixAddon::OnRecievedSyncDoublesRequest(NetworkMessage& message) {
  SyncDoublesRequest request;
  if (!message.Read(request)) return;
  const int seat = SeatOf(message.connection->ConnectionId());
  if (seat < 0 || seat != request.PlayerIndex) return;
  RelayToOthers(seat, Type::SyncDoublesResponse, SyncDoublesResponse{request});
}

void ServerTrixAddon::OnRecievedRejoinRequest(NetworkMessage& message) {
  RejoinRequestMessage request; // read, not used: the seat comes from the connection
  if (!message.Read(request)) return;
  const int seat = SeatOf(message.connection->ConnectionId());
  if (seat < 0) return;
  message.connection->Send(Type::RejoinResponse, RejoinResponse{*_seats[static_cast<std::size_t>(seat)],
                                                                !_match.IsMatchEnded, MatchRecord()});
}

void ServerTrixAddon::OnDisconnectedFromBaseServer(const ConnectionPtr& connection) {
  const int seat = SeatOf(connection->ConnectionId());
  if (!_match.IsMatchStarted) {
    // Before the first deal a departed player's seat is free for the next one.
    if (seat >= 0) FreeSeat(seat);
    return;
  }
  if (seat < 0) return; // somebody without a seat: the match goes on
  // One departure ends the match for all four.
  _match.IsMatchEnded = true;
  for (ConnectionPtr& seatConnection : _connections) {
    if (seatConnection && seatConnection->IsConnected()) seatConnection->Disconnect();
  }
}

} // namespace trix
