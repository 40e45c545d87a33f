#pragma once
// The players seated in a room, read from the room's name: a run of entries, each a player
// name, ",", an avatar index in decimal and ",".
//
//   RoomRoster::Parse("Ali,2,Mona,0,") -> names {"Ali", "Mona"}, indices {2, 0}
//   RoomRoster::Entry(name, index)     -> "name,index,"
//
// Text after the last comma is not part of the roster. A name that does not follow the
// convention (a player name with a comma in it, so that an index is not a decimal number or
// a name has no index) is no roster at all: Parse
// gives no entries and the lobby shows the name as plain text with the default seats, so a
// stray comma can never shift the other players into the wrong seats. An index that is a
// number but has no picture is kept; the room button leaves that seat's picture as it is.

#include <string>
#include <string_view>
#include <vector>

namespace trix {

struct RoomRoster {
  std::vector<std::string> names;
  std::vector<int> indices;

  static RoomRoster Parse(std::string_view roomName);
  static std::string Entry(std::string_view playerName, int avatarIndex);
};

} // namespace trix
