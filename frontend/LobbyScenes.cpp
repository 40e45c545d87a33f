// The lobby and its two windows (chat, room password), laid out for a landscape and an
// upright window.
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
  // The tree made here is panel, "Viewport", "Content". LobbyScreen::ShowRooms finds the room list
  // by these names as "MatchesScrollView/Viewport/Content", and without a match it returns before
  // making any button, so a renamed node leaves the list empty.
  engine::Picture& panel = ui::MakePanel(scene, name, parent);
  engine::SceneObject& view = panel.GetObject();
  auto& scroll = view.AddComponent<engine::ScrollArea>();
  engine::RectTransform& viewport = ui::MakeNode(scene, "Viewport", view);
  viewport.Fill({6, 6}, {6, 6});
  viewport.GetObject().AddComponent<engine::Mask>();
  engine::RectTransform& content = ui::MakeNode(scene, "Content", viewport.GetObject());
  // Content is stretched along the viewport's top edge with its pivot there, so added height
  // extends downwards and the first row stays at the top. A size delta of 0 gives it the
  // viewport's width and no height of its own yet.
  content.SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetAnchoredPosition({0, 0}).SetSizeDelta({0, 0});
  content.GetObject().AddComponent<StackLayout>();
  scroll.SetContent(&content);
  scroll.SetViewport(&viewport);
  return scroll;
}

// The room button template: the room's title and count, a lock, and four seats of a
// picture and a name, each a quarter of the button's width so the row fits upright too.
engine::SceneObject& MakeMatchButtonTemplate(engine::Scene& scene, engine::SceneObject& parent) {
  engine::Picture& face = ui::MakePicture(scene, "MatchButtonTemplate", parent, "button", ui::kButtonColor);
  engine::SceneObject& object = face.GetObject();
  // The height of 132 just holds both parts: the two labels reach 74 down from the top, the seats
  // 56 up from the bottom, which leaves 2 between them. Larger text or avatars need a taller
  // button.
  RectOf(face).SetSizeDelta({0, 132});
  auto& button = object.AddComponent<MatchButton>();
  engine::Label& top = ui::MakeLabel(scene, "LabelTop", object, "", 26, TextAlign::Left, ui::kGold);
  // The label starts 18 in and is 80 narrower than the button, so it ends 62 from the right edge.
  // The lock takes 14 to 48 from that edge, so a long title does not run under it.
  RectOf(top).SetAnchors({0, 1}, {1, 1}).SetPivot({0, 1}).SetAnchoredPosition({18, -8}).SetSizeDelta({-80, 36});
  engine::Label& bottom = ui::MakeLabel(scene, "LabelBottom", object, "", 22, TextAlign::Left, ui::kMuted);
  RectOf(bottom).SetAnchors({0, 1}, {1, 1}).SetPivot({0, 1}).SetAnchoredPosition({18, -44}).SetSizeDelta({-80, 30});
  engine::Picture& lock = ui::MakePicture(scene, "Lock", object, "lock", ui::kGold);
  RectOf(lock).Place({1, 1}, {1, 1}, {-14, -10}, {34, 40});
  button.labelTop = &top;
  button.labelBottom = &bottom;
  // The button keeps the lock's object rather than its picture, because SetMatchData shows or
  // hides it with SetActive.
  button.lockImage = &lock.GetObject();
  for (int k = 0; k < 4; ++k) {
    engine::RectTransform& seat = ui::MakeNode(scene, "Seat" + std::to_string(k), object);
    const float from = static_cast<float>(k) / 4.0f;
    // The anchors give each seat a quarter of the width and the offsets make the gaps. In a button
    // 720 wide a quarter is 180: the seat starts 10 in and is 166 wide, so neighbours are 14
    // apart.
    seat.SetAnchors({from, 0}, {from + 0.25f, 0}).SetPivot({0, 0}).SetAnchoredPosition({10, 8}).SetSizeDelta({-14, 48});
    engine::Picture& avatar = ui::MakePicture(scene, "Avatar", seat.GetObject(), "frame");
    RectOf(avatar).Place({0, 0.5f}, {0, 0.5f}, {0, 0}, {44, 44});
    engine::Label& name = ui::MakeLabel(scene, "Name", seat.GetObject(), "", 20, TextAlign::Left);
    RectOf(name).Fill({50, 0}, {0, 0});
    // Both lists grow together, so one index means the same seat in each. SetMatchData counts the
    // seats by PlayersImages and uses that slot for the names too.
    button.PlayersImages.emplace_back(&avatar);
    button.PlayersTexts.emplace_back(&name);
  }
  // Only the avatars that are drawn: another index keeps the slot's own picture.
  for (int index = 0; index < art::kAvatarCount; ++index) {
    // A sprite's position in this list is the avatar index a roster carries, so the names must
    // start at 0 and have no gaps.
    button.PlayersSprites.push_back("avatar_" + std::to_string(index));
  }
  // The template itself stays hidden; ShowRooms switches on each copy it makes. It hangs on the
  // canvas and not in the list's Content, whose children ShowRooms destroys on every rebuild.
  object.SetActive(false);
  return object;
}

