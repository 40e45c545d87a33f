#pragma once
// The fixed texts the online screens show for a refusal from the servers: login and guest
// entry, registration, and joining a room. A value without a text of its own shows "".

#include <string_view>

#include "net/client/AuthenticationClientOperations.h"

namespace trix {

std::string_view LoginErrorText(Corvane::LoginError error);
std::string_view RegistrationErrorText(Corvane::RegistrationError error);
// By the wire value, so that a value the enumeration does not name still has its text.
std::string_view JoinGameRoomErrorText(int error);

// Titles and messages shared by several screens.
inline constexpr std::string_view kErrorTitle = "ERROR";
inline constexpr std::string_view kJoiningGame = "Joining game...";
inline constexpr std::string_view kCreatingGame = "Creating game...";
inline constexpr std::string_view kNoMasterServer = "Could not connect to master server.";
inline constexpr std::string_view kGameServerLost = "The connection to the game server was lost.";
inline constexpr std::string_view kMasterServerLost = "The connection to the master server was lost.";
// A room whose game goes on with this player's seat held for it.
inline constexpr std::string_view kRejoinRoom = "Your seat is held: Rejoin";

} // namespace trix
