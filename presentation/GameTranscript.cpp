/*
 * Writes a running account of a game as lines of text, driven by calls from the table's events.
 * Each chosen contract opens a record that receives its scores when the contract ends, and both
 * the running totals and the final table are summed from those records. Tricks are gathered card
 * by card and printed as one line when scored, while Trix cards are printed as they are laid. A
 * deal must be reported before its contract is chosen, because the contract line shows the deal's
 * seed.
 */
#include "presentation/GameTranscript.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <sstream>
#include <string_view>

#include "rules/CardData.h"

namespace trix {

std::string GameTranscript::SeatName(int seat) const {
  if (seat == 0) return _names[0] == "seat 0" ? "you (seat 0)" : "you";
  // The mask keeps the index within 0 to 3 whatever seat is passed.
  return _names[static_cast<std::size_t>(seat) & 3u];
}

// Takes both verb forms because seat 0 is addressed directly: "you take" but "Omar takes".
std::string GameTranscript::Acts(int seat, std::string_view you, std::string_view other) const {
  std::string text = seat == 0 ? "you " : SeatName(seat) + ' ';
  text += seat == 0 ? you : other;
  return text;
}

int GameTranscript::ColumnWidth() const {
  // Columns are at least 6 wide, or as wide as the longest name, plus 2 for the gap. Heading and
  // Row both use this width, so they line up when given the same lead.
  std::size_t width = 6;
  for (const std::string& name : _names) width = std::max(width, name.size());
  return static_cast<int>(width) + 2;
}

std::string GameTranscript::Heading(int lead) const {
  std::ostringstream out;
  // A width applies only to the next item written, so padding an empty string produces the left
  // margin.
  out << std::setw(lead) << "";
  for (const std::string& name : _names) out << std::setw(ColumnWidth()) << name;
  return out.str();
}

std::string GameTranscript::Row(std::string title, int lead, const std::vector<int>& numbers) const {
  std::ostringstream out;
  out << std::left << std::setw(lead) << title << std::right;
  for (int number : numbers) out << std::setw(ColumnWidth()) << number;
  return out.str();
}

void GameTranscript::Print(const std::string& line) {
  std::fputs(line.c_str(), _out);
  std::fputc('\n', _out);
  // Flushing after every line lets a reader follow the game as it is played, even through a pipe.
  std::fflush(_out);
}

std::string GameTranscript::Name(const CardData& card) const { return _cardName ? _cardName(card) : card.ToString(); }

void GameTranscript::BeginGame(int game) {
  _game = game;
  _contract = 0;
  // Totals are summed from these records, so a new game has to start with none.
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
  // The scores stay empty until OnContractEnded fills them, and an empty list adds nothing to a
  // total.
  _contracts.push_back({chooser, kingdom, {}});
  std::ostringstream out;
  out << "  Contract " << _contract << " of 20: " << Acts(chooser, "choose", "chooses") << ' ' << DisplayName(kingdom)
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
  // Trix has no tricks to collect, so each card gets its own line at once; in other contracts the
  // card waits for OnTrickScored.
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
    // In UTF-8 every byte after a character's first has the top bits 10 and is not counted. A K
    // followed by a heart symbol takes four bytes but counts as 2, so it gets one space of
    // padding.
    for (char c : card) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    out << ' ' << seat << ':' << std::string(width < 3 ? 3 - width : 0, ' ') << card;
  }
  _trickCards.clear();
  if (!actions.empty()) {
    out << "  -> " << Acts(actions.front().LatcheIndex, "take", "takes") << " it";
    // The separator changes only after a score is written, so skipped zero scores leave no stray
    // comma.
    const char* separator = ": ";
    for (const CardAction& action : actions) {
      if (action.Score == 0) continue;
      out << separator << SeatName(action.LatcheIndex) << ' ' << std::showpos << action.Score << std::noshowpos;
      separator = ", ";
    }
  }
  Print(out.str());
}

void GameTranscript::OnContractEnded(KingdomType kingdom, const std::vector<int>& scores) {
  // The scores go to the most recently chosen contract, and this must happen before the totals are
  // added up so that they include it.
  if (!_contracts.empty()) _contracts.back().scores = scores;
  std::vector<int> totals(4, 0);
  for (const Contract& contract : _contracts) {
    for (std::size_t s = 0; s < contract.scores.size() && s < totals.size(); ++s) totals[s] += contract.scores[s];
  }
  constexpr int kLead = 20;
  Print("    " + DisplayName(kingdom) + " scores:");
  Print("    " + Heading(kLead));
  Print("    " + Row("  this contract", kLead, scores));
  Print("    " + Row("  game so far", kLead, totals));
}

void GameTranscript::OnGameEnded() {
  constexpr int kLead = 24;
  Print("  Results of game " + std::to_string(_game));
  Print("  " + Heading(kLead));
  std::vector<int> totals(4, 0);
  for (std::size_t i = 0; i < _contracts.size(); ++i) {
    const Contract& contract = _contracts[i];
    // Every fifth contract opens a round headed by that contract's chooser: index 0 starts round 1
    // and index 5 round 2.
    if (i % 5 == 0) Print("    round " + std::to_string(i / 5 + 1) + ", chosen by " + SeatName(contract.chooser));
    // Both bounds are checked, so a short score list is added as far as it goes and extra entries
    // are ignored.
    for (std::size_t s = 0; s < contract.scores.size() && s < totals.size(); ++s) totals[s] += contract.scores[s];
    Print("  " + Row("    " + DisplayName(contract.kingdom), kLead, contract.scores));
  }
  Print("  " + Row("  totals", kLead, totals));
}

} // namespace trix
