// Reading the local player's avatar from the preferences.
#include "engine/core/AvatarPreferences.h"

#include "engine/core/Preferences.h"
#include "engine/core/Random.h"

namespace engine::avatar {

std::string Name(const Preferences* preferences) {
  return preferences ? preferences->GetString(kNameKey, kDefaultName) : std::string(kDefaultName);
}

std::optional<int> StoredIndex(const Preferences* preferences) {
  // HasKey tells a stored 0 from a missing index, which GetInt's fallback of 0 alone could not.
  if (!preferences || !preferences->HasKey(kIndexKey)) return std::nullopt;
  return preferences->GetInt(kIndexKey, 0);
}

int Index(const Preferences* preferences) {
  if (const std::optional<int> stored = StoredIndex(preferences)) return *stored;
  return DrawIndex();
}

// Range leaves out its upper bound, so a count of 5 gives 0 to 4.
int DrawIndex() { return Random::Range(0, kDefaultIndexCount); }

} // namespace engine::avatar
