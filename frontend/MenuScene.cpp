// The menu: the game's name, the current avatar and name, the three entry buttons, the
// avatar button, the sound toggle and the computer seats' level; "Rejoin your game" while a game left under way has a
// seat to take back.
#include "engine/core/Debug.h"
#include "engine/scene/World.h"
#include "frontend/AdManager.h"
#include "frontend/ClientScenes.h"
#include "frontend/Dialogs.h"
#include "frontend/HUDFPS.h"
#include "frontend/MenuManager.h"
#include "frontend/OnlineSession.h"
#include "frontend/PerformanceManager.h"
#include "frontend/PersistentObject.h"
#include "match/TrixClientAPI.h"
#include "presentation/Widgets.h"

namespace trix {
namespace {

using Placement = engine::Responsive::Placement;

// Gives the object both placements, for landscape and upright. Each lists two points on the
// parent's edge or middle, then offset and size, so the title below, at -70 and 110 high, covers
// 70 to 180 units under the top edge in landscape.
void Arrange(engine::Component& component, Placement landscape, Placement portrait) {
  component.GetObject().AddComponent<engine::Responsive>(landscape, portrait);
}

// The actions hold the world by reference, so they must not be run after it is gone. They are
// returned by position, in the order online, offline, quick match; reordering the fields of
// EntryActions without changing this return would put the wrong action behind a button.
EntryActions DefaultEntry(engine::World& world) {
  auto unavailable = [&world] {
    engine::Debug::Log("Online play is not available in this build");
    Corvane::WindowUtils::OpenAlertDialog(world, "ONLINE", "Online play is not available in this build yet.");
  };
  return {unavailable, [&world] { OpenOfflineTable(world); }, unavailable};
}

} // namespace

// Builds the widgets first and hands the ones MenuManager needs to it near the end. The listeners
// hold the MenuManager by reference; it sits on the canvas that also carries their buttons, so
// moving it to an object with a shorter life would leave them dangling.
void BuildMenuScene(engine::Scene& scene, const FrontendOptions& options) {
  engine::World& world = scene.Manager().GetWorld();
  engine::SceneObject& canvas = ui::MakeCanvas(scene, "MenuCanvas");
  MenuManager& menu = canvas.AddComponent<MenuManager>();
  ui::MakePicture(scene, "Background", canvas, "felt");

  engine::Label& title = ui::MakeLabel(scene, "Title", canvas, "Trix", 96.0f, engine::TextAlign::Center, ui::kGold);
  title.GetObject().GetComponent<engine::TextStyle>()->Bold = true;
  Arrange(title, {{0.5f, 1}, {0.5f, 1}, {0, -70}, {600, 110}}, {{0.5f, 1}, {0.5f, 1}, {0, -90}, {600, 120}});

  // The current avatar.
  engine::Picture& panel = ui::MakePanel(scene, "AvatarPanel", canvas);
  Arrange(panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {-300, -30}, {380, 440}}, {{0.5f, 1}, {0.5f, 1}, {0, -230}, {620, 420}});
  // The first sprite stands in until MenuManager::OnStart sets the current avatar, so the list
  // must never be empty.
  engine::Picture& image = ui::MakePicture(scene, "AvatarImage", panel.GetObject(), AvatarSprites()[0]);
  // From the panel's top the picture takes 24 to 224 and the name 234 to 284, while the button
  // takes 28 to 100 from the bottom. Upright, the panel is only 420 high, so the button begins at
  // 320 and 36 units stay free; a lower panel soon makes them overlap.
  ui::RectOf(image).Place({0.5f, 1}, {0.5f, 1}, {0, -24}, {200, 200});
  engine::Label& name = ui::MakeLabel(scene, "PlayerName", panel.GetObject(), "", 34.0f);
  ui::RectOf(name).Place({0.5f, 1}, {0.5f, 1}, {0, -234}, {340, 50});
  engine::Button& avatarButton = ui::MakeButton(scene, "AvatarButton", panel.GetObject(), "Change avatar", 28.0f);
  ui::RectOf(avatarButton).Place({0.5f, 0}, {0.5f, 0}, {0, 28}, {300, 72});
  avatarButton.AddListener([&menu] { menu.LoadChangeAvatar(); });

