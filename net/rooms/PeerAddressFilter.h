#pragma once
// Which peer addresses may send a server-to-server request (a zone registering, a master
// asking for a room, a game server asking to be destroyed, a zone handing a room over).
// Entries are addresses as the transport reports them ("10.0.0.7") or the word
// "loopback" (127.0.0.0/8 and ::1). An empty list allows nobody.

#include <string>
#include <string_view>
#include <vector>

namespace Corvane {

// The registration id the example configuration files ship with: a fleet that kept it
// has no secret, so the master takes rooms with it from this machine only.
inline constexpr std::string_view kPlaceholderRegistrationId = "change-me-to-a-long-random-text";

class PeerAddressFilter {
 public:
  PeerAddressFilter() = default;
  explicit PeerAddressFilter(std::vector<std::string> allowed) : _allowed(std::move(allowed)) {}
  // The default of a setting left out: loopback and one configured address.
  static PeerAddressFilter LoopbackAnd(const std::string& address) { return PeerAddressFilter({"loopback", address}); }

  bool Allows(std::string_view address) const;
  const std::vector<std::string>& Entries() const { return _allowed; }

  static bool IsLoopback(std::string_view address);

 private:
  std::vector<std::string> _allowed;
};

} // namespace Corvane
