#include "frontend/RoomRoster.h"

#include <charconv>
#include <limits>

namespace trix {
namespace {

// Plain decimal digits only ("+1", "-1", " 1" are not indices); too large for an int reads
// as an index without a picture.
bool ReadIndex(std::string_view piece, int& index) {
  if (piece.empty()) return false;
  for (char c : piece) {
    if (c < '0' || c > '9') return false;
  }
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), index);
  if (error == std::errc::result_out_of_range) index = std::numeric_limits<int>::max();
  return end == piece.data() + piece.size() || error == std::errc::result_out_of_range;
}

} // namespace

RoomRoster RoomRoster::Parse(std::string_view roomName) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t comma = roomName.find(',');
    pieces.push_back(roomName.substr(0, comma));
    if (comma == std::string_view::npos) break;
    roomName.remove_prefix(comma + 1);
  }
  // Every entry ends with a comma: the piece after the last one is not part of the roster,
  // and what comes before it must pair up as name, index.
  pieces.pop_back();
  RoomRoster roster;
  if (pieces.size() % 2 != 0) return roster;
  for (std::size_t i = 0; i < pieces.size(); i += 2) {
    int index = 0;
    if (!ReadIndex(pieces[i + 1], index)) return {};
    roster.names.emplace_back(pieces[i]);
    roster.indices.push_back(index);
  }
  return roster;
}

std::string RoomRoster::Entry(std::string_view playerName, int avatarIndex) {
  std::string entry(playerName);
  entry += ',';
  entry += std::to_string(avatarIndex);
  entry += ',';
  return entry;
}

} // namespace trix
