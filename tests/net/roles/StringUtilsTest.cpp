// String helpers of the roles.
#include "net/wire/StringUtils.h"

#include <gtest/gtest.h>

namespace Corvane {
namespace {

TEST(StringUtils, IsNullOrWhitespace) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {" \t\r\n\v\f", true},
      {"\xC2\xA0\xE2\x80\x83\xE3\x80\x80", true}, // no-break, em and ideographic spaces
      {" a ", false},
      {"\xC2", false},         // a cut sequence is not white space
      {"\xE2\x80\x8B", false}, // zero-width space is not white space
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(StringUtils::IsNullOrWhitespace(text), expected) << text;
  EXPECT_TRUE(StringUtils::IsNullOrWhitespace(std::optional<std::string>()));
  EXPECT_TRUE(StringUtils::IsNullOrWhitespace(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(StringUtils::IsNullOrWhitespace(std::optional<std::string>("x")));
}

} // namespace
} // namespace Corvane