// Hands back the same button, so that making, binding and arranging can be nested in one
// expression.
engine::Button& Bind(engine::Button& button, std::function<void()> action) {
  button.AddListener(std::move(action));
  return button;
}

using Placement = engine::Responsive::Placement;

// For widgets of a fixed size, with one placement per orientation. What has to grow with the
// window goes through Stretch instead.
void Arrange(engine::Component& component, Placement landscape, Placement portrait) {
  component.GetObject().AddComponent<engine::Responsive>(landscape, portrait);
}

// A rectangle whose edges keep their distances from the window's edges, one set per
// orientation, so the list and the chat grow with a taller window instead of leaving a gap.
struct Edges {
  // Anchors are fractions of the parent; offsetMin is the lower left corner and offsetMax the
  // upper right, each measured from its anchor. The landscape room list, {0, 0}, {0, 1}, {60,
  // 116}, {800, -104}, runs from x 60 to 800 and from 116 above the bottom to 104 below the top.
  glm::vec2 anchorMin, anchorMax, offsetMin, offsetMax;
};

// Sets the object's rectangle again on every frame, so turning or resizing the window takes effect
// without an event. For the same reason, anchors or offsets that other code sets on this object do
// not last.
class StretchPerOrientation final : public engine::Component {
 public:
  StretchPerOrientation(Edges landscape, Edges portrait) : _landscape(landscape), _portrait(portrait) {}

 protected:
  // Applied at creation as well, so the rectangle does not wait for its first frame to be in
  // place.
  void OnCreate() override { Apply(); }
  void OnFrame() override { Apply(); }

 private:
  void Apply() {
    auto* rect = GetComponent<engine::RectTransform>();
    if (!rect) return;
    const engine::Canvas* canvas = rect->RootCanvas();
    // A rectangle that has no canvas gets the landscape set.
    const Edges& e = canvas && canvas->IsPortrait() ? _portrait : _landscape;
    rect->SetAnchors(e.anchorMin, e.anchorMax).SetOffsetMin(e.offsetMin).SetOffsetMax(e.offsetMax);
  }
  Edges _landscape;
  Edges _portrait;
};

// The component goes on the widget's own object and moves the RectTransform it finds there; on an
// object without one it does nothing.
void Stretch(engine::Component& component, Edges landscape, Edges portrait) {
  component.GetObject().AddComponent<StretchPerOrientation>(landscape, portrait);
}

} // namespace

