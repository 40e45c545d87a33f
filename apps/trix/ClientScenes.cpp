#include "apps/trix/ClientScenes.h"

#include "frontend/ClientScenes.h"
#include "frontend/OnlineEntry.h"
#include "frontend/OnlineScenes.h"
#include "presentation/TableScene.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"

namespace trix {

void RegisterClientScenes(engine::World& world, const ClientSceneOptions& options) {
  RegisterTableScene(world.Scenes(), {.computerStandsIn = options.computerStandsIn});
  RegisterClientScenes(world.Scenes(), ClientScenesOptions{.entryScreen = BuildOnlineEntry});
  RegisterOnlineScenes(world.Scenes());
  if (!world.Scenes().IsRegistered(GameManager::kMenuScene)) {
    // Until the menu exists: a new offline game at once.
    world.Scenes().Register(GameManager::kMenuScene, [&world](engine::Scene&) {
      GameConstatnts::IsNetwork = false;
      GameManager::InitializeGameOrder();
      world.Scenes().LoadSceneAsync(kTableSceneName);
    });
  }
}

const char* StartScene() { return GameManager::kMenuScene; }

} // namespace trix
