// Registration of the client's screens and windows, and the offline entry.
#include "frontend/ClientScenes.h"

#include "engine/core/Debug.h"
#include "engine/scene/World.h"
#include "frontend/Dialogs.h"
#include "frontend/HouseAdService.h"
#include "presentation/TableScene.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/SceneNames.h"

namespace trix {

// Built on the first call as "avatar_0" to "avatar_9". Later calls return the same static vector,
// so the reference stays valid and an index from 0 to 9 picks its picture.
const std::vector<std::string>& AvatarSprites() {
  static const std::vector<std::string> sprites = [] {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("avatar_" + std::to_string(i));
    return names;
  }();
  return sprites;
}

// The network flag and the game order are set before the table scene is requested, so the table
// finds both in place when it is built.
void OpenOfflineTable(engine::World& world) {
  GameConstatnts::IsNetwork = false;
  GameManager::InitializeGameOrder();
  world.GetScenes().LoadScene(kTableScene);
}

void RegisterFrontendScenes(engine::SceneManager& scenes, FrontendOptions options) {
  scenes.Register(kSplashScene, [](engine::Scene& scene) { BuildSplashScene(scene); });
  // The options are captured by copy, because the parameter ends with this call while the stored
  // builder can run later.
  scenes.Register(kMenuScene, [options](engine::Scene& scene) { BuildMenuScene(scene, options); });
  scenes.Register(kAvatarScene, [](engine::Scene& scene) { BuildAvatarScene(scene, AvatarSprites()); });
  scenes.Register(trix::kAlertDialogScene, [](engine::Scene& scene) { Corvane::BuildAlertDialogScene(scene); });
  scenes.Register(trix::kLoadingDialogScene, [](engine::Scene& scene) { Corvane::BuildLoadingDialogScene(scene); });
  scenes.Register(kHouseAdScene, [](engine::Scene& scene) { BuildHouseAdScene(scene); });
}

} // namespace trix
