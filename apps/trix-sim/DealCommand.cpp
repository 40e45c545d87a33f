/*
 * Deals the cards of one or more seeds and prints the four hands of each, as readable text or as
 * card numbers. The arguments are read completely before the first deal, so a bad option or seed
 * anywhere ends the command with status 2 and no hands printed, and a format given after the seeds
 * still applies to all of them. Help is the exception: it is printed as soon as it is met. One
 * deck is then initialized again for each seed, in the order given, and printed from its card
 * list.
 */
#include "apps/trix-sim/DealCommand.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/CommandLine.h"
#include "rules/CardManager.h"

namespace {

// Seeds a table can draw: the deal's counter is 16-bit and the servers never draw 0x7FFF.
constexpr int kMaxSeed = 32766;

void PrintHelp() {
  std::puts(
      "Usage: trix-sim deal [--format=text|numbers] SEED [SEED...]\n"
      "\n"
      "Prints the four hands that each SEED (0 to 32766) deals; every device given\n"
      "the same seed deals the same hands.\n"
      "\n"
      "Options:\n"
      "  --format=text     (default) for a person: one line per seat, the cards as\n"
      "                    suit letter and rank as the game writes it (S spades,\n"
      "                    H hearts, D diamonds, T caro, that is clubs; 2 to 10, J jack,\n"
      "                    Q queen, K king, A ace), e.g. SA HK T10\n"
      "  --format=numbers  one line per seed: SEED|c,c,...|c,c,...|c,c,...|c,c,...\n"
      "                    the card numbers (13 * suit + rank - 2) of seats 0 to 3 in\n"
      "                    hand order\n"
      "  --help            show this text");
}

enum class Format { Text, Numbers };

// The text is read into an int and checked against the range there, so the later cast to 16 bits
// cannot change the value. seed may have been written even when the result is false.
bool ParseSeed(std::string_view text, int& seed) {
  return trix::cli::ParseNumber(text, seed) && seed >= 0 && seed <= kMaxSeed;
}

// Suit letter and the rank as the table writes it: "SA", "HK", "T10".
std::string CardText(const trix::CardData& card) {
  static constexpr const char* kSuits[] = {"S", "H", "D", "T"};
  static constexpr const char* kFaces[] = {"J", "Q", "K", "A"};
  const int suit = static_cast<int>(card.CardType);
  const int rank = card.CardPrintedNumber;
  // A suit outside the four letters becomes "?" instead of reading past the table.
  std::string text = suit >= 0 && suit < 4 ? kSuits[suit] : "?";
  // Ranks 11 to 14 index the face letters from 0, so 14 gives kFaces[3], "A"; other ranks are
  // written as digits.
  text += rank >= 11 && rank <= 14 ? std::string(kFaces[rank - 11]) : std::to_string(rank);
  return text;
}

// Relies on the deck holding the hands one after another, 13 cards per seat: the third card of
// seat 2 is at 2 * 13 + 2 = 28.
void PrintDeal(int seed, const trix::CardManager& deck, Format format) {
  const auto cards = deck.Cards();
  if (format == Format::Numbers) {
    std::string line = std::to_string(seed);
    for (int seat = 0; seat < 4; ++seat) {
      line += '|';
      for (int k = 0; k < 13; ++k) {
        if (k > 0) line += ',';
        line += std::to_string(cards[static_cast<std::size_t>(seat * 13 + k)].CardNumber);
      }
    }
    std::puts(line.c_str());
    return;
  }
  std::printf("seed %d\n", seed);
  for (int seat = 0; seat < 4; ++seat) {
    std::printf("  seat %d:", seat);
    for (int k = 0; k < 13; ++k) std::printf(" %s", CardText(cards[static_cast<std::size_t>(seat * 13 + k)]).c_str());
    std::putchar('\n');
  }
}

} // namespace

int RunDealCommand(int argc, char** argv) {
  Format format = Format::Text;
  std::vector<int> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    if (arg == "--format=numbers") {
      format = Format::Numbers;
    } else if (arg == "--format=text") {
      format = Format::Text;
    } else if (arg.starts_with("--format=")) {
      // Skips the option name so that the message quotes just the value.
      std::fprintf(stderr, "trix-sim deal: unknown format '%s'; use --format=text or --format=numbers\n",
                   argv[i] + std::strlen("--format="));
      return 2;
    } else if (arg.starts_with("-") && arg.size() > 1 && !(arg[1] >= '0' && arg[1] <= '9')) {
      std::fprintf(stderr, "trix-sim deal: unknown option '%s'; run trix-sim deal --help\n", argv[i]);
      return 2;
    } else {
      // A minus sign followed by a digit gets here rather than to the unknown option message, so
      // "-5" is reported as not being a seed.
      int seed = 0;
      if (!ParseSeed(arg, seed)) {
        std::fprintf(stderr, "trix-sim deal: '%s' is not a seed; a seed is a whole number from 0 to %d\n", argv[i],
                     kMaxSeed);
        return 2;
      }
      seeds.push_back(seed);
    }
  }
  if (seeds.empty()) {
    std::fputs("trix-sim deal: no seed given; run trix-sim deal --help\n", stderr);
    return 2;
  }
  trix::CardManager deck;
  for (int seed : seeds) {
    // The cast fits: the largest seed accepted is 32766, below the 16-bit limit of 32767.
    deck.Initialize(static_cast<std::int16_t>(seed));
    PrintDeal(seed, deck, format);
  }
  return 0;
}
