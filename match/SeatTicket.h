#pragma once
// What a client keeps to take its seat back: the game server's address, the seat, its
// token and the name and avatar it sat down with. Kept in the preferences (the windowed
// client) or a file (trix-bot --rejoin-file), as "key=value" lines.

#include <optional>
#include <string>

namespace trix {

struct SeatTicket {
  std::string host;
  int port = 0;
  int seat = -1;
  std::string token;
  std::string name;
  std::string image;

  bool IsValid() const;
  std::string ToText() const;
  // Nothing when the text is no valid ticket.
  static std::optional<SeatTicket> FromText(const std::string& text);
};

} // namespace trix
