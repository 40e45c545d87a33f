/*
 * Builds the menu's online entry on one new object that carries both StartScreenTrix and
 * StartScreen, and returns the actions the menu puts behind its three buttons. Those actions refer
 * to the screen directly, so they are good only while that object lives. Quick match alone does
 * work here: it makes sure of a master connection and a guest login before it passes the press on
 * to the screen.
 */
#include "frontend/OnlineEntry.h"

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "frontend/Dialogs.h"
#include "frontend/OnlineSession.h"
#include "frontend/OnlineTexts.h"
#include "frontend/StartScreen.h"
#include "frontend/StartScreenTrix.h"
#include "match/TrixClientAPI.h"
#include "presentation/Widgets.h"

namespace trix {
namespace {

// Play now needs a master connection with a player on it: made first (as a guest) when the
// menu has none yet.
void QuickMatch(StartScreenTrix& entry) {
  auto* api = entry.GetWorld().GetService<TrixClientAPI>();
  if (!api || !api->GetMasterServerClient()) return;
  if (api->GetMasterServerClient()->client->IsConnected()) {
    entry.OnMatchButtonPressed();
    return;
  }
  // The answer can come after the menu has been left, so the screen is held by a Ref that is
  // checked again at each use. The world and its API service are held as plain pointers and must
  // outlive the attempt.
  engine::Ref<StartScreenTrix> screen(&entry);
  engine::World* world = &entry.GetWorld();
  OnlineSession::ConnectToMaster(
      entry, *api,
      [world, api, screen] {
        OnlineSession::LoginAsGuest(
            *world, *api,
            [screen] {
              if (auto* alive = screen.Get()) alive->OnMatchButtonPressed();
            },
            [](Corvane::LoginError) {});
      },
      [world, screen] {
        // With the screen gone the failure stays silent, so the alert does not open over whatever
        // scene came next.
        if (screen.Get()) {
          Corvane::WindowUtils::OpenAlertDialog(*world, std::string(kErrorTitle), std::string(kNoMasterServer));
        }
      });
}

} // namespace

EntryActions BuildOnlineEntry(engine::Scene& menu, engine::SceneObject& entryButtons) {
  engine::SceneObject& object = menu.CreateObject("StartScreenTrix");
  auto& entry = object.AddComponent<StartScreenTrix>();
  entry.SetToggledObjects({&entryButtons});
  auto& accounts = object.AddComponent<StartScreen>();

  // The accounts button goes on the parent, beside the entry buttons, so hiding those does not
  // hide it. Without a parent it is not made.
  if (engine::SceneObject* canvas = entryButtons.GetParent()) {
    engine::Button& button = ui::MakeButton(menu, "AccountsButton", *canvas, "Log in or register", 26.0f);
    // Inside the table's rounded rim, in both orientations.
    button.GetObject().AddComponent<engine::Responsive>(
        engine::Responsive::Placement{{1, 0}, {1, 0}, {-64, 48}, {300, 60}},
        engine::Responsive::Placement{{1, 0}, {1, 0}, {-48, 64}, {300, 60}});
    button.AddListener([&accounts] { accounts.OnGameRoomsDemoButtonPressed(); });
  }
  return {
      .online =
          [&entry] {
            entry.ToggleObjects();
            entry.OnOnlinePressed();
          },
      .offline = [&entry] { entry.OnOfflinePressed(); },
      .quickMatch = [&entry] { QuickMatch(entry); },
  };
}

} // namespace trix
