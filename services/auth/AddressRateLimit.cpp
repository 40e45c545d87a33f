/*
 * Limits requests per address with buckets that are topped up from the elapsed time whenever they
 * are touched, so no timer is needed.
 */
#include "services/auth/AddressRateLimit.h"

#include <algorithm>

namespace trix {

bool AddressRateLimit::IsLoopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

void AddressRateLimit::Refill(Bucket& bucket, Clock::time_point now) const {
  const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
  if (elapsed > 0) {
    // At 1200 a minute, half a second adds 0.5 * 1200 / 60 = 10 tokens, capped at burst.
    bucket.tokens = std::min<double>(_settings.burst, bucket.tokens + elapsed * _settings.perMinute / 60.0);
    bucket.updated = now;
  }
}

bool AddressRateLimit::Allow(const std::string& address, Clock::time_point now) {
  if (_settings.perMinute <= 0) return true;
  if (!_settings.limitLoopback && IsLoopback(address)) return true;
  // Prune before taking the reference below, as erasing that bucket would leave it dangling.
  Prune(now);
  auto [it, fresh] = _buckets.try_emplace(address);
  Bucket& bucket = it->second;
  if (fresh) {
    bucket.tokens = std::max(1, _settings.burst);
    bucket.updated = now;
  } else {
    Refill(bucket, now);
  }
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

// Scans at most once every 10 seconds, so most calls skip the full walk.
void AddressRateLimit::Prune(Clock::time_point now) {
  if (now < _nextPrune) return;
  _nextPrune = now + std::chrono::seconds(10);
  for (auto it = _buckets.begin(); it != _buckets.end();) {
    Refill(it->second, now);
    if (it->second.tokens >= _settings.burst)
      it = _buckets.erase(it);
    else
      ++it;
  }
}

} // namespace trix
