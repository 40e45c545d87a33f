#pragma once
// The only seam between the table and the match protocol. The match client addon
// implements INetworkRequest and calls INetworkResponse, which the table implements.
// Seats and hand positions are the game server's seat numbers. The table finds its match
// through IMatchSession, a world service, so it needs nothing else of the online client.

#include <optional>
#include <vector>

#include "match/MatchRecords.h"

namespace trix {

// An approved rejoin: the seat, the match and where the game stands.
struct PendingRejoin {
  MatchPlayer CurrentPlayer;
  GameMatch Match;
  MatchHistoryMessage History;
};

class INetworkRequest {
 public:
  virtual ~INetworkRequest() = default;
  virtual void RegisterPlayer(const std::string& name, const std::string& image, int previousIndex) = 0;
  virtual void ChooseACard(int playerIndex, int choosenCard, bool isPass) = 0;
  virtual void SyncKingdoms(int playerIndex, int KingdomIndex) = 0;
  virtual void SyncDoubles(int playerIndex, const std::vector<CardData>& doubles) = 0;
};

class INetworkResponse {
 public:
  virtual ~INetworkResponse() = default;
  virtual void OnPlayerRegistered(const MatchPlayer& currentPlayer) = 0;
  virtual void OnCardChoosen(int playerIndex, int choosenCard, bool isPass) = 0;
  virtual void OnMatchReady(const GameMatch& match) = 0;
  virtual void OnSyncedKingdoms(int playerIndex, int KingdomIndex) = 0;
  virtual void OnSyncedDoubles(int playerIndex, const std::vector<CardData>& doubles) = 0;
  virtual void OnRejoined(const MatchPlayer& CurrentPlayer, bool isApproved, const GameMatch& match) = 0;
  // A seat's player left (the computer plays the held seat) or came back.
  virtual void OnSeatAway(int /*playerIndex*/, bool /*isAway*/) {}
  // These requests are gone (their game server connection was replaced, as on a rejoin):
  // nothing may be sent through them any more.
  virtual void OnRequestsGone(const INetworkRequest* requests) = 0;
};

// The table's way to its online match: the requests of the current game server
// connection, and leaving that connection.
class IMatchSession {
 public:
  virtual ~IMatchSession() = default;
  // The match's requests, null without a game server connection; its responses go to
  // responses from now on.
  virtual INetworkRequest* ConnectMatch(INetworkResponse* responses) = 0;
  // Responses stop, if they still go to responses (compared only: it may be gone).
  virtual void DisconnectMatch(const INetworkResponse* responses) = 0;
  virtual void LeaveGameServer() = 0;
  // The approved rejoin that waits for the table taking the seat back, taken once.
  virtual std::optional<PendingRejoin> TakePendingRejoin() = 0;
  // Hands the table what arrived between the approved rejoin and its taking the seat.
  virtual void DeliverHeldMessages() = 0;
  // The game is over: its seat is nothing to come back to.
  virtual void ForgetSeat() = 0;
};

} // namespace trix
