#pragma once
// Tells a player at an online table that still waits for its match, after the setting
// "MatchWaitSeconds" (default 120 s), that nobody else has come yet. The player may keep
// waiting (the table stays) or leave with the back key. Told once per table.

#include <string_view>

#include "engine/scene/Component.h"

namespace engine {
class World;
}

namespace trix {

class MatchWaitNotice final : public engine::Component {
 public:
  static constexpr std::string_view kWaitSecondsKey = "MatchWaitSeconds";
  static constexpr int kDefaultWaitSeconds = 120;
  static constexpr std::string_view kTitle = "STILL WAITING";
  static constexpr std::string_view kText =
      "Nobody else has joined this game yet. You may keep waiting, or leave with the back key.";

  // Puts a notice on the table scene just loaded.
  static void WatchTable(engine::World& world);

 protected:
  void OnStart() override;

 private:
  void Check();
};

} // namespace trix
