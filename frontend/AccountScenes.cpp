// The framework's account screens and in-room screen, laid out to fit landscape and upright, and
// the registration of every online scene.
#include <string>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "frontend/GameScreen.h"
#include "frontend/LoginScreen.h"
#include "frontend/OnlineScenes.h"
#include "frontend/OnlineWidgets.h"
#include "presentation/Widgets.h"
#include "table/SceneNames.h"

namespace trix {

using engine::TextAlign;
using ui::RectOf;

namespace {

// Makes the canvas, background and heading shared by the full screens, and returns the canvas so
// that the caller can add its own component and buttons to it.
engine::SceneObject& MakeScreen(engine::Scene& scene, const std::string& canvasName, const std::string& title) {
  engine::SceneObject& canvas = ui::MakeCanvas(scene, canvasName);
  ui::MakePicture(scene, "Background", canvas, "felt");
  engine::Label& heading = ui::MakeLabel(scene, "Title", canvas, title, 52, TextAlign::Center, ui::kGold);
  RectOf(heading).Place({0.5f, 1}, {0.5f, 1}, {0, -60}, {660, 80}); // fits an upright window
  return canvas;
}

// Fields stacked from the top of a window, 70 units apart.
engine::TextField& AddField(engine::Scene& scene, engine::SceneObject& panel, const std::string& name,
                            const std::string& placeholder, int row, bool password = false) {
  engine::TextField& field = ui::MakeTextField(scene, name, panel, placeholder);
  // The pivot is on the top edge, so row 0 covers 84 to 140 units below the window's top and row 3
  // covers 294 to 350. With a height of 56 and a step of 70, 14 units stay free between rows.
  RectOf(field).Place({0.5f, 1}, {0.5f, 1}, {0, -84.0f - 70.0f * static_cast<float>(row)}, {480, 56});
  field.Password = password;
  field.CharacterLimit = 64;
  return field;
}

// The action button (left) and the close button (right) at the bottom of a window.
void AddWindowButtons(engine::Scene& scene, engine::SceneObject& panel, const std::string& name,
                      const std::string& caption, std::function<void()> action, std::function<void()> close) {
  engine::Button& main = ui::MakeButton(scene, name, panel, caption);
  // The pivot is the button's lower right corner, 10 units left of the middle; the close button
  // mirrors this with its lower left corner. The pair is 460 units wide with a gap of 20, and its
  // top edge is 86 units above the window's bottom.
  RectOf(main).Place({0.5f, 0}, {1, 0}, {-10, 26}, {220, 60});
  main.AddListener(std::move(action));
  engine::Button& closeButton = ui::MakeButton(scene, "CloseButton", panel, "Close");
  RectOf(closeButton).Place({0.5f, 0}, {0, 0}, {10, 26}, {220, 60});
  closeButton.AddListener(std::move(close));
}

} // namespace

void BuildLoginScene(engine::Scene& scene) {
  engine::SceneObject& canvas = MakeScreen(scene, "LoginCanvas", "Trix online");
  // The component sits on the same canvas as the buttons, and their listeners hold it by
  // reference, so it must stay there for as long as a button can be pressed.
  auto& screen = canvas.AddComponent<LoginScreen>();
  const std::pair<const char*, const char*> buttons[] = {
      {"LoginButton", "Log in"}, {"RegisterButton", "Register"}, {"GuestButton", "Play as guest"}};
  // Centres fall at 80, -20 and -120; buttons 72 high leave 28 units between them.
  float y = 80;
  for (const auto& [name, caption] : buttons) {
    engine::Button& button = ui::MakeButton(scene, name, canvas, caption, 32);
    RectOf(button).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {380, 72});
    y -= 100;
  }
  // The lookups go by the names in the table above and their results are used at once, so renaming
  // a button there means renaming it here as well.
  canvas.FindChild("LoginButton")->GetComponent<engine::Button>()->AddListener([&screen] {
    screen.OnLoginButtonPressed();
  });
  canvas.FindChild("RegisterButton")->GetComponent<engine::Button>()->AddListener([&screen] {
    screen.OnRegisterButtonPressed();
  });
  canvas.FindChild("GuestButton")->GetComponent<engine::Button>()->AddListener([&screen] {
    screen.OnGuestButtonPressed();
  });
}

