#pragma once
// Every message of an online match, between the tables' clients and the game server.
// One row per message; the numbers are MatchMessageType's.

#include <tuple>

#include "match/MatchMessages.h"
#include "net/core/MessageTable.h"

namespace trix {

inline constexpr auto kMatchMessages = [] {
  using Corvane::Message;
  namespace T = MatchMessageType;
  constexpr Corvane::Peer Client = Corvane::Peer::Client, Game = Corvane::Peer::Game;
  return std::make_tuple(
      Message<RegisterPlayerRequestMessage>(T::RegisterPlayerRequest, "RegisterPlayerRequest", {{Client, Game}}),
      Message<RegisterPlayerResponse>(T::RegisterPlayerResponse, "RegisterPlayerResponse", {{Game, Client}}),
      Message<MatchReady>(T::MatchReady, "MatchReady", {{Game, Client}}),
      Message<ChooseCardRequestMessage>(T::ChooseCardRequest, "ChooseCardRequest", {{Client, Game}}),
      Message<ChooseCardResponse>(T::ChooseCardResponse, "ChooseCardResponse", {{Game, Client}}),
      Message<RejoinRequestMessage>(T::RejoinRequest, "RejoinRequest", {{Client, Game}}),
      Message<RejoinResponse>(T::RejoinResponse, "RejoinResponse", {{Game, Client}}),
      Message<SyncKingdomRequest>(T::SyncKingdomRequest, "SyncKingdomRequest", {{Client, Game}}),
      Message<SyncKingdomResponse>(T::SyncKingdomResponse, "SyncKingdomResponse", {{Game, Client}}),
      Message<SyncDoublesRequest>(T::SyncDoublesRequest, "SyncDoublesRequest", {{Client, Game}}),
      Message<SyncDoublesResponse>(T::SyncDoublesResponse, "SyncDoublesResponse", {{Game, Client}}),
      // The seat's secret goes both ways: given with a registration, shown before a rejoin.
      Message<SeatTokenMessage>(T::SeatToken, "SeatToken", {{Game, Client}, {Client, Game}}),
      Message<MatchHistoryMessage>(T::MatchHistory, "MatchHistory", {{Game, Client}}),
      Message<SeatAwayMessage>(T::SeatAway, "SeatAway", {{Game, Client}}));
}();
static_assert(Corvane::HasUniqueTypes(kMatchMessages));

} // namespace trix
