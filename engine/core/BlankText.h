#pragma once
// What blank text is, for every reader (typed names, account fields, settings): empty, or
// nothing but white space, where white space is ASCII's and the Unicode space characters
// that UTF-8 text carries (no-break, em, ideographic ...). A cut UTF-8 sequence is not blank.

#include <string_view>

namespace engine {

bool IsBlank(std::string_view text);

} // namespace engine
