#pragma once
// Statics that outlive a table and are shared by several layers. Objects of
// higher layers are only forward-declared here, so this layer never includes them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AvatarPreferences.h"
#include "rules/HashFunction.h"
#include "rules/KingdomType.h"

namespace trix {

class SFXManager;
class StaticAnchor;

class GameConstatnts {
 public:
  GameConstatnts() = delete;

  // Shuffle state: the hash object of the current deal and its draw counter.
  static inline std::unique_ptr<HashFunction> RandomHashObject;
  static inline std::int16_t RandomIndex = 0;

  // Contracts chosen in the current round; after every reset exactly [None].
  static inline std::vector<KingdomType> PastKingdoms{KingdomType::None};
  static void ResetPastKingdoms() { PastKingdoms.assign(1, KingdomType::None); }

  // Set by the screen that opens the table: true for an online game.
  static inline bool IsNetwork = false;

  // Animation trigger names of the seated characters.
  static constexpr std::string_view ThrowTrigger = "Throw";
  static constexpr std::string_view WinTrigger = "Win";
  static constexpr std::string_view LoseTrigger = "Lose";

  // Preference keys.
  static constexpr std::string_view IsMusicEnabledKey = "IsMusicEnabled";
  static constexpr std::string_view AvatarNameKey = engine::avatar::kNameKey;
  static constexpr std::string_view AvatarIndexKey = engine::avatar::kIndexKey;

  // The avatar of this run, in memory only.
  static inline std::string AvatarDebugName{engine::avatar::kDefaultName};
  static inline std::int32_t AvatarDebugIndex = 0;

  // The active sound-effect player and the long-lived host object; not owned.
  static inline trix::SFXManager* SFXManager = nullptr;
  static inline trix::StaticAnchor* StaticInstance = nullptr;
};

} // namespace trix
