#pragma once
// The game server end of an online match of four seats. It does not play: it seats the
// players in rounds (one round per deal), draws each deal's seed, relays every seat's
// moves to the other three seats, records the cards of the current deal per seat,
// answers a rejoin, and ends the match for all when a seat's player leaves after play
// has begun.
//
// Seating, per round: a request naming a previous seat that is free in this round takes
// it; any other request takes the lowest seat not yet taken in this round. Once play has
// begun the four seats stay with their connections: a seat's player always gets its own
// seat back, whatever it names, and other connections get none. The round completes, with
// a MatchReady to every player, when all four seats are taken in it. A seat whose player
// leaves before the first MatchReady is freed. A connection that gets no seat (the four
// are taken, or play has begun) is told why at once and closed, and the game server then
// reports that it takes no more players.

#include <array>
#include <functional>
#include <optional>

#include "match/MatchMessages.h"
#include "net/core/PlayerAdmission.h"
#include "net/core/ServerAddon.h"
#include "net/transport/NetworkMessage.h"

namespace trix {

class ServerTrixAddon : public Corvane::ServerAddon {
 public:
  // Draws a deal's seed, 0..32766.
  using SeedSource = std::function<std::int16_t()>;

  // Without a source the seed comes from a generator seeded from the clock.
  explicit ServerTrixAddon(SeedSource seeds = {});

  static constexpr int _PlayersCountPerMatch = kMatchSeats;

  void RegisterNetworkHandlers() override;
  void UnregisterNetworkHandlers() override;
  void OnDisconnectedFromBaseServer(const Corvane::ConnectionPtr& connection) override;

  virtual void OnRecievedRegisterRequest(Corvane::NetworkMessage& message);
  virtual void OnRecievedChooseCardRequest(Corvane::NetworkMessage& message);
  virtual void OnRecievedSyncKingdomRequest(Corvane::NetworkMessage& message);
  virtual void OnRecievedSyncDoublesRequest(Corvane::NetworkMessage& message);
  void OnRecievedRejoinRequest(Corvane::NetworkMessage& message);

  bool IsMatchStarted() const { return _match.IsMatchStarted; }
  bool IsMatchEnded() const { return _match.IsMatchEnded; }
  // The seat's record, empty while nobody holds it.
  const std::optional<MatchPlayer>& SeatRecord(int seat) const;
  std::int16_t RandomSeed() const { return _match.RandomSeed; }
  int RegisteredThisRound() const;

 private:
  void SendMatchReadyMessage();
  // Tells the connection why it gets no seat and closes it.
  void Refuse(const Corvane::ConnectionPtr& connection, Corvane::PlayerRefusal reason);
  // The match record as it travels: the seats taken, in seat order.
  GameMatch MatchRecord() const;
  // The seat held by a connection id, or -1.
  int SeatOf(int connectionId) const;
  int SeatFor(const RegisterPlayerRequestMessage& request, int connectionId) const;
  // Frees a seat before the first deal, for the next player to take.
  void FreeSeat(int seat);
  template <class R>
  void RelayToOthers(int senderSeat, std::uint16_t type, const R& record);
  void Log(const std::string& text) const;

  GameMatch _match;
  std::array<std::optional<MatchPlayer>, kMatchSeats> _seats;
  std::array<Corvane::ConnectionPtr, kMatchSeats> _connections;
  std::array<bool, kMatchSeats> _takenThisRound{};
  SeedSource _seeds;
};

} // namespace trix
