#pragma once
// Message types the messaging layer raises itself, and the payload of its error event.
// Connected, Disconnected and Error are produced locally for a connection's handlers;
// frames of those types arriving from a peer are dropped, so no peer can fake them.

#include <cstdint>

namespace Corvane {

class NetworkMessageType {
 public:
  static constexpr std::uint16_t Connected = 32;
  static constexpr std::uint16_t Disconnected = 33;
  static constexpr std::uint16_t Error = 34;
  static constexpr std::uint16_t SceneChange = 39;

  // True for the types that only the layer itself may raise.
  static constexpr bool IsLocalEvent(std::uint16_t type) {
    return type == Connected || type == Disconnected || type == Error;
  }
};

// Codes carried by an Error event.
enum class NetworkError : std::int32_t {
  Ok = 0,
  BadAddress = 1,  // the address could not be resolved
  NoResources = 2, // no socket or peer could be created
  Timeout = 3,
};

// Payload of an Error event.
struct ErrorMessage {
  std::int32_t errorCode = 0;

  template <class Stream>
  bool Serialize(Stream& s) {
    return s.Int32(errorCode);
  }
};

} // namespace Corvane
