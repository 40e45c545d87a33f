#pragma once
// "Blank" as account fields use it: empty or nothing but white space, where
// white space is every Unicode space character (the UTF-8 text is decoded).

#include <string_view>

namespace trix {

bool IsBlank(std::string_view utf8);

} // namespace trix
