/*
 * Handles guest entry, login and registration, each started from a button. The windows test their
 * fields first and send nothing until all tests pass. Guest entry and login open the loading
 * window and, on success, go through EnterLobby; registration only closes its own window. The
 * callbacks capture the World rather than the component, so they do not depend on the window still
 * being there.
 */
#include "frontend/LoginScreen.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/TextField.h"
#include "frontend/Dialogs.h"
#include "frontend/EmailAddress.h"
#include "frontend/OnlineSession.h"
#include "frontend/OnlineTexts.h"
#include "frontend/WindowManager.h"
#include "match/TrixClientAPI.h"
#include "table/SceneNames.h"

namespace trix {
namespace {

// A field that no longer exists reads as empty, so the tests for emptiness catch it too.
std::string TextOf(const engine::Ref<engine::TextField>& field) {
  auto* alive = field.Get();
  return alive ? alive->Text() : std::string();
}

void Alert(engine::World& world, std::string_view text) {
  Corvane::WindowUtils::OpenAlertDialog(world, std::string(kErrorTitle), std::string(text));
}

// Both callers have opened the loading window, so it is dropped before the scene changes.
void EnterLobby(engine::World& world) {
  OnlineSession::DropLoadingWindow(world);
  world.GetScenes().LoadScene(kAccountLobbyScene);
}

} // namespace

void LoginScreen::OnStart() { clientApi = GetWorld().GetService<TrixClientAPI>(); }

void LoginScreen::OnLoginButtonPressed() {
  // Additive loading keeps the login screen in place under the window.
  GetScenes().LoadSceneAsync(kLoginDialogScene, engine::LoadSceneMode::Additive);
}

void LoginScreen::OnRegisterButtonPressed() {
  GetScenes().LoadSceneAsync(kRegisterDialogScene, engine::LoadSceneMode::Additive);
}

void LoginScreen::OnGuestButtonPressed() {
  if (!clientApi) return;
  engine::World* world = &GetWorld();
  Corvane::WindowUtils::OpenLoadingDialog(*world, "Entering as guest...");
  OnlineSession::LoginAsGuest(
      *world, *clientApi, [world] { EnterLobby(*world); },
      [world](Corvane::LoginError error) { OnlineSession::RefusedWhileLoading(*world, LoginErrorText(error)); });
}

void LoginDialog::OnStart() { clientApi = GetWorld().GetService<TrixClientAPI>(); }

void LoginDialog::OnLoginButtonPressed() {
  const std::string username = TextOf(usernameInputField);
  const std::string password = TextOf(passwordInputField);
  engine::World* world = &GetWorld();
  // Returning the alert ends the method at the first failed test, so the player sees one message
  // at a time.
  if (username.empty()) return Alert(*world, "Please enter your username.");
  if (password.empty()) return Alert(*world, "Please enter your password.");
  if (!clientApi) return;
  // Opened only after the last early return, so the loading window never stays up without a
  // request behind it.
  Corvane::WindowUtils::OpenLoadingDialog(*world, "Authenticating user...");
  clientApi->Login(
      username, password, [world] { EnterLobby(*world); },
      [world](Corvane::LoginError error) { OnlineSession::RefusedWhileLoading(*world, LoginErrorText(error)); });
}

void LoginDialog::OnCloseButtonPressed() {
  Corvane::WindowManager::Instance(GetWorld()).CloseWindow(kLoginDialogScene);
}

void RegisterDialog::OnStart() { clientApi = GetWorld().GetService<TrixClientAPI>(); }

bool RegisterDialog::IsValidEmail(std::string_view email) { return MatchesEmailPattern(email); }

void RegisterDialog::OnRegisterButtonPressed() {
  const std::string email = TextOf(emailInputField);
  const std::string username = TextOf(usernameInputField);
  const std::string password = TextOf(passwordInputField);
  engine::World* world = &GetWorld();
  if (email.empty()) return Alert(*world, "Please enter your email address.");
  if (!IsValidEmail(email)) return Alert(*world, "The email address you entered is not valid.");
  if (username.empty()) return Alert(*world, "Please enter your username.");
  if (password.empty()) return Alert(*world, "Please enter your password.");
  // Compared exactly, capitals and spaces included, and only after the password is known not to be
  // empty.
  if (password != TextOf(passwordCheckInputField)) return Alert(*world, "The passwords do not match.");
  if (!clientApi) return;
  // No loading window is opened here, so a refusal is a plain alert and not RefusedWhileLoading.
  // The registration window stays open with it, and the player can correct the fields.
  clientApi->Register(
      email, username, password,
      [world] { Corvane::WindowManager::Instance(*world).CloseWindow(kRegisterDialogScene); },
      [world](Corvane::RegistrationError error) { Alert(*world, RegistrationErrorText(error)); });
}

void RegisterDialog::OnCloseButtonPressed() {
  Corvane::WindowManager::Instance(GetWorld()).CloseWindow(kRegisterDialogScene);
}

} // namespace trix
