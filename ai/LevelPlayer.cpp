/*
 * Passes the three kinds of decision on to the player whose name the level callback returns at
 * that moment, so a new level counts from the next decision on.
 */
#include "ai/LevelPlayer.h"

namespace trix::ai {

LevelPlayer::LevelPlayer(std::function<std::string()> level, std::uint64_t seed)
    : _level(std::move(level)), _seed(seed) {}

ComputerPlayer& LevelPlayer::Current() {
  std::string name = _level ? _level() : std::string("easy");
  // The name is replaced before the lookup because MakeComputerPlayer returns null for a name it
  // does not know, and Current dereferences what the map holds.
  if (!IsComputerPlayerName(name)) name = "easy";
  auto found = _players.find(name);
  if (found == _players.end())
    found = _players.emplace(name, MakeComputerPlayer(name, ThinkBudget{.threads = 0}, _seed)).first;
  return *found->second;
}

const CardData* LevelPlayer::ChooseCard(const SeatView& view) { return Current().ChooseCard(view); }

KingdomType LevelPlayer::ChooseContract(const SeatView& view) { return Current().ChooseContract(view); }

std::vector<int> LevelPlayer::ChooseDoubles(const SeatView& view, std::span<const CardData> possible) {
  return Current().ChooseDoubles(view, possible);
}

} // namespace trix::ai
