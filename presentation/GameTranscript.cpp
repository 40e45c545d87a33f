#include "presentation/GameTranscript.h"

#include <array>

#include "rules/CardData.h"

namespace trix {
namespace {

std::string Seat(int seat) { return seat == 0 ? "you (seat 0)" : "seat " + std::to_string(seat); }

std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

} // namespace

void GameTranscript::Print(const std::string& line) {
  std::fputs(line.c_str(), _out);
  std::fputc('\n', _out);
  std::fflush(_out);
}

void GameTranscript::BeginGame(int game) {
  _game = game;
  _contract = 0;
  _contracts.clear();
  Print("Game " + std::to_string(game));
}

void GameTranscript::OnDeal(int seed) {
  _seed = seed;
  _trick = 0;
  _trickCards.clear();
}

void GameTranscript::OnContractChosen(int chooser, KingdomType kingdom) {
  ++_contract;
  _kingdom = kingdom;
  _contracts.push_back({chooser, kingdom, {}});
  Print("  Contract " + std::to_string(_contract) + " of 20: " + Seat(chooser) + " chooses " + ToString(kingdom) +
        " (deal " + std::to_string(_seed) + ")");
}

void GameTranscript::OnDoubled(int seat, const std::vector<const CardData*>& cards) {
  std::string line = "    " + Seat(seat) + " doubles";
  for (const CardData* card : cards) line += " " + card->ToString();
  Print(line);
}

void GameTranscript::OnCardPlayed(int seat, const CardData& card) {
  if (_kingdom == KingdomType::Trix) {
    Print("    " + Seat(seat) + " lays " + card.ToString());
    return;
  }
  _trickCards.emplace_back(seat, card.ToString());
}

void GameTranscript::OnPass(int seat) { Print("    " + Seat(seat) + " passes"); }

void GameTranscript::OnTrickScored(const std::vector<CardAction>& actions) {
  ++_trick;
  std::string line = "    trick " + Padded(std::to_string(_trick), 2) + ":";
  for (const auto& [seat, card] : _trickCards) line += " " + std::to_string(seat) + ":" + Padded(card, 3);
  _trickCards.clear();
  if (!actions.empty()) {
    line += "  -> " + Seat(actions.front().LatcheIndex);
    for (const CardAction& action : actions) {
      if (action.Score != 0) line += ", " + Seat(action.LatcheIndex) + " " + std::to_string(action.Score);
    }
  }
  Print(line);
}

void GameTranscript::OnContractEnded(KingdomType kingdom, const std::vector<int>& scores) {
  std::string line = "    " + ToString(kingdom) + " scores:";
  for (int score : scores) line += " " + Padded(std::to_string(score), 5);
  Print(line);
  if (!_contracts.empty()) _contracts.back().scores = scores;
}

void GameTranscript::OnGameEnded() {
  Print("  Results of game " + std::to_string(_game));
  Print("    " + Padded("", 20) + Padded("seat 0", 8) + Padded("seat 1", 8) + Padded("seat 2", 8) +
        Padded("seat 3", 8));
  std::array<int, 4> totals{};
  for (std::size_t i = 0; i < _contracts.size(); ++i) {
    const Contract& contract = _contracts[i];
    if (i % 5 == 0) Print("    round " + std::to_string(i / 5 + 1) + ", chosen by " + Seat(contract.chooser));
    std::string line = "      " + ToString(contract.kingdom);
    line.resize(24, ' ');
    for (std::size_t s = 0; s < contract.scores.size() && s < totals.size(); ++s) {
      totals[s] += contract.scores[s];
      line += Padded(std::to_string(contract.scores[s]), 8);
    }
    Print(line);
  }
  std::string line = "    totals";
  line.resize(24, ' ');
  for (int total : totals) line += Padded(std::to_string(total), 8);
  Print(line);
}

} // namespace trix
