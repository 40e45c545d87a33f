#pragma once
// The game server end of an online match of four seats. It seats the players in rounds
// (one round per deal), draws each deal's seed, relays every seat's moves to the other
// three seats and records the cards of the current deal per seat. Beside the relay it
// follows the game itself (MatchGame): with validateMoves a move that does not fit the game
// is dropped and logged instead of relayed.
//
// Seating, per round: a request naming a previous seat that is free in this round takes
// it; any other request takes the lowest seat not yet taken in this round. Once play has
// begun the four seats stay with their connections: a seat's player always gets its own
// seat back, whatever it names, and other connections get none. The round completes, with
// a MatchReady to every player, when all four seats are taken in it. A seat whose player
// leaves before the first MatchReady is freed. A connection that gets no seat (the four
// are taken, or play has begun) is told why at once and closed, and the game server then
// reports that it takes no more players; a connection that takes a held seat back is the
// exception.
//
// After play has begun a departure ends the match for all, unless reconnectSeconds holds
// the seat: then the computer plays it at the table's pace (its moves relayed as a
// person's), the other seats hear that it is away, and its player may take it back with
// the seat token every registration answer carried; the rejoined table gets the history of
// the game. A seat not taken back in time stays with the computer to the end; the match
// ends when no seat has a person left.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match/MatchGame.h"
#include "match/MatchMessages.h"
#include "match/MatchSettings.h"
#include "net/core/PlayerAdmission.h"
#include "net/core/ServerAddon.h"
#include "net/http/Metrics.h"
#include "net/transport/NetworkMessage.h"
#include "rules/ComputerPlayer.h"

namespace engine {
class MainLoop;
}

namespace trix {

class ServerTrixAddon : public Corvane::ServerAddon {
 public:
  // Draws a deal's seed, 0..32766.
  using SeedSource = std::function<std::int16_t()>;

  // Without a source the seed comes from a generator seeded from the clock.
  explicit ServerTrixAddon(SeedSource seeds = {}, MatchSettings settings = {});
  ~ServerTrixAddon() override;

  static constexpr int _PlayersCountPerMatch = kMatchSeats;

  // Takes the main loop of a role server, whose timers pace the computer seats; adds the
  // match counters and the drain work: a contract in play is let finish.
  void OnCreate(Corvane::BaseServer& server) override;
  // The loop for a server that is no role (tests); not owned.
  void SetMainLoop(engine::MainLoop* loop) { _loop = loop; }
  void RegisterNetworkHandlers() override;
  void OnDisconnectedFromBaseServer(const Corvane::ConnectionPtr& connection) override;

  virtual void OnRecievedRegisterRequest(Corvane::NetworkMessage& message);
  virtual void OnRecievedChooseCardRequest(Corvane::NetworkMessage& message);
  virtual void OnRecievedSyncKingdomRequest(Corvane::NetworkMessage& message);
  virtual void OnRecievedSyncDoublesRequest(Corvane::NetworkMessage& message);
  void OnRecievedRejoinRequest(Corvane::NetworkMessage& message);
  void OnRecievedSeatToken(Corvane::NetworkMessage& message);

  bool IsMatchStarted() const { return _match.IsMatchStarted; }
  bool IsMatchEnded() const { return _match.IsMatchEnded; }
  // The seat's record, empty while nobody holds it.
  const std::optional<MatchPlayer>& SeatRecord(int seat) const;
  std::int16_t RandomSeed() const { return _match.RandomSeed; }
  int RegisteredThisRound() const;
  const MatchGame& Game() const { return _game; }
  // The seat's player is gone and the computer plays it (held or given up).
  bool IsSeatAway(int seat) const { return _away.at(static_cast<std::size_t>(seat)); }
  bool IsSeatAbandoned(int seat) const { return _abandoned.at(static_cast<std::size_t>(seat)); }
  // The history a rejoined table would get now.
  MatchHistoryMessage History() const;
  // Between a deal's MatchReady and the first seat asking for the next one.
  bool IsContractInPlay() const;

 protected:
  // A move refused by a check of the server (the wrong seat, a move it cannot accept).
  void CountDroppedMove();

 private:
  void SendMatchReadyMessage();
  // Tells the connection why it gets no seat and closes it.
  void Refuse(const Corvane::ConnectionPtr& connection, Corvane::PlayerRefusal reason);
  // The match record as it travels: the seats taken, in seat order.
  GameMatch MatchRecord() const;
  // The seat held by a connected player of that connection id, or -1.
  int SeatOf(int connectionId) const;
  int SeatFor(const RegisterPlayerRequestMessage& request, int connectionId) const;
  // Frees a seat before the first deal, for the next player to take.
  void FreeSeat(int seat);
  template <class R>
  void RelayToOthers(int senderSeat, std::uint16_t type, const R& record);
  void Log(const std::string& text) const;
  // Whether a move the game refused (or took) still travels; logs a dropped one.
  bool Passes(int seat, const char* what, const std::optional<std::string>& refused);
  void EndMatchForAll();
  // The player list's name of a connection (its user name at the master), or empty.
  std::string UsernameOf(const Corvane::ConnectionPtr& connection) const;
  // Tells the game server whose seats are held, for the master's room list.
  void ReportHeldSeats();
  // Once: how many contracts were played and each seat's total.
  void LogMatchEnd(bool completed);
  void HoldSeat(int seat);
  void AbandonSeat(int seat);
  void RefuseRejoin(const Corvane::ConnectionPtr& connection, const RejoinRequestMessage& request,
                    const std::string& reason);
  // After every move the game took: registers held seats for the next round, paces the computer.
  void AfterMove();
  int NextComputerSeat() const;
  void ScheduleComputer();
  void ComputerMove();
  ComputerPlayer& SeatPlayer(int seat);
  bool HoldsSeats() const;

  struct Counters {
    Corvane::Counter* matchesStarted = nullptr;
    Corvane::Counter* matchesCompleted = nullptr;
    Corvane::Counter* matchesAbandoned = nullptr;
    Corvane::Counter* cardsRelayed = nullptr;
    Corvane::Counter* kingdomsRelayed = nullptr;
    Corvane::Counter* doublesRelayed = nullptr;
    Corvane::Counter* movesDropped = nullptr;
    Corvane::Histogram* relaySeconds = nullptr;
  };

  Counters _counters;
  int _dealsStarted = 0;
  GameMatch _match;
  std::array<std::optional<MatchPlayer>, kMatchSeats> _seats;
  std::array<Corvane::ConnectionPtr, kMatchSeats> _connections;
  std::array<bool, kMatchSeats> _takenThisRound{};
  SeedSource _seeds;
  MatchSettings _settings;
  engine::MainLoop* _loop = nullptr;

  MatchGame _game;
  // A move the game refused travelled anyway (validateMoves off): the copy is no longer the
  // tables' game, so seats are not held and no history is given any more.
  bool _lost = false;
  bool _endLogged = false;
  std::array<std::string, kMatchSeats> _tokens;
  // The user name each seat's player announced itself with.
  std::array<std::string, kMatchSeats> _owners;
  std::array<bool, kMatchSeats> _away{};
  std::array<bool, kMatchSeats> _abandoned{};
  std::array<std::unique_ptr<ComputerPlayer>, kMatchSeats> _computers;
  // The seat tokens presented by connections that have no seat, by connection id.
  std::map<int, SeatTokenMessage> _presented;
};

} // namespace trix
