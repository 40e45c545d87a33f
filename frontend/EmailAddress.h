#pragma once
// The registration window's test of an e-mail address: the whole text, ignoring letter
// case, must match
//   (?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*@
//      (?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)
// (kEmailPattern). Matched by hand in one pass: the standard regex engine recurses per
// character and overflows the stack on a long pasted text.

#include <string_view>

namespace trix {

inline constexpr const char* kEmailPattern =
    R"((?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*@(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?))";

bool MatchesEmailPattern(std::string_view text);

} // namespace trix
