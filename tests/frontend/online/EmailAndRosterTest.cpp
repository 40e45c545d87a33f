// The registration window's e-mail test against the pattern itself, and the room roster
// read from a room's name.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "frontend/EmailAddress.h"
#include "frontend/LoginScreen.h"
#include "frontend/RoomRoster.h"

namespace trix {
namespace {

// The pattern through the standard engine, as the oracle on short texts.
bool PatternMatches(const std::string& text) {
  static const std::regex pattern(kEmailPattern, std::regex::ECMAScript | std::regex::icase);
  return std::regex_match(text, pattern);
}

TEST(EmailAddress, Cases) {
  const struct {
    const char* email;
    bool valid;
  } cases[] = {
      {"ali@example.com", true},
      {"Ali.Hassan@Example.COM", true}, // capitals accepted
      {"a@b.c", true},
      {"first.last+tag@mail.example.org", true},
      {"x-y@my-host.example", true},
      {"!#$%&'*+/=?^_`{|}~-@a.b", true},
      {"ali@localhost", false}, // the domain has no dot
      {"", false},
      {"ali", false},
      {"@example.com", false},
      {"ali@", false},
      {"ali@@example.com", false},
      {"ali@exa@mple.com", false},
      {".ali@example.com", false},
      {"ali.@example.com", false},
      {"al..i@example.com", false},
      {"ali@-example.com", false},
      {"ali@example-.com", false},
      {"ali@example..com", false},
      {"ali@example.com.", false},
      {"ali@.example.com", false},
      {"ali @example.com", false},
      {"ali@example.com\n", false}, // the whole text must match
      {"ali@exam_ple.com", false},
      {"\xc3\xa9@example.com", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegisterDialog::IsValidEmail(c.email), c.valid) << c.email;
    EXPECT_EQ(PatternMatches(c.email), c.valid) << "oracle disagrees on " << c.email;
  }
}

// Every text up to six characters over the letters that matter agrees with the pattern.
TEST(EmailAddress, AgreesWithThePatternOnEveryShortText) {
  const std::string alphabet = "aZ9-.@!_";
  std::vector<std::string> texts = {""};
  for (std::size_t length = 1; length <= 6; ++length) {
    std::vector<std::string> longer;
    for (const auto& text : texts) {
      if (text.size() != length - 1) continue;
      for (char c : alphabet) longer.push_back(text + c);
    }
    texts.insert(texts.end(), longer.begin(), longer.end());
  }
  int disagreements = 0;
  for (const auto& text : texts) {
    if (MatchesEmailPattern(text) != PatternMatches(text) && ++disagreements < 10) ADD_FAILURE() << text;
  }
  EXPECT_EQ(disagreements, 0);
}

// A pasted text far longer than any address is refused, not a crash.
TEST(EmailAddress, LongTextIsAnsweredWithoutRecursion) {
  EXPECT_TRUE(MatchesEmailPattern(std::string(200000, 'a') + "@example.com"));
  EXPECT_FALSE(MatchesEmailPattern(std::string(200000, 'a') + "@example"));
}

TEST(RoomRoster, ReadsTheEntriesOfTheName) {
  const struct {
    const char* name;
    std::vector<std::string> names;
    std::vector<int> indices;
  } cases[] = {
      {"Ali,2,", {"Ali"}, {2}},
      {"Ali,2,Mona,0,Guest,4,", {"Ali", "Mona", "Guest"}, {2, 0, 4}},
      {"A,0,B,1,C,2,D,3,E,4,", {"A", "B", "C", "D", "E"}, {0, 1, 2, 3, 4}},
      {"Ali,2,trailing", {"Ali"}, {2}},               // after the last comma: not the roster
      {",3,", {""}, {3}},                             // an empty name is still a seat
      {"Ali,99,", {"Ali"}, {99}},                     // no picture for it: the button's concern
      {"Ali,99999999999999,", {"Ali"}, {2147483647}}, // too large: an index without a picture
      {"", {}, {}},
      {"Guest", {}, {}},   // a name without entries
      {"Al,i,3,", {}, {}}, // a comma in a player name
      {"Ali,x,", {}, {}},
      {"Ali,-1,", {}, {}},
      {"Ali,+1,", {}, {}},
      {"Ali, 1,", {}, {}},
      {"Ali,,", {}, {}},
      {"Ali,2,Mona,", {}, {}}, // a name without its index
  };
  for (const auto& c : cases) {
    const RoomRoster roster = RoomRoster::Parse(c.name);
    EXPECT_EQ(roster.names, c.names) << c.name;
    EXPECT_EQ(roster.indices, c.indices) << c.name;
  }
  EXPECT_EQ(RoomRoster::Entry("Mona", 3), "Mona,3,");
  const RoomRoster back = RoomRoster::Parse(RoomRoster::Entry("Ali", 1) + RoomRoster::Entry("Mona", 3));
  EXPECT_EQ(back.names, (std::vector<std::string>{"Ali", "Mona"}));
}

} // namespace
} // namespace trix
