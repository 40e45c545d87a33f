#pragma once
// Gives a world its client API: the game's TrixClientAPI as the world's service (the object
// every online screen finds), pointed at the master server, reading the world's avatar
// preferences, started, and polled by the world's main loop. The ticket of the seat of a
// game under way is kept in the preferences (OnlineSession::kSeatTicketKey).

#include <string>

#include "match/TrixClientAPI.h"

namespace engine {
class World;
}

namespace trix {

TrixClientAPI& AddClientApi(engine::World& world, const std::string& masterServerIp, int masterServerPort);

} // namespace trix
