#pragma once
// The game's client facade: the client API with the game's addons on both connections. It
// also keeps the ticket of the seat the current game server gave (address, seat, token),
// so a lost connection or a restarted program can take the seat back.

#include <functional>
#include <optional>

#include "match/SeatTicket.h"
#include "net/client/ClientAPI.h"

namespace trix {

class TrixClientAPI : public Corvane::ClientAPI {
 public:
  using Corvane::ClientAPI::ClientAPI;

  void SetupDefaultMasterServerClientAddons() override;
  // Replaces the game chat and match addons of the previous game server connection with
  // those of this one.
  void SetupDefaultGameClientAddons() override;

  // As the client API's, remembering the address for the seat's ticket.
  void JoinGameServer(const std::string& ip, int port, std::function<void()> onConnected);

  const std::optional<SeatTicket>& Ticket() const { return _ticket; }
  void SetTicket(std::optional<SeatTicket> ticket) { _ticket = std::move(ticket); }
  // The seat is lost, or a new game begins: the ticket goes (onTicketLost tells the keeper).
  void ForgetTicket() {
    if (!_ticket) return;
    _ticket.reset();
    if (onTicketLost) onTicketLost();
  }
  // A new ticket was given (to keep it across a restart).
  std::function<void(const SeatTicket&)> onTicket;
  // The seat of the ticket is lost for good (to forget the kept ticket).
  std::function<void()> onTicketLost;

 private:
  std::string _gameHost;
  int _gamePort = 0;
  std::optional<SeatTicket> _ticket;
};

} // namespace trix
