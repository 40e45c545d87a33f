// The command-line helpers every executable reads its options with.
#include "apps/common/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using trix::cli::IsOption;
using trix::cli::OptionValue;
using trix::cli::ParseHostPort;
using trix::cli::ParseNumber;
using trix::cli::ParseSize;

TEST(CommandLineTest, ANumberIsTheWholeWordInTheTypesRange) {
  struct Case {
    const char* text;
    // An empty optional marks a word that must be refused whole: a leading plus, a blank on either
    // side, trailing letters, a hex prefix, or 99999999999, which is past a 32-bit int.
    std::optional<int> whole;
  };
  const Case cases[] = {
      {"42", 42},
      {"-7", -7},
      {"0", 0},
      {"", std::nullopt},
      {" 4", std::nullopt},
      {"4 ", std::nullopt},
      {"+4", std::nullopt},
      {"4x", std::nullopt},
      {"0x10", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    // No accepted row expects -1, so finding it afterwards shows that a refused word wrote
    // nothing, not even the 4 of "4x".
    int value = -1;
    EXPECT_EQ(ParseNumber(std::string(c.text), value), c.whole.has_value()) << c.text;
    // A refused word leaves the value as it was.
    EXPECT_EQ(value, c.whole.value_or(-1)) << c.text;
  }
  std::uint64_t seed = 0;
  EXPECT_FALSE(ParseNumber("-1", seed)) << "an unsigned option must not wrap a minus round";
  // This is 2^64 - 1, the largest value the type holds, so the full unsigned range must parse.
  EXPECT_TRUE(ParseNumber("18446744073709551615", seed));
  double speed = 0;
  EXPECT_TRUE(ParseNumber("2.5", speed));
  EXPECT_EQ(speed, 2.5);
  EXPECT_FALSE(ParseNumber("2.5s", speed));
}

TEST(CommandLineTest, EveryOptionTakesItsValueAfterASpaceOrAnEqualsSign) {
  struct Case {
    std::vector<std::string> words;
    bool read;
    const char* value;
    // With "--seed" "5" the index moves to 1, the value's own word, so a caller's loop increment
    // then steps past it; "--seed=5" is a single word and leaves it at 0.
    int next; // the index after the option
  };
  const Case cases[] = {
      {{"--seed", "5"}, true, "5", 1}, {{"--seed=5"}, true, "5", 0},
      {{"--seed="}, true, "", 0}, // the caller refuses an empty value as it refuses any bad one
      {{"--seed"}, false, "", 0},      {{"--seedling=5"}, false, "", 0},
      {{"--see=5"}, false, "", 0},
  };
  for (const Case& c : cases) {
    // argv needs writable char pointers, so each row is copied; the pointers reach into these
    // strings, which must stay unresized while argv is in use.
    std::vector<std::string> words = c.words;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    int i = 0;
    std::string_view value;
    EXPECT_EQ(OptionValue(static_cast<int>(argv.size()), argv.data(), i, "--seed", value), c.read) << c.words[0];
    // Refused rows expect "", so a failed match must leave the view empty as it started.
    EXPECT_EQ(value, c.value) << c.words[0];
    EXPECT_EQ(i, c.next) << c.words[0];
  }
  EXPECT_TRUE(IsOption("--ai", "--ai"));
  EXPECT_TRUE(IsOption("--ai=strong", "--ai"));
  EXPECT_FALSE(IsOption("--aim", "--ai"));
}

TEST(CommandLineTest, AnAddressNeedsAHostAndAPortOfOneToAllOnes) {
  struct Case {
    const char* text;
    const char* host; // nullptr: refused
    int port;
  };
  // The host ends at the last colon, so "::1:9000" gives "::1" and 9000; ports 1 and 65535 pass
  // while 0 and 65536 fail.
  const Case cases[] = {
      {"127.0.0.1:8000", "127.0.0.1", 8000},
      {"h:1", "h", 1},
      {"h:65535", "h", 65535},
      {"::1:9000", "::1", 9000},
      {"h:0", nullptr, 0},
      {"h:65536", nullptr, 0},
      {":8000", nullptr, 0},
      {"h:", nullptr, 0},
      {"h", nullptr, 0},
      {"h:80x", nullptr, 0},
      {"h:-1", nullptr, 0},
  };
  for (const Case& c : cases) {
    const auto address = ParseHostPort(c.text);
    ASSERT_EQ(address.has_value(), c.host != nullptr) << c.text;
    if (!address) continue;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
}

TEST(CommandLineTest, ASizeIsTwoNumbersInRange) {
  struct Case {
    const char* text;
    // Zero can stand for refusal because the smallest width accepted here is 200.
    int width; // 0: refused
    int height;
  };
  const Case cases[] = {
      {"1280x720", 1280, 720}, {"200x8192", 200, 8192}, {"199x720", 0, 0},  {"1280x8193", 0, 0},
      {"1280x", 0, 0},         {"x720", 0, 0},          {"1280*720", 0, 0}, {"1280x720x2", 0, 0},
  };
  for (const Case& c : cases) {
    // Both limits are inclusive and apply to each side: 200x8192 passes, 199 fails as a width and
    // 8193 as a height.
    const auto size = ParseSize(c.text, 200, 8192);
    ASSERT_EQ(size.has_value(), c.width != 0) << c.text;
    if (!size) continue;
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
  }
}

} // namespace
