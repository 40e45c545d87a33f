#include "services/database/Blank.h"

#include <gtest/gtest.h>

namespace trix {
namespace {

TEST(BlankTest, WhiteSpaceOfEveryKindIsBlankAndNothingElse) {
  struct Case {
    const char* text;
    bool blank;
  };
  const Case cases[] = {
      {"", true},
      {"   ", true},
      {"\t\r\n\v\f", true},
      {"\xC2\xA0", true},      // no-break space
      {"\xE3\x80\x80 ", true}, // ideographic space
      {"\xE2\x80\xA8", true},  // line separator
      {" a ", false},
      {"\xE2\x80\x8B", false}, // zero-width space is not white space
      {"\xC2", false},         // cut sequence
      {" \xE3\x80", false},    // cut sequence at the end
      {"\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBlank(c.text), c.blank) << c.text;
}

} // namespace
} // namespace trix
