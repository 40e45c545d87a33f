/*
 * Keeps a game's rounds in one vector whose last element is the current round, and derives the
 * chooser, the end of the game and the displayed scores from it. AddKingdomToGameOrder records a
 * contract, AddMatchResult stores its scores, and Maintain then opens the next round once the
 * current one is full. Opening a round also resets the shared list of past contracts.
 */
#include "rules/GameOrder.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "rules/GameConstatnts.h"

namespace trix {

namespace {

constexpr std::size_t kShownResults = 20;

} // namespace

bool GameOrder::IsFirstGame() const {
  return std::all_of(_tolbaOrdered.begin(), _tolbaOrdered.end(), [](const TolbaOrder& r) { return r.IsEmpty(); });
}

int GameOrder::CurrentPlayer(int playersCount) const {
  if (playersCount <= 0) return -1;
  // An empty list counts as round 0. With first seat 2 and four players, the third round gives (2
  // + 2) % 4 = 0.
  const int round = _tolbaOrdered.empty() ? 0 : static_cast<int>(_tolbaOrdered.size()) - 1;
  return (round + _firstPlayerIndex) % playersCount;
}

bool GameOrder::AddKingdomToGameOrder(KingdomType type, int playerCount) {
  if (IsEnd(playerCount)) {
    engine::Debug::LogError("GameEnd");
    return false;
  }
  ++_revision;
  if (_tolbaOrdered.empty()) {
    _tolbaOrdered.emplace_back();
    GameConstatnts::ResetPastKingdoms();
  }
  return _tolbaOrdered.back().AddKingdom(type);
}

void GameOrder::AddMatchResult(std::vector<std::int32_t> result, KingdomType type) {
  if (_tolbaOrdered.empty()) return;
  ++_revision;
  _tolbaOrdered.back().AddMatchResult(std::move(result), type);
}

bool GameOrder::Maintain(int playerCount) {
  if (IsEnd(playerCount)) {
    engine::Debug::Log("OverAll GameEnd Maintain");
    return true;
  }
  if (!_tolbaOrdered.empty() && _tolbaOrdered.back().IsEnd()) {
    ++_revision;
    engine::Debug::Log("TolbaNew");
    _tolbaOrdered.emplace_back();
    GameConstatnts::ResetPastKingdoms();
  }
  return false;
}

bool GameOrder::IsEnd(int playersCount) const {
  // The game has one round per player; all_of alone would already hold for an empty list.
  return playersCount >= 0 && _tolbaOrdered.size() == static_cast<std::size_t>(playersCount) &&
         std::all_of(_tolbaOrdered.begin(), _tolbaOrdered.end(), [](const TolbaOrder& r) { return r.IsEnd(); });
}

std::vector<std::int32_t> GameOrder::GetMatchResult() const {
  std::vector<std::int32_t> numbers;
  for (auto round = _tolbaOrdered.rbegin(); round != _tolbaOrdered.rend() && numbers.size() < kShownResults; ++round) {
    const auto roundNumbers = round->GetMatchResult();
    numbers.insert(numbers.end(), roundNumbers.begin(), roundNumbers.end());
  }
  // Rounds are appended whole, so the last one added can overshoot the limit.
  if (numbers.size() > kShownResults) numbers.resize(kShownResults);
  return numbers;
}

} // namespace trix
