#pragma once
// The client end of the match protocol, on one game server connection: sends the local
// seat's registration and moves, and hands every match message from the game server to
// the table (its INetworkResponse). Nothing is buffered: a message that arrives while no
// table is set as the handler is dropped, except the answer to its own rejoin with a seat
// token: that answer and the game's history wait here for the table that takes the seat.

#include <functional>
#include <optional>
#include <utility>

#include "match/MatchMessages.h"
#include "match/NetworkInterfaces.h"
#include "net/core/ClientAddon.h"
#include "net/transport/NetworkMessage.h"

namespace trix {

class ClientTrixAddon : public Corvane::ClientAddon, public INetworkRequest {
 public:
  // The table still showing keeps no link to a connection replaced under it.
  ~ClientTrixAddon() override {
    if (INetworkResponse* handler = std::exchange(_networkHandler, nullptr)) handler->OnRequestsGone(this);
  }

  void SetNetworkHandler(INetworkResponse* handler) { _networkHandler = handler; }
  INetworkResponse* NetworkHandler() const { return _networkHandler; }

  // INetworkRequest: each sends one request; lost while the connection is down.
  void RegisterPlayer(const std::string& name, const std::string& image, int previousIndex) override;
  void ChooseACard(int playerIndex, int choosenCard, bool isPass) override;
  void SyncKingdoms(int playerIndex, int KingdomIndex) override;
  void SyncDoubles(int playerIndex, const std::vector<CardData>& doubles) override;
  // Asks for the seat and the match again; the table does not call it.
  void RejoinGame(const std::string& name, const std::string& image, int playerIndex);
  // Presents the seat's token, then asks for the seat; the answer goes to onRejoinAnswer.
  void RejoinWithToken(const std::string& name, const std::string& image, int playerIndex, const std::string& token);
  // The approved answer of RejoinWithToken, taken once by the table that sits down.
  std::optional<PendingRejoin> TakePendingRejoin();
  bool HasPendingRejoin() const { return _pendingRejoin.has_value(); }
  // Hands the handler what arrived between the approved rejoin and the table taking its seat.
  void DeliverHeldMessages();

  // The game server gave this connection's seat its token.
  std::function<void(int seat, const std::string& token)> onSeatToken;
  // The answer of RejoinWithToken: approved (the history arrived) or refused.
  std::function<void(bool approved)> onRejoinAnswer;

  void RegisterNetworkHandlers() override;

 private:
  template <class R>
  void Send(std::uint16_t type, const R& record);
  void OnRegisterPlayerResponse(Corvane::NetworkMessage& message);
  void OnChooseCardResponse(Corvane::NetworkMessage& message);
  void OnMatchReady(Corvane::NetworkMessage& message);
  void OnRejoinResponse(Corvane::NetworkMessage& message);
  void OnSyncKingdomResponse(Corvane::NetworkMessage& message);
  void OnSyncDoublesResponse(Corvane::NetworkMessage& message);
  void OnSeatToken(Corvane::NetworkMessage& message);
  void OnMatchHistory(Corvane::NetworkMessage& message);
  void OnSeatAway(Corvane::NetworkMessage& message);

  INetworkResponse* _networkHandler = nullptr;
  bool _awaitingRejoin = false;
  std::optional<RejoinResponse> _rejoinAnswer;
  std::optional<PendingRejoin> _pendingRejoin;
  // While a rejoined seat has no table yet, the game goes on: its messages wait here.
  bool _holdingForTable = false;
  std::vector<std::function<void(INetworkResponse&)>> _held;
  // Calls the handler now, or keeps the call for the rejoining table; false when dropped.
  bool Deliver(std::function<void(INetworkResponse&)> call);
};

} // namespace trix
