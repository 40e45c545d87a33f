#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace trix {

// The contract scores of seats 0, 1, 2, 3 of one played contract.
class MatchResult {
 public:
  explicit MatchResult(std::vector<std::int32_t> result) : _matchResult(std::move(result)) {}

  const std::vector<std::int32_t>& GetResult() const { return _matchResult; }

 private:
  std::vector<std::int32_t> _matchResult;
};

} // namespace trix
