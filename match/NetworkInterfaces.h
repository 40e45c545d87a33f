#pragma once
// The only seam between the table and the match protocol. The match client addon
// implements INetworkRequest and calls INetworkResponse, which the table implements.
// Seats and hand positions are the game server's seat numbers.

#include <vector>

#include "match/MatchRecords.h"

namespace trix {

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
};

} // namespace trix