// The screen component sits on the canvas and is given its label and button template here. The
// button actions hold it by reference, which works because the buttons hang under the same canvas
// object.
void BuildLobbyScene(engine::Scene& scene) {
  engine::SceneObject& canvas = ui::MakeCanvas(scene, "LobbyCanvas");
  ui::MakePicture(scene, "Background", canvas, "felt");
  auto& lobby = canvas.AddComponent<LobbyScreen>();

  // Landscape: the title and the count along the top, the list on the left (the chat window
  // opens on the right), the buttons in a row at the bottom. Upright: the list under the
  // title, the buttons in two rows beneath it, all clear of the table's rounded rim.
  engine::Label& title = ui::MakeLabel(scene, "Title", canvas, "Lobby", 44, TextAlign::Left, ui::kGold);
  Arrange(title, {{0, 1}, {0, 1}, {80, -36}, {300, 60}}, {{0, 1}, {0, 1}, {52, -44}, {240, 60}});
  engine::Label& count = ui::MakeLabel(scene, "PlayersLabel", canvas, "Players online:", 26, TextAlign::Right);
  Arrange(count, {{0, 1}, {0, 1}, {420, -42}, {300, 40}}, {{1, 1}, {1, 1}, {-136, -52}, {260, 40}});
  engine::Label& number = ui::MakeLabel(scene, "NumPlayers", canvas, "", 30, TextAlign::Left, ui::kGold);
  // The caption is aligned right and the number left, so the two read as one line. In landscape
  // the caption ends at 420 + 300 = 720 and the number starts at 730; upright they are measured
  // from the right edge, with 8 between them. Move both together.
  Arrange(number, {{0, 1}, {0, 1}, {730, -40}, {80, 40}}, {{1, 1}, {1, 1}, {-48, -50}, {80, 40}});
  lobby.numPlayersText = &number;

  // The list's lower edge depends on the buttons below. In landscape they reach 40 + 60 = 100 and
  // the list starts at 116; upright the upper row reaches 152 + 72 = 224 and the list starts at
  // 250.
  engine::ScrollArea& list = MakeList(scene, "MatchesScrollView", canvas);
  // Between the title and the buttons.
  Stretch(list, {{0, 0}, {0, 1}, {60, 116}, {800, -104}}, {{0.5f, 0}, {0.5f, 1}, {-320, 250}, {320, -118}});
  lobby.matchButtonTemplate = &MakeMatchButtonTemplate(scene, canvas);

  struct Entry {
    const char* name;
    const char* caption;
    std::function<void()> action;
  };
  // The position in this array decides where a button stands in both layouts, and the loop below
  // counts to 5, so a new entry needs a new bound and room in the rows.
  const Entry entries[] = {
      {"RefreshButton", "Refresh", [&lobby] { lobby.OnListMatchesButtonPressed(); }},
      {"CreateButton", "Create game", [&lobby] { lobby.OnCreateMatchButtonPressed(); }},
      {"PlayNowButton", "Play now", [&lobby] { lobby.OnPlayNowButtonPressed(); }},
      {"ChatButton", "Chat", [&lobby] { lobby.OnChatButtonPressed(); }},
      {"BackButton", "Menu", [&lobby] { lobby.LeaveForMenu(); }},
  };
  for (int i = 0; i < 5; ++i) {
    const Entry& entry = entries[i];
    engine::Button& button = Bind(ui::MakeButton(scene, entry.name, canvas, entry.caption, 28), entry.action);
    const float column = static_cast<float>(i % 3);
    // Upright, the first three buttons form the upper row, as y grows from the bottom edge, and
    // the last two the lower. The Menu button, i = 4, gets column 1 and row 0, so x = 46 + 214 =
    // 260 and y = 60. In landscape it stands at x = 60 + 4 * 236 = 1004.
    const float row = i < 3 ? 1.0f : 0.0f;
    Arrange(button, {{0, 0}, {0, 0}, {60.0f + 236.0f * static_cast<float>(i), 40}, {216, 60}},
            {{0, 0}, {0, 0}, {46.0f + 214.0f * column, 60.0f + 92.0f * row}, {200, 72}});
  }
}

