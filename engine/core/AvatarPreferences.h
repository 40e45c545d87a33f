#pragma once
// The local player's avatar as the preferences keep it: the two keys, their defaults and
// the one way every reader (screens, the table, the rooms and game clients, the tools)
// reads them. It sits this low because the network clients below the game read it too.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Preferences;

namespace avatar {

inline constexpr std::string_view kNameKey = "AvatarName";
inline constexpr std::string_view kIndexKey = "AvatarIndex";
inline constexpr std::string_view kDefaultName = "Guest";
// A missing index is drawn from 0 to this count minus 1.
inline constexpr int kDefaultIndexCount = 5;

// The stored name, else "Guest"; also "Guest" when no preferences are wired (null).
std::string Name(const Preferences* preferences);
inline std::string Name(const Preferences& preferences) { return Name(&preferences); }

// The stored index, unreduced; nothing when none is stored.
std::optional<int> StoredIndex(const Preferences* preferences);

// The stored index, else a new draw each time (a player who never chose may show different
// pictures in different places, as the players' own clients do).
int Index(const Preferences* preferences);
inline int Index(const Preferences& preferences) { return Index(&preferences); }

// One draw of the default index.
int DrawIndex();

} // namespace avatar
} // namespace engine
