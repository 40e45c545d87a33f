/*
 * Turns the local seat's actions into messages for the game server, and the server's messages into
 * calls on the table. Outgoing calls pass through Send; most incoming ones are read, wrapped as a
 * call and given to Deliver, which runs, holds or drops them. A rejoin with a token takes several
 * steps: RejoinWithToken sets the waiting flag, the approval is stored, and the history completes
 * it and starts the holding. The new table then takes the pending rejoin, and DeliverHeldMessages
 * replays what came in between, in order of arrival.
 */
#include "match/ClientTrixAddon.h"

#include "net/core/BaseNetworkClient.h"

namespace trix {

using Corvane::NetworkMessage;
namespace Type = MatchMessageType;

// Without a client the record is dropped without notice; nothing is queued for a later connection.
template <class R>
void ClientTrixAddon::Send(std::uint16_t type, const R& record) {
  if (networkClient == nullptr || !networkClient->client) return;
  networkClient->client->Send(type, record);
}

void ClientTrixAddon::RegisterPlayer(const std::string& name, const std::string& image, int previousIndex) {
  // The record's fields are not in the order of the parameters: the previous index comes before
  // the image.
  Send(Type::RegisterPlayerRequest, RegisterPlayerRequestMessage{name, previousIndex, image});
}

void ClientTrixAddon::ChooseACard(int playerIndex, int choosenCard, bool isPass) {
  Send(Type::ChooseCardRequest, ChooseCardRequestMessage{playerIndex, choosenCard, isPass});
}

void ClientTrixAddon::SyncKingdoms(int playerIndex, int KingdomIndex) {
  Send(Type::SyncKingdomRequest, SyncKingdomRequest{playerIndex, KingdomIndex});
}

void ClientTrixAddon::SyncDoubles(int playerIndex, const std::vector<CardData>& doubles) {
  Send(Type::SyncDoublesRequest, SyncDoublesRequest{playerIndex, doubles});
}

void ClientTrixAddon::RejoinGame(const std::string& name, const std::string& image, int playerIndex) {
  Send(Type::RejoinRequest, RejoinRequestMessage{name, image, playerIndex});
}

void ClientTrixAddon::RejoinWithToken(const std::string& name, const std::string& image, int playerIndex,
                                      const std::string& token) {
  // The state is reset before anything is sent, so leftovers of an earlier attempt cannot be
  // paired with the new answer. The flag also decides where OnRejoinResponse sends that answer.
  _awaitingRejoin = true;
  _rejoinAnswer.reset();
  _pendingRejoin.reset();
  Send(Type::SeatToken, SeatTokenMessage{playerIndex, token});
  Send(Type::RejoinRequest, RejoinRequestMessage{name, image, playerIndex});
}

// Holding takes priority over a handler that is already set. Otherwise a new message could reach
// the table ahead of older ones still in the list.
bool ClientTrixAddon::Deliver(std::function<void(INetworkResponse&)> call) {
  if (_networkHandler && !_holdingForTable) {
    call(*_networkHandler);
    return true;
  }
  if (!_holdingForTable) return false;
  _held.push_back(std::move(call));
  return true;
}

// Holding ends before the replay and the list is moved out first, so a message that arrives during
// a replayed call goes straight to the table and does not change the list being walked. The
// handler is tested for each call because a call may unset it. Held calls left without a handler
// are lost.
void ClientTrixAddon::DeliverHeldMessages() {
  _holdingForTable = false;
  std::vector<std::function<void(INetworkResponse&)>> held = std::move(_held);
  _held.clear();
  for (auto& call : held) {
    if (_networkHandler) call(*_networkHandler);
  }
}

std::optional<PendingRejoin> ClientTrixAddon::TakePendingRejoin() {
  std::optional<PendingRejoin> taken = std::move(_pendingRejoin);
  // A moved-from optional still counts as holding a value, so without the reset HasPendingRejoin
  // would stay true.
  _pendingRejoin.reset();
  return taken;
}

void ClientTrixAddon::RegisterNetworkHandlers() {
  if (networkClient == nullptr || !networkClient->client) return;
  Corvane::NetworkClient& client = *networkClient->client;
  // The lambdas capture this, so the addon must stay alive for as long as the client can call
  // them.
  client.RegisterHandler(Type::RegisterPlayerResponse, [this](NetworkMessage& m) { OnRegisterPlayerResponse(m); });
  client.RegisterHandler(Type::ChooseCardResponse, [this](NetworkMessage& m) { OnChooseCardResponse(m); });
  client.RegisterHandler(Type::MatchReady, [this](NetworkMessage& m) { OnMatchReady(m); });
  client.RegisterHandler(Type::RejoinResponse, [this](NetworkMessage& m) { OnRejoinResponse(m); });
  client.RegisterHandler(Type::SyncKingdomResponse, [this](NetworkMessage& m) { OnSyncKingdomResponse(m); });
  client.RegisterHandler(Type::SyncDoublesResponse, [this](NetworkMessage& m) { OnSyncDoublesResponse(m); });
  client.RegisterHandler(Type::SeatToken, [this](NetworkMessage& m) { OnSeatToken(m); });
  client.RegisterHandler(Type::MatchHistory, [this](NetworkMessage& m) { OnMatchHistory(m); });
  client.RegisterHandler(Type::SeatAway, [this](NetworkMessage& m) { OnSeatAway(m); });
}

void ClientTrixAddon::UnregisterNetworkHandlers() {
  if (networkClient == nullptr || !networkClient->client) return;
  Corvane::NetworkClient& client = *networkClient->client;
  client.UnregisterHandler(Type::RegisterPlayerResponse);
  client.UnregisterHandler(Type::ChooseCardResponse);
  client.UnregisterHandler(Type::RejoinResponse);
  client.UnregisterHandler(Type::MatchReady);
  client.UnregisterHandler(Type::SyncKingdomResponse);
  client.UnregisterHandler(Type::SyncDoublesResponse);
  client.UnregisterHandler(Type::SeatToken);
  client.UnregisterHandler(Type::MatchHistory);
  client.UnregisterHandler(Type::SeatAway);
}

void ClientTrixAddon::OnRegisterPlayerResponse(NetworkMessage& message) {
  RegisterPlayerResponse response;
  if (!message.Read(response)) return;
  // The response is captured by value because a held call can run long after this message is gone.
  Deliver([response](INetworkResponse& table) { table.OnPlayerRegistered(response.CurrentPlayer); });
}

void ClientTrixAddon::OnChooseCardResponse(NetworkMessage& message) {
  ChooseCardResponse response;
  if (!message.Read(response)) return;
  Deliver([response](INetworkResponse& table) {
    table.OnCardChoosen(response.PlayerIndex, response.ChoosenCard, response.IsPass);
  });
}

void ClientTrixAddon::OnMatchReady(NetworkMessage& message) {
  MatchReady ready;
  if (!message.Read(ready)) return;
  Deliver([ready](INetworkResponse& table) { table.OnMatchReady(ready.Match); });
}

void ClientTrixAddon::OnRejoinResponse(NetworkMessage& message) {
  RejoinResponse response;
  if (!message.Read(response)) return;
  // With a token rejoin under way the answer is kept from the table: an approval waits for the
  // history, while a refusal ends the attempt and is reported at once.
  if (_awaitingRejoin) {
    if (response.IsApproved) {
      _rejoinAnswer = std::move(response); // the history follows
    } else {
      _awaitingRejoin = false;
      if (onRejoinAnswer) onRejoinAnswer(false);
    }
    return;
  }
  // The answer to a plain RejoinGame skips Deliver, so it is not held: without a handler it is
  // dropped.
  if (!_networkHandler) return;
  _networkHandler->OnRejoined(response.CurrentPlayer, response.IsApproved, response.Match);
}

void ClientTrixAddon::OnSeatToken(NetworkMessage& message) {
  SeatTokenMessage token;
  if (!message.Read(token) || !onSeatToken) return;
  onSeatToken(token.PlayerIndex, token.Token);
}

void ClientTrixAddon::OnMatchHistory(NetworkMessage& message) {
  MatchHistoryMessage history;
  // History counts only after an approval, so one that comes unasked or too early is ignored.
  if (!message.Read(history) || !_awaitingRejoin || !_rejoinAnswer) return;
  _awaitingRejoin = false;
  _pendingRejoin = PendingRejoin{_rejoinAnswer->CurrentPlayer, _rejoinAnswer->Match, std::move(history)};
  // Holding starts before onRejoinAnswer runs, so match messages that follow the history are kept
  // until the new table sits down. The callback comes last and finds the pending rejoin ready to
  // take.
  _holdingForTable = true;
  _rejoinAnswer.reset();
  if (onRejoinAnswer) onRejoinAnswer(true);
}

void ClientTrixAddon::OnSeatAway(NetworkMessage& message) {
  SeatAwayMessage away;
  if (!message.Read(away)) return;
  // Goes through Deliver like the moves, so a seat that leaves or returns during a rejoin is
  // replayed in its place among them.
  Deliver([away](INetworkResponse& table) { table.OnSeatAway(away.PlayerIndex, away.IsAway); });
}

void ClientTrixAddon::OnSyncKingdomResponse(NetworkMessage& message) {
  SyncKingdomResponse response;
  if (!message.Read(response)) return;
  Deliver([response](INetworkResponse& table) { table.OnSyncedKingdoms(response.PlayerIndex, response.KingdomType); });
}

void ClientTrixAddon::OnSyncDoublesResponse(NetworkMessage& message) {
  SyncDoublesResponse response;
  if (!message.Read(response)) return;
  Deliver([response](INetworkResponse& table) { table.OnSyncedDoubles(response.PlayerIndex, response.Doubles); });
}

} // namespace trix