// Builds the chat window as a scene of its own. ChatDialog sits on the canvas and gets its scroll
// area, line template and input field through its public fields, so each of them has to be
// assigned here.
void BuildChatDialogScene(engine::Scene& scene) {
  engine::SceneObject& canvas = ui::MakeCanvas(scene, "ChatDialog", 5);
  auto& group = canvas.AddComponent<engine::DisplayGroup>();
  auto& dialog = canvas.AddComponent<ChatDialog>();
  dialog.displayGroup = &group;

  // In landscape the panel is 420 wide at the right edge and grows with the window. Upright it has
  // a fixed size of 640 by 600 and starts at 250 like the room list, so it covers the list's lower
  // part.
  engine::Picture& panel = ui::MakePanel(scene, "ChatPanel", canvas);
  // Beside the room list in a landscape window; upright, above the lobby's buttons.
  Stretch(panel, {{1, 0}, {1, 1}, {-464, 116}, {-44, -64}}, {{0.5f, 0}, {0.5f, 0}, {-320, 250}, {320, 850}});
  engine::SceneObject& body = panel.GetObject();
  engine::Label& title = ui::MakeLabel(scene, "Title", body, "Chat", 30, TextAlign::Left, ui::kGold);
  RectOf(title).Place({0, 1}, {0, 1}, {18, -10}, {260, 44});
  engine::Button& close = ui::MakeButton(scene, "CloseButton", body, "Close", 22);
  RectOf(close).Place({1, 1}, {1, 1}, {-12, -10}, {110, 44});
  close.AddListener([&dialog] { dialog.OnCloseButtonPressed(); });

  engine::ScrollArea& lines = MakeList(scene, "ChatScrollView", body);
  // The lower offset of 76 leaves 10 above the input field, which ends at 66; the upper one of 64
  // leaves 10 under the title, which ends at 54.
  RectOf(lines).SetAnchors({0, 0}, {1, 1}).SetOffsetMin({12, 76}).SetOffsetMax({-12, -64});
  dialog.scrollRect = &lines;
  dialog.scrollViewContent = &lines.Content()->GetObject();
  // MakeList has put a StackLayout on Content, so this lookup finds one.
  lines.Content()->GetObject().GetComponent<StackLayout>()->Spacing = 2;

  engine::Label& line = ui::MakeLabel(scene, "ChatLine", body, "", 22, TextAlign::Left);
  RectOf(line).SetSizeDelta({0, 30});
  // Hidden, and kept outside Content, because it is the pattern for chat lines and not a line
  // itself.
  line.GetObject().SetActive(false);
  dialog.textTemplate = &line.GetObject();

  engine::TextField& field = ui::MakeTextField(scene, "ChatInput", body, "Say something...");
  // The field ends 128 from the right edge and the Send button takes 12 to 116 from it, so 12 stay
  // free between them. Both are 52 high.
  RectOf(field).SetAnchors({0, 0}, {1, 0}).SetOffsetMin({12, 14}).SetOffsetMax({-128, 66});
  field.CharacterLimit = 200;
  // The text passed to the listener is not used; the dialog has the field itself in
  // textInputField.
  field.OnEndEdit([&dialog](const std::string&) { dialog.OnChatInputFieldEditEnded(); });
  dialog.textInputField = &field;
  engine::Button& send = ui::MakeButton(scene, "SendButton", body, "Send", 24);
  RectOf(send).Place({1, 0}, {1, 0}, {-12, 14}, {104, 52});
  send.AddListener([&dialog] { dialog.OnSendButtonPressed(); });
}

// MatchButton looks for the object "GamePasswordDialog" and takes the GamePasswordDialog component
// from it to pass on the room's id. Name and component must stay on the same object, or the window
// opens without knowing its room.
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
  // Join and Close hang from the middle of the bottom edge with opposite pivots: Join spans -230
  // to -10 and Close 10 to 230, well inside the panel's width of 600.
  RectOf(join).Place({0.5f, 0}, {1, 0}, {-10, 26}, {220, 60});
  join.AddListener([&dialog] { dialog.OnJoinButtonPressed(); });
  engine::Button& close = ui::MakeButton(scene, "CloseButton", panel, "Close");
  RectOf(close).Place({0.5f, 0}, {0, 0}, {10, 26}, {220, 60});
  close.AddListener([&dialog] { dialog.OnCloseButtonPressed(); });
}

} // namespace trix
