#pragma once
// Why a room could not be created or joined. Sent as int32; the values are part of the
// protocol, and a reader refuses a value outside them.

#include <cstdint>

namespace Corvane {

enum class CreateGameRoomError : std::int32_t { ZoneServerUnavailable = 0 };

// GameExpired: the room has closed. GameNotFound: the master never gave out this id.
enum class JoinGameRoomError : std::int32_t { GameFull = 0, GameExpired = 1, InvalidPassword = 2, GameNotFound = 3 };

// The enumeration's own name, for logs and tools.
inline const char* JoinGameRoomErrorName(JoinGameRoomError error) {
  switch (error) {
    case JoinGameRoomError::GameFull:
      return "GameFull";
    case JoinGameRoomError::GameExpired:
      return "GameExpired";
    case JoinGameRoomError::InvalidPassword:
      return "InvalidPassword";
    case JoinGameRoomError::GameNotFound:
      return "GameNotFound";
  }
  return "unknown";
}

namespace detail {

// Reads or writes an error enumeration as int32, refusing values beyond last.
template <class Stream, class Enum>
bool ErrorCode(Stream& s, Enum& value, Enum last) {
  auto code = static_cast<std::int32_t>(value);
  if (!s.Int32(code)) return false;
  if constexpr (Stream::IsReading) {
    if (code < 0 || code > static_cast<std::int32_t>(last)) return false;
    value = static_cast<Enum>(code);
  }
  return true;
}

} // namespace detail

} // namespace Corvane
