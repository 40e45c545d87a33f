/*
 * Makes one delayed check on an object created in the table's scene: when the delay ends, the
 * alert opens only if a GameManager is found by its tag and its match is still not ready.
 */
#include "frontend/MatchWaitNotice.h"

#include <string>

#include "engine/core/Preferences.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "frontend/Dialogs.h"
#include "table/GameManager.h"

namespace trix {

void MatchWaitNotice::WatchTable(engine::World& world) {
  world.GetScenes().CreateObject("MatchWaitNotice").AddComponent<MatchWaitNotice>();
}

void MatchWaitNotice::OnStart() {
  const int seconds = GetWorld().GetPreferences().GetInt(kWaitSecondsKey, kDefaultWaitSeconds);
  // A stored wait of zero or less falls back to 120 s, so such a setting cannot bring the alert up
  // the moment the table opens.
  Invoke("check", seconds > 0 ? seconds : kDefaultWaitSeconds, [this] { Check(); });
}

void MatchWaitNotice::Check() {
  engine::SceneObject* object = GetScenes().FindWithTag(GameManager::kTag);
  const GameManager* table = object ? object->GetComponent<GameManager>() : nullptr;
  if (!table || table->IsMatchReady()) return;
  Corvane::WindowUtils::OpenAlertDialog(GetWorld(), std::string(kTitle), std::string(kText));
}

} // namespace trix
