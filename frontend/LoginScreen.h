#pragma once
// The framework's account screens. LoginScreen (scene "GameClient_Login") offers guest
// entry and opens the login window ("GameClient_LoginDialog", LoginDialog) and the
// registration window ("GameClient_RegisterDialog", RegisterDialog) on top of itself.
// Guest entry or a login leads to the framework lobby "GameClient_Lobby"; every refusal
// closes the loading window and shows the alert "ERROR" with the refusal's text.

#include <string>
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/TextField.h"

namespace trix {

class TrixClientAPI;

class LoginScreen : public engine::Component {
 public:
  TrixClientAPI* clientApi = nullptr;

  void OnLoginButtonPressed();
  void OnRegisterButtonPressed();
  void OnGuestButtonPressed();

 protected:
  void OnStart() override;
};

class LoginDialog : public engine::Component {
 public:
  engine::Ref<engine::TextField> usernameInputField;
  engine::Ref<engine::TextField> passwordInputField;
  TrixClientAPI* clientApi = nullptr;

  // Only emptiness is tested here: a name of spaces goes to the server.
  void OnLoginButtonPressed();
  void OnCloseButtonPressed();

 protected:
  void OnStart() override;
};

class RegisterDialog : public engine::Component {
 public:
  engine::Ref<engine::TextField> emailInputField;
  engine::Ref<engine::TextField> usernameInputField;
  engine::Ref<engine::TextField> passwordInputField;
  engine::Ref<engine::TextField> passwordCheckInputField;
  TrixClientAPI* clientApi = nullptr;

  // Tests the fields in order (e-mail, its form, username, password, the repeat), then asks
  // to register; success closes the window and does not log in.
  void OnRegisterButtonPressed();
  static bool IsValidEmail(std::string_view email);
  void OnCloseButtonPressed();

 protected:
  void OnStart() override;
};

} // namespace trix