  // The three ways to play.
  engine::RectTransform& entry = ui::MakeNode(scene, "EntryButtons", canvas);
  entry.GetObject().AddComponent<engine::Responsive>(Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {250, -30}, {460, 360}},
                                                     Placement{{0.5f, 0}, {0.5f, 0}, {0, 270}, {620, 340}});
  struct EntryButton {
    const char* name;
    const char* caption;
    float y;
  };
  const EntryButton buttons[] = {{"OfflineButton", "Play offline", 1.0f},
                                 {"OnlineButton", "Play online", 0.5f},
                                 {"QuickMatchButton", "Quick match", 0.0f}};
  engine::Button* made[3] = {};
  for (int i = 0; i < 3; ++i) {
    engine::Button& button = ui::MakeButton(scene, buttons[i].name, entry.GetObject(), buttons[i].caption, 36.0f);
    engine::RectTransform& rect = ui::RectOf(button);
    // One y serves as both anchor and pivot, which keeps each button inside the column: 1 hangs it
    // from the top edge, 0.5 centres it and 0 stands it on the bottom. In the 360 high landscape
    // column the 100 high buttons lie at 260 to 360, 130 to 230 and 0 to 100, with 30 between
    // them; upright, at 340 high, the gap is 20.
    rect.SetAnchors({0, buttons[i].y}, {1, buttons[i].y}).SetPivot({0.5f, buttons[i].y});
    rect.SetAnchoredPosition({0, 0}).SetSizeDelta({0, 100});
    made[i] = &button;
  }
  const EntryActions actions =
      options.entryScreen ? options.entryScreen(scene, entry.GetObject()) : DefaultEntry(world);
  // An entry screen may fill in only some of the actions. Each empty one is replaced on its own,
  // so every button does something when pressed.
  const EntryActions fallback = DefaultEntry(world);
  // The indexes follow the order of the buttons array above, not that of EntryActions: 0 is
  // offline, 1 online and 2 quick match.
  made[0]->AddListener(actions.offline ? actions.offline : fallback.offline);
  made[1]->AddListener(actions.online ? actions.online : fallback.online);
  made[2]->AddListener(actions.quickMatch ? actions.quickMatch : fallback.quickMatch);

  // A game left under way (the program closed or crashed): its seat, while the server holds it.
  const std::optional<SeatTicket> ticket =
      SeatTicket::FromText(world.GetPreferences().GetString(OnlineSession::kSeatTicketKey, ""));
  // A ticket alone is not enough: without the client API service there is no connection to claim
  // the seat through, so the button is left out.
  if (ticket && world.GetService<TrixClientAPI>()) {
    engine::Button& rejoin = ui::MakeButton(scene, "RejoinButton", canvas, "Rejoin your game", 30.0f);
    Arrange(rejoin, {{1, 0}, {1, 0}, {-32, 28}, {340, 72}}, {{0.5f, 0}, {0.5f, 0}, {0, 200}, {620, 60}});
    // The seat is copied into the listener because the ticket here is a local that ends with this
    // function, long before the button can be pressed.
    rejoin.AddListener([&world, seat = *ticket] { OnlineSession::TakeSeatBack(world, seat); });
  }

  engine::Toggle& music = ui::MakeToggle(scene, "MusicToggle", canvas, "Sound");
  Arrange(music, {{0, 0}, {0, 0}, {60, 50}, {220, 56}}, {{0, 0}, {0, 0}, {48, 66}, {220, 56}});
  music.AddListener([&menu](bool on) { menu.OnMusicToggleChanged(on); });

  // How strong the computer seats play; pressing it moves to the next level. Upright, the
  // bottom row is full, so it sits above it, under the ways to play.
  engine::Button& level = ui::MakeButton(scene, "LevelButton", canvas, "", 24.0f);
  // Upright, these heights form a stack: the sound toggle ends at 122, this button takes 136 to
  // 192, the rejoin button 200 to 260, and the entry buttons start at 270. Changing one means
  // checking its neighbours.
  Arrange(level, {{0.5f, 0}, {0.5f, 0}, {0, 48}, {300, 60}}, {{0.5f, 0}, {0.5f, 0}, {0, 136}, {320, 56}});
  level.AddListener([&menu] { menu.NextLevel(); });

  // MenuManager::OnStart skips references that are not set, so these must be filled before it
  // runs; otherwise the name, picture and toggle would keep their built state without any error.
  menu._playerName = &name;
  if (engine::SceneObject* caption = level.GetObject().FindChild("Label"))
    menu._levelLabel = caption->GetComponent<engine::Label>();
  menu._image = &image;
  menu._sprites = AvatarSprites();
  menu._musicToggle = &music;

  scene.CreateObject("Ads").AddComponent<AdManager>();
  engine::SceneObject& performance = scene.CreateObject("Performance");
  performance.AddComponent<PerformanceManager>();
  performance.AddComponent<Corvane::PersistentObject>();
  if (options.showFps) {
    engine::SceneObject& fps = scene.CreateObject("HUDFPS");
    fps.AddComponent<HUDFPS>();
    fps.AddComponent<Corvane::PersistentObject>();
  }
}

} // namespace trix
