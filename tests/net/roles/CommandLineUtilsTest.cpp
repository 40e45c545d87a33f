// Command-line helpers: finding an option's value, parsing numbers, setters that keep their
// value without a usable option.
#include "net/settings/CommandLineUtils.h"

#include <gtest/gtest.h>

namespace Corvane {
namespace {

// Drives the lookup, number parsing and setters with fixed argument lists and compares the results
// with tables of expected values. The first two tests call the lookup and the parser on their own.
// The third goes through the setters, which combine them: a missing value or a text that is no
// number leaves the caller's variable alone. The last covers the setter that takes no list and
// reads the stored one, which is static state shared by the tests in this process.
struct LookupCase {
  const char* what;
  Arguments arguments;
  const char* name;
  std::optional<std::string> expected;
};

// An option in last place has no element after it, so the lookup yields nothing, the same as for
// an absent option.
TEST(CommandLineUtils, GetArgumentTakesTheElementAfterTheFirstUsableOccurrence) {
  const LookupCase cases[] = {
      {"missing", {"trix-master", "-port", "1"}, "-ip", std::nullopt},
      {"value follows", {"trix-master", "-ip", "10.0.0.1"}, "-ip", "10.0.0.1"},
      {"last element is skipped", {"trix-master", "-port", "1", "-ip"}, "-ip", std::nullopt},
      {"first occurrence wins", {"trix-master", "-ip", "a", "-ip", "b"}, "-ip", "a"},
      {"option word taken as value", {"trix-master", "-ip", "-port", "9000"}, "-ip", "-port"},
      {"value may be read as an option", {"trix-master", "-ip", "-port", "9000"}, "-port", "9000"},
      {"program name is an element", {"-ip", "x"}, "-ip", "x"},
      {"ordinal comparison", {"trix-master", "-IP", "x"}, "-ip", std::nullopt},
      {"empty list", {}, "-ip", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandLineUtils::GetArgument(c.arguments, c.name), c.expected) << c.what;
  }
}

TEST(CommandLineUtils, ParseIntAcceptsOnlyA32BitDecimal) {
  // The lowest value is written as -2147483647 - 1 because the literal 2147483648 does not fit an
  // int.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"8000", 8000},
      {" 42\t", 42},
      {"+7", 7},
      {"-1", -1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
      {"abc", std::nullopt},
  };
  // Quotes in the failure message keep blank inputs visible.
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(CommandLineUtils::ParseInt(text), expected) << '"' << text << '"';
}

TEST(CommandLineUtils, SettersKeepTheValueWithoutAUsableOption) {
  // Two options are unusable in different ways: "-port" has a value that is no number, and
  // "-master-ip" stands last without one.
  const Arguments arguments{"trix-zone", "-port", "abc", "-master-port", "8100", "-ip", "10.1.1.1", "-master-ip"};
  int port = 9000;
  int masterPort = 8000;
  std::string ip = "127.0.0.1";
  std::string masterIp = "127.0.0.1";
  CommandLineUtils::SetToIntArgumentIfAny(arguments, "-port", port);
  CommandLineUtils::SetToIntArgumentIfAny(arguments, "-master-port", masterPort);
  CommandLineUtils::SetToStringArgumentIfAny(arguments, "-ip", ip);
  CommandLineUtils::SetToStringArgumentIfAny(arguments, "-master-ip", masterIp);
  EXPECT_EQ(port, 9000);
  EXPECT_EQ(masterPort, 8100);
  EXPECT_EQ(ip, "10.1.1.1");
  EXPECT_EQ(masterIp, "127.0.0.1");
}

TEST(CommandLineUtils, ProcessArgumentsAreTheOnesMainSet) {
  const char* argv[] = {"trix-game", "-port", "9001"};
  CommandLineUtils::SetArguments(3, argv);
  int port = 0;
  CommandLineUtils::SetToIntArgumentIfAny("-port", port);
  EXPECT_EQ(port, 9001);
  // Clears the static list, or "-port 9001" would still be set for tests that run later.
  CommandLineUtils::SetArguments(Arguments{});
}

} // namespace
} // namespace Corvane
