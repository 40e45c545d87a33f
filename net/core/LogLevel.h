#pragma once

namespace Corvane {

// How much a server writes to its log file: an entry is written when its level is at
// most the logger's level (None writes nothing, Verbose everything).
enum class LogLevel : int { None = 0, Error = 1, Warning = 2, Verbose = 3 };

} // namespace Corvane
