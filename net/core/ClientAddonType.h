#pragma once

namespace Corvane {

// Which connection of the client facade an addon uses.
enum class ClientAddonType : int { MasterServer = 0, Game = 1 };

} // namespace Corvane
