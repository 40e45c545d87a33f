#include "apps/trix/ClientScenes.h"

#include "frontend/ClientScenes.h"
#include "frontend/OnlineEntry.h"
#include "frontend/OnlineScenes.h"
#include "presentation/TableScene.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"

namespace trix {

void RegisterClientScenes(engine::World& world, const ClientSceneOptions& options) {
  RegisterTableScene(world.GetScenes(), {.computerStandsIn = options.computerStandsIn,
                                         .standInThinkSeconds = options.standInThinkSeconds});
  RegisterFrontendScenes(world.GetScenes(), FrontendOptions{.entryScreen = BuildOnlineEntry});
  RegisterOnlineScenes(world.GetScenes());
  if (!world.GetScenes().IsRegistered(GameManager::kMenuScene)) {
    // Until the menu exists: a new offline game at once.
    world.GetScenes().Register(GameManager::kMenuScene, [&world](engine::Scene&) {
      GameConstatnts::IsNetwork = false;
      GameManager::InitializeGameOrder();
      world.GetScenes().LoadSceneAsync(kTableSceneName);
    });
  }
}

const char* StartScene() { return kSplashScene; }

} // namespace trix
