#pragma once
// SendPlayerDataMessage: a client tells a game server who it is.

#include <string>

namespace Corvane {

struct SendPlayerDataMessage {
  std::string username;
  std::string gameName;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.String(username) && s.String(gameName);
  }
};

} // namespace Corvane
