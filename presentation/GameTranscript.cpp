#include "presentation/GameTranscript.h"

#include <array>
#include <iomanip>
#include <sstream>
#include <string_view>

#include "rules/CardData.h"

namespace trix {
namespace {

// Subject and verb: "you lay", "seat 2 lays".
std::string Acts(int seat, std::string_view you, std::string_view other) {
  std::ostringstream out;
  if (seat == 0) {
    out << "you " << you;
  } else {
    out << "seat " << seat << ' ' << other;
  }
  return out.str();
}

std::string Seat(int seat) {
  std::ostringstream out;
  if (seat == 0) {
    out << "you (seat 0)";
  } else {
    out << "seat " << seat;
  }
  return out.str();
}

} // namespace

void GameTranscript::Print(const std::string& line) {
  std::fputs(line.c_str(), _out);
  std::fputc('\n', _out);
  std::fflush(_out);
}

std::string GameTranscript::Name(const CardData& card) const { return _cardName ? _cardName(card) : card.ToString(); }

void GameTranscript::BeginGame(int game) {
  _game = game;
  _contract = 0;
  _contracts.clear();
  std::ostringstream out;
  out << "Game " << game;
  Print(out.str());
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
  std::ostringstream out;
  out << "  Contract " << _contract << " of 20: " << Acts(chooser, "choose", "chooses") << ' ' << ToString(kingdom)
      << " (deal " << _seed << ")";
  Print(out.str());
}

void GameTranscript::OnDoubled(int seat, const std::vector<const CardData*>& cards) {
  std::ostringstream out;
  out << "    " << Acts(seat, "double", "doubles");
  for (const CardData* card : cards) out << ' ' << Name(*card);
  Print(out.str());
}

void GameTranscript::OnCardPlayed(int seat, const CardData& card) {
  if (_kingdom == KingdomType::Trix) {
    std::ostringstream out;
    out << "    " << Acts(seat, "lay", "lays") << ' ' << Name(card);
    Print(out.str());
    return;
  }
  _trickCards.emplace_back(seat, Name(card));
}

void GameTranscript::OnPass(int seat) {
  std::ostringstream out;
  out << "    " << Acts(seat, "pass", "passes");
  Print(out.str());
}

void GameTranscript::OnTrickScored(const std::vector<CardAction>& actions) {
  ++_trick;
  std::ostringstream out;
  out << "    trick " << std::setw(2) << _trick << ":";
  for (const auto& [seat, card] : _trickCards) {
    // Padded to three columns by characters, not bytes, so suit symbols line up too.
    std::size_t width = 0;
    for (char c : card) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    out << ' ' << seat << ':' << std::string(width < 3 ? 3 - width : 0, ' ') << card;
  }
  _trickCards.clear();
  if (!actions.empty()) {
    out << "  -> " << Acts(actions.front().LatcheIndex, "take", "takes") << " it";
    const char* separator = ": ";
    for (const CardAction& action : actions) {
      if (action.Score == 0) continue;
      out << separator << Seat(action.LatcheIndex) << ' ' << std::showpos << action.Score << std::noshowpos;
      separator = ", ";
    }
  }
  Print(out.str());
}

void GameTranscript::OnContractEnded(KingdomType kingdom, const std::vector<int>& scores) {
  std::ostringstream out;
  out << "    " << ToString(kingdom) << " scores:";
  for (int score : scores) out << ' ' << std::setw(5) << score;
  Print(out.str());
  if (!_contracts.empty()) _contracts.back().scores = scores;
}

void GameTranscript::OnGameEnded() {
  std::ostringstream head;
  head << "  Results of game " << _game << "\n" << std::setw(24) << "";
  for (int s = 0; s < 4; ++s) head << std::setw(7) << "seat " << s;
  Print(head.str());
  std::array<int, 4> totals{};
  for (std::size_t i = 0; i < _contracts.size(); ++i) {
    const Contract& contract = _contracts[i];
    std::ostringstream out;
    if (i % 5 == 0) out << "    round " << i / 5 + 1 << ", chosen by " << Seat(contract.chooser) << "\n";
    out << "      " << std::left << std::setw(18) << ToString(contract.kingdom) << std::right;
    for (std::size_t s = 0; s < contract.scores.size() && s < totals.size(); ++s) {
      totals[s] += contract.scores[s];
      out << std::setw(8) << contract.scores[s];
    }
    Print(out.str());
  }
  std::ostringstream out;
  out << "    " << std::left << std::setw(20) << "totals" << std::right;
  for (int total : totals) out << std::setw(8) << total;
  Print(out.str());
}

} // namespace trix
