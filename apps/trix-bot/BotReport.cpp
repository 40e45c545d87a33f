/*
 * Prints a match's results as the table reports them and adds up the totals. The deal's seed and
 * the chooser are stored when they are announced; a finished contract, or one learned of after a
 * rejoin, then goes through Tell, which counts it, adds its scores and prints its line. The end of
 * the match prints the totals once and calls onFinished.
 */
#include "apps/trix-bot/BotReport.h"

#include <cstdio>
#include <sstream>

#include "apps/common/ContractJson.h"

namespace trix {

namespace {

std::string List(const std::vector<int>& values, const char* separator) {
  std::ostringstream text;
  for (std::size_t i = 0; i < values.size(); ++i) text << (i ? separator : "") << values[i];
  return text.str();
}

} // namespace

void BotReport::OnContractEnded(KingdomType kingdom, const std::vector<int>& scores) {
  // The seat is stored now because the totals line reuses it when the table may already be gone.
  _seat = _seatOf();
  Tell(kingdom, scores);
}

void BotReport::OnCardPlayed(int seat, const CardData& /*card*/) {
  if (seat == _seatOf() && onOwnMove) onOwnMove();
}

void BotReport::OnPass(int seat) {
  if (seat == _seatOf() && onOwnMove) onOwnMove();
}

void BotReport::OnRejoined(const std::vector<PlayedContract>& played) {
  _seat = _seatOf();
  // Starts at the count already told: with 5 told and 7 played, only indexes 5 and 6 are printed.
  for (std::size_t c = static_cast<std::size_t>(_contracts); c < played.size(); ++c) {
    _deal = played[c].Seed;
    _chooser = played[c].Chooser;
    Tell(static_cast<KingdomType>(played[c].Kingdom),
         std::vector<int>(played[c].Scores.begin(), played[c].Scores.end()));
  }
}

void BotReport::Tell(KingdomType kingdom, const std::vector<int>& scores) {
  ++_contracts;
  for (std::size_t s = 0; s < scores.size() && s < _totals.size(); ++s) _totals[s] += scores[s];
  std::ostringstream line;
  if (_format == Format::JsonLines) {
    line << cli::ContractJson({.game = 1,
                               .contract = _contracts,
                               .chooser = _chooser,
                               .kingdom = kingdom,
                               .deal = _deal,
                               .scores = scores,
                               .seat = _seat});
  } else {
    line << "contract " << _contracts << "/" << kContracts << ": " << ToString(kingdom) << " chosen by seat "
         << _chooser << ", deal " << _deal << ", scores " << List(scores, " ") << " (I am seat " << _seat << ")";
  }
  std::puts(line.str().c_str());
  // A reader on a pipe gets each line at once, not when the buffer fills.
  std::fflush(stdout);
}

void BotReport::OnGameEnded() {
  // The end can be reported twice, by the table and by the bot's menu handler; the second call
  // does nothing.
  if (_finished) return;
  _finished = true;
  const std::vector<int> totals(_totals.begin(), _totals.end());
  if (_format == Format::JsonLines) {
    std::puts(cli::TotalsJson(1, totals, _seat).c_str());
  } else {
    std::printf("match over: totals %s\n", List(totals, " ").c_str());
  }
  std::fflush(stdout);
  if (onFinished) onFinished();
}

} // namespace trix
