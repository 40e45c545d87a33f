#pragma once
// The machine-readable results both trix-sim and trix-bot print: one JSON object a line
// per contract, and one with a game's totals. A bot adds the seat it played:
//
//   {"game":1,"contract":3,"chooser":0,"kingdom":"Queens","deal":4711,"scores":[0,-25,-50,0]}
//   {"game":1,"totals":[...]}              (a bot: ...,"seat":2})
//
// Scripts and the pinned game outputs read these bytes: change them only on purpose.

#include <optional>
#include <span>
#include <string>

#include "rules/KingdomType.h"

namespace trix::cli {

struct ContractLine {
  int game = 0;
  int contract = 0; // 1 for the first of the game
  int chooser = -1;
  KingdomType kingdom = KingdomType::None;
  int deal = -1;
  std::span<const int> scores;
  std::optional<int> seat;
};

std::string ContractJson(const ContractLine& line);
std::string TotalsJson(int game, std::span<const int> totals, std::optional<int> seat = std::nullopt);

} // namespace trix::cli
