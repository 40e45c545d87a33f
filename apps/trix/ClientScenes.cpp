/*
 * Puts the table, the frontend and the online scenes on one world's scene manager and names the
 * scene to open first. The caller's options reach the table scene alone. Register the scenes
 * before loading StartScene(), which is looked up among them.
 */
#include "apps/trix/ClientScenes.h"

#include "frontend/ClientScenes.h"
#include "frontend/OnlineEntry.h"
#include "frontend/OnlineScenes.h"
#include "presentation/TableScene.h"
#include "table/SceneNames.h"

namespace trix {

void RegisterClientScenes(engine::World& world, const ClientSceneOptions& options) {
  RegisterTableScene(world.GetScenes(), {.computerStandsIn = options.computerStandsIn,
                                         .standInThinkSeconds = options.standInThinkSeconds,
                                         .observer = options.observer,
                                         .players = options.players});
  RegisterFrontendScenes(world.GetScenes(), FrontendOptions{.entryScreen = BuildOnlineEntry});
  RegisterOnlineScenes(world.GetScenes());
}

const char* StartScene() { return kSplashScene; }

} // namespace trix
