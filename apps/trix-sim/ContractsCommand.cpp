// trix-sim contracts: values random hands of the chooser with the strong player's own
// playouts, then works out what every set of contracts left in a round is worth when
// each following hand takes the best of them (the rest of the round included).
#include "apps/trix-sim/ContractsCommand.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <string_view>
#include <vector>

#include "ai/Cards.h"
#include "ai/StrongPlayer.h"
#include "apps/common/CommandLine.h"
#include "engine/core/Debug.h"
#include "rules/KingdomType.h"
#include "rules/SeatView.h"

namespace {

using trix::cli::IsOption;
using trix::cli::OptionValue;
using trix::cli::ParseNumber;
using trix::cli::Quoted;

// Puts this command's name in front of the shared helper's message; the result is what the command
// returns as its exit code.
int BadOption(std::string_view message) { return trix::cli::BadOption("trix-sim contracts", message); }

void PrintHelp() {
  std::puts(
      "Usage: trix-sim contracts [--hands N] [--deals D] [--seed S] [--threads T]\n"
      "\n"
      "Deals N random hands to a chooser and values each of the five contracts for each\n"
      "hand as the strong player's contract choice does (D deals of the other hands, each\n"
      "contract played out). Then, for every set of contracts left in a round, the mean\n"
      "over the hands of the best choice among them plus what the set left after it is\n"
      "worth. Prints the mean of each contract and the 32 values as a C++ table.\n"
      "\n"
      "Options:\n"
      "  --hands N    hands (default 2000)\n"
      "  --deals D    deals per hand (default 64)\n"
      "  --seed S     seed of the hands and the deals (default 1)\n"
      "  --threads T  search threads (default 1)\n"
      "  --help       show this text\n"
      "\n"
      "A progress line goes to standard error. Exit codes: 0 done, 2 bad options.");
}

// Collects cards as bits of a mask until 13 different ones are set. A card drawn twice sets a bit
// that is already there, so the count stays and the loop draws again; the number of draws from rng
// therefore varies from hand to hand.
trix::ai::Mask RandomHand(trix::ai::Rng& rng) {
  trix::ai::Mask hand = 0;
  while (trix::ai::Count(hand) < 13) hand |= trix::ai::Bit(rng.Below(52));
  return hand;
}

} // namespace

// Works in two stages: first the player values the five contracts for each random hand, then a
// table over the 32 subsets of contracts is filled from those stored values. The second stage
// plays nothing and draws nothing.
int RunContractsCommand(int argc, char** argv) {
  long long hands = 2000;
  int deals = 64;
  unsigned long long seed = 1;
  int threads = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view text;
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    } else if (IsOption(arg, "--hands")) {
      // The lower bound of 1 matters beyond the message: hands is the divisor of the means and of
      // the progress step, and the size of the values vector.
      if (!OptionValue(argc, argv, i, "--hands", text) || !ParseNumber(text, hands) || hands < 1 || hands > 1000000)
        return BadOption(Quoted("--hands must be a whole number from 1 to 1000000, not ", text));
    } else if (IsOption(arg, "--deals")) {
      if (!OptionValue(argc, argv, i, "--deals", text) || !ParseNumber(text, deals) || deals < 1 || deals > 100000)
        return BadOption(Quoted("--deals must be a whole number from 1 to 100000, not ", text));
    } else if (IsOption(arg, "--seed")) {
      if (!OptionValue(argc, argv, i, "--seed", text) || !ParseNumber(text, seed))
        return BadOption(Quoted("--seed must be a whole number of 0 or more, not ", text));
    } else if (IsOption(arg, "--threads")) {
      if (!OptionValue(argc, argv, i, "--threads", text) || !ParseNumber(text, threads) || threads < 1 || threads > 64)
        return BadOption(Quoted("--threads must be a whole number from 1 to 64, not ", text));
    } else {
      return BadOption(Quoted("unknown option ", arg));
    }
  }
  // Drops the engine's log lines, so they do not mix with the table and the progress.
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  trix::ai::Rng rng(seed);
  trix::ai::StrongPlayer player({.thinkMs = 0.0, .maxDeals = deals, .seed = seed, .threads = threads});
  // The values of all hands are kept, not just their means, because the second stage goes through
  // them again for each subset.
  std::vector<std::array<double, 5>> values(static_cast<std::size_t>(hands));
  std::array<double, 5> means{};
  for (long long h = 0; h < hands; ++h) {
    trix::SeatView view;
    view.Seat = 0;
    view.FirstSeat = 0;
    view.PastKingdoms = {trix::KingdomType::None};
    // Clearing the lowest set bit each time walks the mask from the lowest card number up, so
    // cards 3, 17 and 40 are added in that order.
    for (trix::ai::Mask rest = RandomHand(rng); rest; rest &= rest - 1) {
      trix::CardData card = trix::CardData::FromNumber(trix::ai::Lowest(rest));
      card.PlayerIndex = 0;
      view.MyCards.push_back(card);
    }
    // The values come back in the order of AllKingdoms, so index k names the same contract here,
    // in the bit masks below and in the printed means.
    const std::vector<double> v = player.ContractValues(view, trix::AllKingdoms);
    for (std::size_t k = 0; k < 5; ++k) {
      values[static_cast<std::size_t>(h)][k] = v[k];
      means[k] += v[k] / static_cast<double>(hands);
    }
    // Reports when a tenth of the work is crossed: with 2000 hands at 200, 400 and so on, as 200 *
    // 10 / 2000 is 1 while 199 * 10 / 2000 is 0. With fewer than ten hands each one is reported.
    if ((h + 1) * 10 / hands != h * 10 / hands) std::fprintf(stderr, "contracts: %lld of %lld hands\n", h + 1, hands);
  }
  // By the number of contracts left: a set's value needs those of its smaller sets.
  std::array<double, 32> round{};
  for (int size = 1; size <= 5; ++size) {
    for (unsigned left = 1; left < 32; ++left) {
      if (std::popcount(left) != size) continue;
      double total = 0.0;
      for (const auto& hand : values) {
        // A floor far below real values. left is never 0 here, so at least one contract replaces
        // it.
        double best = -1e18;
        for (std::size_t k = 0; k < 5; ++k) {
          // Taking contract k earns its value for this hand plus the worth of the set without it.
          // For left = 5 (contracts 0 and 2) the candidates are hand[0] + round[4] and hand[2] +
          // round[1], both from the pass for size 1.
          if (left & (1u << k)) best = std::max(best, hand[k] + round[left & ~(1u << k)]);
        }
        total += best;
      }
      // The mean of the best choices, not the best of the means, since the chooser sees the hand
      // first. With two hands valued (10, 0) and (0, 10), each contract alone is worth 5, but the
      // pair is worth 15: either hand takes its 10 and leaves 5.
      round[left] = total / static_cast<double>(hands);
    }
  }
  std::printf("mean value per contract (%lld hands, %d deals each):", hands, deals);
  for (std::size_t k = 0; k < 5; ++k) std::printf(" %s %.1f", trix::ToString(trix::AllKingdoms[k]).c_str(), means[k]);
  std::printf("\ninline constexpr std::array<double, 32> kRoundValues = {\n   ");
  // The position in the table is the mask of contracts left, eight to a line; entry 0, the empty
  // set, stays 0.0.
  for (std::size_t left = 0; left < 32; ++left) std::printf(" %.1f,%s", round[left], left % 8 == 7 ? "\n   " : "");
  std::printf("};\n");
  return 0;
}
