#pragma once
// A seat's secret: 128 bits from the system's secure random source, as 32 hex digits, and
// a comparison whose time does not tell how much of a guess was right.

#include <string>
#include <string_view>

namespace trix {

// Empty when the system gives no random bytes (the seat then cannot be rejoined).
std::string MakeSeatToken();
bool SameSeatToken(std::string_view a, std::string_view b);

} // namespace trix
