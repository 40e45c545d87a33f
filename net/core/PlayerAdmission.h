#pragma once
// What a game server accepts of a player, and the answer it gives, at once, to one it
// cannot seat: a NotifyPlayerRefused with the reason, then the connection is closed.
// The limits keep every record built from a player's name and avatar (the match record
// of four seats, a room's roster) inside one frame.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Corvane {

// The client's own limit for the name it types, in characters (whole UTF-8 sequences).
inline constexpr int kMaxPlayerNameCharacters = 16;
// The same limit in bytes: four bytes is the longest UTF-8 sequence.
inline constexpr std::size_t kMaxPlayerNameBytes = 4 * kMaxPlayerNameCharacters;
// An avatar travels as its index in decimal text.
inline constexpr std::size_t kMaxAvatarTextBytes = 4;
// One roster entry: name, comma, avatar, comma.
inline constexpr std::size_t kMaxRosterEntryBytes = kMaxPlayerNameBytes + kMaxAvatarTextBytes + 2;

// Characters of a UTF-8 text (bytes that do not continue a sequence).
inline int Utf8Characters(std::string_view text) {
  int count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

inline bool PlayerNameFits(std::string_view name) {
  return name.size() <= kMaxPlayerNameBytes && Utf8Characters(name) <= kMaxPlayerNameCharacters;
}

enum class PlayerRefusal : std::int32_t {
  GameFull = 0,
  GameStarted = 1,
  NameTooLong = 2,
};
inline constexpr std::int32_t kLastPlayerRefusal = 2;

struct NotifyPlayerRefusedMessage {
  PlayerRefusal reason = PlayerRefusal::GameFull;

  template <class Stream>
  bool Serialize(Stream& s) {
    auto value = static_cast<std::int32_t>(reason);
    if (!s.Int32(value, 0, kLastPlayerRefusal)) return false;
    reason = static_cast<PlayerRefusal>(value);
    return true;
  }
};

// The text a player is shown, and an operator reads in the log.
inline std::string_view PlayerRefusalText(PlayerRefusal reason) {
  switch (reason) {
    case PlayerRefusal::GameFull:
      return "This game is full";
    case PlayerRefusal::GameStarted:
      return "This game has already started";
    case PlayerRefusal::NameTooLong:
      return "This player name is too long";
  }
  return "";
}

} // namespace Corvane
