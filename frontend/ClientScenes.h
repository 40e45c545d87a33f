#pragma once
// The client's screens and windows, registered by name: the start screen "Splash", the menu
// "Menu", the avatar choice "Brelm", the windows "GameClient_AlertDialog",
// "GameClient_LoadingDialog" and the house advert "HouseAd". The table "Main" is registered
// by the table's own code (presentation/TableScene.h).
//
// The menu's three entry buttons ("OfflineButton", "OnlineButton", "QuickMatchButton",
// children of "EntryButtons") call the actions of EntryActions. The entry screen that
// connects to the servers plugs in through FrontendOptions::entryScreen: called while
// the menu is built, it may add its component to the menu and returns the three actions.
// Without it, offline opens the table and the other two only log that they are not there.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "table/SceneNames.h"

namespace engine {
class World;
}

namespace trix {

struct EntryActions {
  std::function<void()> online;
  std::function<void()> offline;
  std::function<void()> quickMatch;
};

using EntryScreenFactory = std::function<EntryActions(engine::Scene& menu, engine::SceneObject& entryButtons)>;

struct FrontendOptions {
  EntryScreenFactory entryScreen;
  // Adds the frame-rate counter on a kept object.
  bool showFps = false;
};

void RegisterFrontendScenes(engine::SceneManager& scenes, FrontendOptions options = {});

// What the offline button does: no network, a fresh game order, the table replaces the screen.
void OpenOfflineTable(engine::World& world);

// The avatar pictures, by avatar index (sprite names the drawing provides).
const std::vector<std::string>& AvatarSprites();

void BuildSplashScene(engine::Scene& scene);
void BuildMenuScene(engine::Scene& scene, const FrontendOptions& options);
void BuildAvatarScene(engine::Scene& scene, const std::vector<std::string>& sprites);

} // namespace trix
