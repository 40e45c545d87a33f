#pragma once
// The client end of the match protocol, on one game server connection: sends the local
// seat's registration and moves, and hands every match message from the game server to
// the table (its INetworkResponse). Nothing is buffered: a message that arrives while no
// table is set as the handler is dropped.

#include "match/MatchMessages.h"
#include "match/NetworkInterfaces.h"
#include "net/core/ClientAddon.h"
#include "net/transport/NetworkMessage.h"

namespace trix {

class ClientTrixAddon : public Corvane::ClientAddon, public INetworkRequest {
 public:
  ~ClientTrixAddon() override { _networkHandler = nullptr; }

  void SetNetworkHandler(INetworkResponse* handler) { _networkHandler = handler; }
  INetworkResponse* NetworkHandler() const { return _networkHandler; }

  // INetworkRequest: each sends one request; lost while the connection is down.
  void RegisterPlayer(const std::string& name, const std::string& image, int previousIndex) override;
  void ChooseACard(int playerIndex, int choosenCard, bool isPass) override;
  void SyncKingdoms(int playerIndex, int KingdomIndex) override;
  void SyncDoubles(int playerIndex, const std::vector<CardData>& doubles) override;
  // Asks for the seat and the match again; the table does not call it.
  void RejoinGame(const std::string& name, const std::string& image, int playerIndex);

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

  INetworkResponse* _networkHandler = nullptr;
};

} // namespace trix
