#pragma once
// A zone tells the master where it can be reached for new rooms.

#include <cstdint>
#include <string>

namespace Corvane {

struct RegisterZoneServerMessage {
  std::string ip;
  std::int32_t port = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.String(ip) && s.Packed(port);
  }
};

} // namespace Corvane
