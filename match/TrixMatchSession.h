#pragma once
// TrixMatchSession: the online client facade's match connection as the table sees it
// (IMatchSession): the match client addon of the current game server connection. Added
// as a world service next to the facade it refers to.

#include "match/NetworkInterfaces.h"

namespace trix {

class TrixClientAPI;

class TrixMatchSession final : public IMatchSession {
 public:
  explicit TrixMatchSession(TrixClientAPI& api) : _api(api) {}

  INetworkRequest* ConnectMatch(INetworkResponse* responses) override;
  void DisconnectMatch(const INetworkResponse* responses) override;
  void LeaveGameServer() override;
  std::optional<PendingRejoin> TakePendingRejoin() override;
  void DeliverHeldMessages() override;
  void ForgetSeat() override;

 private:
  TrixClientAPI& _api;
};

} // namespace trix
