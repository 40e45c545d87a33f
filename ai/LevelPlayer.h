#pragma once
// The computer seats of a person's game: at every decision it asks which level is chosen
// (the menu may change it between games) and forwards to a player of that name, made once
// per name. Unknown names play as the built-in player. It thinks on the cores the machine
// leaves idle.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ai/MakeComputerPlayer.h"
#include "rules/ComputerPlayer.h"

namespace trix::ai {

class LevelPlayer final : public ComputerPlayer {
 public:
  LevelPlayer(std::function<std::string()> level, std::uint64_t seed);

  const CardData* ChooseCard(const SeatView& view) override;
  KingdomType ChooseContract(const SeatView& view) override;
  std::vector<int> ChooseDoubles(const SeatView& view, std::span<const CardData> possible) override;

 private:
  ComputerPlayer& Current();
  std::function<std::string()> _level;
  std::uint64_t _seed;
  std::map<std::string, std::unique_ptr<ComputerPlayer>, std::less<>> _players;
};

} // namespace trix::ai
