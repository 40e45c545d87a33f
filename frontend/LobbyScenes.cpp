// The lobby and its two windows (chat, room password), laid out for a 1280 x 720 canvas.
#include <string>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/DisplayGroup.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/UiLayout.h"
#include "frontend/ChatDialog.h"
#include "frontend/GamePasswordDialog.h"
#include "frontend/LobbyScreen.h"
#include "frontend/MatchButton.h"
#include "frontend/OnlineScenes.h"
#include "frontend/OnlineWidgets.h"
#include "frontend/StackLayout.h"
#include "presentation/Widgets.h"
#include "presentation/art/AvatarArt.h"

namespace trix {

using engine::TextAlign;
using ui::RectOf;

namespace {

// A scroll view named name with "Viewport" (clipping) and "Content" (a stack of children).
engine::ScrollArea& MakeList(engine::Scene& scene, const std::string& name, engine::SceneObject& parent) {
  engine::Picture& panel = ui::MakePanel(scene, name, parent);
  engine::SceneObject& view = panel.GetObject();
  auto& scroll = view.AddComponent<engine::ScrollArea>();
  engine::RectTransform& viewport = ui::MakeNode(scene, "Viewport", view);
  viewport.Fill({6, 6}, {6, 6});
  viewport.GetObject().AddComponent<engine::Mask>();
  engine::RectTransform& content = ui::MakeNode(scene, "Content", viewport.GetObject());
  content.SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetAnchoredPosition({0, 0}).SetSizeDelta({0, 0});
  content.GetObject().AddComponent<StackLayout>();
  scroll.SetContent(&content);
  scroll.SetViewport(&viewport);
  return scroll;
}

// The room button template: two labels, a lock, and four seats of a picture and a name.
engine::SceneObject& MakeMatchButtonTemplate(engine::Scene& scene, engine::SceneObject& parent) {
  engine::Picture& face = ui::MakePicture(scene, "MatchButtonTemplate", parent, "button", ui::kButtonColor);
  engine::SceneObject& object = face.GetObject();
  RectOf(face).SetSizeDelta({0, 132});
  auto& button = object.AddComponent<MatchButton>();
  engine::Label& top = ui::MakeLabel(scene, "LabelTop", object, "", 26, TextAlign::Left, ui::kGold);
  RectOf(top).Place({0, 1}, {0, 1}, {18, -8}, {560, 36});
  engine::Label& bottom = ui::MakeLabel(scene, "LabelBottom", object, "", 22, TextAlign::Left, ui::kMuted);
  RectOf(bottom).Place({0, 1}, {0, 1}, {18, -44}, {560, 30});
  engine::Picture& lock = ui::MakePicture(scene, "Lock", object, "lock", ui::kGold);
  RectOf(lock).Place({1, 1}, {1, 1}, {-14, -10}, {34, 40});
  button.labelTop = &top;
  button.labelBottom = &bottom;
  button.lockImage = &lock.GetObject();
  for (int k = 0; k < 4; ++k) {
    engine::RectTransform& seat = ui::MakeNode(scene, "Seat" + std::to_string(k), object);
    seat.Place({0, 0}, {0, 0}, {18.0f + 172.0f * static_cast<float>(k), 8}, {164, 48});
    engine::Picture& avatar = ui::MakePicture(scene, "Avatar", seat.GetObject(), "frame");
    RectOf(avatar).Place({0, 0.5f}, {0, 0.5f}, {0, 0}, {44, 44});
    engine::Label& name = ui::MakeLabel(scene, "Name", seat.GetObject(), "", 20, TextAlign::Left);
    RectOf(name).Fill({52, 0}, {0, 0});
    button.PlayersImages.emplace_back(&avatar);
    button.PlayersTexts.emplace_back(&name);
  }
  // Only the avatars that are drawn: another index keeps the slot's own picture.
  for (int index = 0; index < art::kAvatarCount; ++index) {
    button.PlayersSprites.push_back("avatar_" + std::to_string(index));
  }
  object.SetActive(false);
  return object;
}

engine::Button& Bind(engine::Button& button, std::function<void()> action) {
  button.AddListener(std::move(action));
  return button;
}

} // namespace

void BuildLobbyScene(engine::Scene& scene) {
  engine::SceneObject& canvas = ui::MakeCanvas(scene, "LobbyCanvas");
  ui::MakePicture(scene, "Background", canvas, "felt");
  auto& lobby = canvas.AddComponent<LobbyScreen>();

  engine::Label& title = ui::MakeLabel(scene, "Title", canvas, "Lobby", 44, TextAlign::Left, ui::kGold);
  RectOf(title).Place({0, 1}, {0, 1}, {64, -24}, {500, 60});
  engine::Label& count = ui::MakeLabel(scene, "PlayersLabel", canvas, "Players online:", 26, TextAlign::Right);
  RectOf(count).Place({0, 1}, {0, 1}, {420, -30}, {300, 40});
  engine::Label& number = ui::MakeLabel(scene, "NumPlayers", canvas, "", 30, TextAlign::Left, ui::kGold);
  RectOf(number).Place({0, 1}, {0, 1}, {730, -28}, {80, 40});
  lobby.numPlayersText = &number;

  engine::ScrollArea& list = MakeList(scene, "MatchesScrollView", canvas);
  RectOf(list).Place({0, 0}, {0, 0}, {40, 110}, {760, 520});
  lobby.matchButtonTemplate = &MakeMatchButtonTemplate(scene, canvas);

  struct Entry {
    const char* name;
    const char* caption;
    std::function<void()> action;
  };
  const Entry entries[] = {
      {"RefreshButton", "Refresh", [&lobby] { lobby.OnListMatchesButtonPressed(); }},
      {"CreateButton", "Create game", [&lobby] { lobby.OnCreateMatchButtonPressed(); }},
      {"PlayNowButton", "Play now", [&lobby] { lobby.OnPlayNowButtonPressed(); }},
      {"ChatButton", "Chat", [&lobby] { lobby.OnChatButtonPressed(); }},
      {"BackButton", "Menu", [&lobby] { lobby.LeaveForMenu(); }},
  };
  float x = 40;
  for (const Entry& entry : entries) {
    engine::Button& button = Bind(ui::MakeButton(scene, entry.name, canvas, entry.caption, 28), entry.action);
    RectOf(button).Place({0, 0}, {0, 0}, {x, 30}, {224, 60});
    x += 244;
  }
}

void BuildChatDialogScene(engine::Scene& scene) {
  engine::SceneObject& canvas = ui::MakeCanvas(scene, "ChatDialog", 5);
  auto& group = canvas.AddComponent<engine::DisplayGroup>();
  auto& dialog = canvas.AddComponent<ChatDialog>();
  dialog.displayGroup = &group;

  engine::Picture& panel = ui::MakePanel(scene, "ChatPanel", canvas);
  RectOf(panel).Place({1, 0}, {1, 0}, {-24, 110}, {420, 580});
  engine::SceneObject& body = panel.GetObject();
  engine::Label& title = ui::MakeLabel(scene, "Title", body, "Chat", 30, TextAlign::Left, ui::kGold);
  RectOf(title).Place({0, 1}, {0, 1}, {18, -10}, {260, 44});
  engine::Button& close = ui::MakeButton(scene, "CloseButton", body, "Close", 22);
  RectOf(close).Place({1, 1}, {1, 1}, {-12, -10}, {110, 44});
  close.AddListener([&dialog] { dialog.OnCloseButtonPressed(); });

  engine::ScrollArea& lines = MakeList(scene, "ChatScrollView", body);
  RectOf(lines).Place({0.5f, 0}, {0.5f, 0}, {0, 76}, {396, 440});
  dialog.scrollRect = &lines;
  dialog.scrollViewContent = &lines.Content()->GetObject();
  lines.Content()->GetObject().GetComponent<StackLayout>()->Spacing = 2;

  engine::Label& line = ui::MakeLabel(scene, "ChatLine", body, "", 22, TextAlign::Left);
  RectOf(line).SetSizeDelta({0, 30});
  line.GetObject().SetActive(false);
  dialog.textTemplate = &line.GetObject();

  engine::TextField& field = ui::MakeTextField(scene, "ChatInput", body, "Say something...");
  RectOf(field).Place({0, 0}, {0, 0}, {12, 14}, {280, 52});
  field.CharacterLimit = 200;
  field.OnEndEdit([&dialog](const std::string&) { dialog.OnChatInputFieldEditEnded(); });
  dialog.textInputField = &field;
  engine::Button& send = ui::MakeButton(scene, "SendButton", body, "Send", 24);
  RectOf(send).Place({1, 0}, {1, 0}, {-12, 14}, {104, 52});
  send.AddListener([&dialog] { dialog.OnSendButtonPressed(); });
}

void BuildGamePasswordDialogScene(engine::Scene& scene) {
  engine::SceneObject& panel =
      MakeWindowPanel(scene, "GamePasswordDialogCanvas", "GamePasswordDialog", "Private game", {600, 330});
  auto& dialog = panel.AddComponent<GamePasswordDialog>();
  engine::Label& hint = ui::MakeLabel(scene, "Hint", panel, "This game asks for a password.", 24);
  RectOf(hint).Place({0.5f, 1}, {0.5f, 1}, {0, -74}, {540, 36});
  engine::TextField& field = ui::MakeTextField(scene, "PasswordField", panel, "Password");
  RectOf(field).Place({0.5f, 1}, {0.5f, 1}, {0, -124}, {520, 56});
  field.Password = true;
  dialog.passwordInputField = &field;
  engine::Button& join = ui::MakeButton(scene, "JoinButton", panel, "Join");
  RectOf(join).Place({0.5f, 0}, {1, 0}, {-10, 26}, {220, 60});
  join.AddListener([&dialog] { dialog.OnJoinButtonPressed(); });
  engine::Button& close = ui::MakeButton(scene, "CloseButton", panel, "Close");
  RectOf(close).Place({0.5f, 0}, {0, 0}, {10, 26}, {220, 60});
  close.AddListener([&dialog] { dialog.OnCloseButtonPressed(); });
}

} // namespace trix
