/*
 * Makes a seat's token from system random bytes and compares two tokens.
 */
#include "match/SeatToken.h"

#include <unistd.h>

#include <array>
#include <cstdint>

#include "match/MatchMessages.h"

namespace trix {

std::string MakeSeatToken() {
  std::array<std::uint8_t, kSeatTokenLength / 2> bytes{};
  if (::getentropy(bytes.data(), bytes.size()) != 0) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  token.reserve(kSeatTokenLength);
  for (std::uint8_t byte : bytes) {
    // High digit first: byte 0xA7 becomes "a7".
    token.push_back(kHex[byte >> 4]);
    token.push_back(kHex[byte & 0xF]);
  }
  return token;
}

bool SameSeatToken(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || a.empty()) return false;
  unsigned difference = 0;
  // Differences are gathered without an early exit, so the time does not depend on where they lie.
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

} // namespace trix
