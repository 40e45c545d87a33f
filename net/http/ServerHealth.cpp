/*
 * Answers readiness and drain questions by running the registered checks in the order they were
 * added, stopping at the first hit; draining skips the readiness checks.
 */
#include "net/http/ServerHealth.h"

#include <algorithm>

namespace Corvane {

std::optional<std::string> ServerHealth::NotReadyReason() const {
  if (_draining) return "draining";
  for (const auto& check : _checks) {
    if (auto reason = check()) return reason;
  }
  return std::nullopt;
}

bool ServerHealth::DrainBusy() const {
  return std::any_of(_work.begin(), _work.end(), [](const DrainWork& busy) { return busy(); });
}

} // namespace Corvane
