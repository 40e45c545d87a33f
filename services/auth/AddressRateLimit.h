#pragma once
// AddressRateLimit: a token bucket per remote address for the requests that cost a
// password derivation (logins and registrations). Each address may burst up to `burst`
// requests and then `perMinute` a minute (the default, 1200, is 20 a second, for many
// players behind one shared address); loopback is unlimited unless limitLoopback, so
// local tools and tests are never refused. perMinute 0 turns the limit off.

#include <chrono>
#include <string>
#include <unordered_map>

namespace trix {

class AddressRateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  struct Settings {
    int perMinute = 1200;
    int burst = 40;
    bool limitLoopback = false;
  };

  AddressRateLimit() = default;
  explicit AddressRateLimit(Settings settings) : _settings(settings) {}

  // Takes one request from address's bucket; false when it is empty.
  bool Allow(const std::string& address, Clock::time_point now = Clock::now());

  static bool IsLoopback(const std::string& address);
  std::size_t TrackedAddresses() const { return _buckets.size(); }

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point updated;
  };
  void Refill(Bucket& bucket, Clock::time_point now) const;
  // Forgets buckets that have filled up again, so the table holds only busy addresses.
  void Prune(Clock::time_point now);

  Settings _settings;
  std::unordered_map<std::string, Bucket> _buckets;
  Clock::time_point _nextPrune;
};

} // namespace trix