void BuildLoginDialogScene(engine::Scene& scene) {
  // At this height the two fields end 210 units below the top and the buttons begin at 254. A
  // third row would reach from 224 to 280 and run into them, so it would need a taller window.
  engine::SceneObject& panel = MakeWindowPanel(scene, "LoginDialogCanvas", "LoginDialog", "Log in", {600, 340});
  auto& dialog = panel.AddComponent<LoginDialog>();
  // The dialog gets at its input through these pointers, so they are filled in before the buttons
  // that call it are made.
  dialog.usernameInputField = &AddField(scene, panel, "UsernameField", "Username", 0);
  dialog.passwordInputField = &AddField(scene, panel, "PasswordField", "Password", 1, true);
  AddWindowButtons(
      scene, panel, "LoginButton", "Log in", [&dialog] { dialog.OnLoginButtonPressed(); },
      [&dialog] { dialog.OnCloseButtonPressed(); });
}

// Built like the login window but with four fields: the last ends 350 units below the top and the
// buttons begin at 394, which is why the window is 480 high.
void BuildRegisterDialogScene(engine::Scene& scene) {
  engine::SceneObject& panel =
      MakeWindowPanel(scene, "RegisterDialogCanvas", "RegisterDialog", "Register an account", {600, 480});
  auto& dialog = panel.AddComponent<RegisterDialog>();
  dialog.emailInputField = &AddField(scene, panel, "EmailField", "E-mail address", 0);
  dialog.usernameInputField = &AddField(scene, panel, "UsernameField", "Username", 1);
  dialog.passwordInputField = &AddField(scene, panel, "PasswordField", "Password", 2, true);
  dialog.passwordCheckInputField = &AddField(scene, panel, "PasswordCheckField", "Repeat the password", 3, true);
  AddWindowButtons(
      scene, panel, "RegisterButton", "Register", [&dialog] { dialog.OnRegisterButtonPressed(); },
      [&dialog] { dialog.OnCloseButtonPressed(); });
}

void BuildGameScene(engine::Scene& scene) {
  engine::SceneObject& canvas = MakeScreen(scene, "GameCanvas", "Game room");
  auto& screen = canvas.AddComponent<GameScreen>();
  engine::Button& chat = ui::MakeButton(scene, "ChatButton", canvas, "Chat", 30);
  // Both buttons hang from the lower left corner: this one covers 40 to 280 units across and the
  // exit button 300 to 580, so widening this one means moving the other.
  RectOf(chat).Place({0, 0}, {0, 0}, {40, 30}, {240, 64});
  chat.AddListener([&screen] { screen.OnChatButtonPressed(); });
  engine::Button& exit = ui::MakeButton(scene, "ExitButton", canvas, "Exit to lobby", 30);
  RectOf(exit).Place({0, 0}, {0, 0}, {300, 30}, {280, 64});
  exit.AddListener([&screen] { screen.OnExitToLobbyButtonPressed(); });
}

// Ties each scene name to the function that builds it; opening a window by name, as
// OpenChatWindow() does with kChatDialogScene, relies on such an entry. Both lobby names share one
// builder, so a change to its layout shows in both.
void RegisterOnlineScenes(engine::SceneManager& scenes) {
  scenes.Register(kLobbyScene, BuildLobbyScene);
  scenes.Register(kAccountLobbyScene, BuildLobbyScene);
  scenes.Register(kChatDialogScene, BuildChatDialogScene);
  scenes.Register(kGamePasswordDialogScene, BuildGamePasswordDialogScene);
  scenes.Register(kLoginScene, BuildLoginScene);
  scenes.Register(kLoginDialogScene, BuildLoginDialogScene);
  scenes.Register(kRegisterDialogScene, BuildRegisterDialogScene);
  scenes.Register(kGameScene, BuildGameScene);
}

} // namespace trix
