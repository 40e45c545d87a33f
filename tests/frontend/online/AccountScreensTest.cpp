// The framework's account screens against a real master server: guest entry, the login
// window and the registration window, with their checks in order and the exact texts.
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/TextField.h"
#include "frontend/Dialogs.h"
#include "table/SceneNames.h"

namespace trix::test {
namespace {

// Every test begins on the login screen with a live connection to the master server. The tests
// then act through clicks and typing, and read the outcome from the open windows, the current
// screen and the client's username.
class AccountScreens : public OnlineFixture {
 protected:
  // The connection must stand before the login screen is used, since its buttons send requests
  // over it. A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs
  // unconnected.
  void SetUp() override {
    Start({.withZone = false});
    bool connected = false;
    Api().ConnectToMasterServer([&] { connected = true; }, [] {});
    ASSERT_TRUE(StepUntil([&] { return connected; }));
    World().GetScenes().LoadScene("GameClient_Login");
    StepFrames(2);
  }

  // The click only starts the loading, so the fields may be used only after the wait. A failed
  // ASSERT here leaves this helper but not the calling test, which goes on with its next line.
  void OpenWindow(const std::string& button, const std::string& window) {
    Click(button);
    ASSERT_TRUE(StepUntil([&] { return WindowOpen(window); })) << window;
  }

  // Waits for the title as well as the window, because the window may exist before its texts are
  // set. The message is compared only afterwards, so a wrong text is reported as a difference and
  // not as a timeout. Dismissing the alert keeps it from being taken for the next one.
  void ExpectAlert(const std::string& message) {
    ASSERT_TRUE(StepUntil([&] { return WindowOpen(trix::kAlertDialogScene) && AlertTitle() == "ERROR"; }))
        << "no alert for " << message;
    EXPECT_EQ(AlertMessage(), message);
    DismissAlert();
  }

  // Registers an account through the window, as a person would.
  void Register(const std::string& email, const std::string& username, const std::string& password,
                const std::string& repeat) {
    Type("EmailField", email);
    Type("UsernameField", username);
    Type("PasswordField", password);
    Type("PasswordCheckField", repeat);
    Click("RegisterButton");
  }
};

TEST_F(AccountScreens, GuestEntryShowsTheLobby) {
  Click("GuestButton");
  ASSERT_TRUE(WaitForScreen("GameClient_Lobby"));
  EXPECT_EQ(Api().GetMasterServerClient()->username, "Guest");
  // The answer may come before the loading window has loaded: none is left over the lobby.
  StepFrames(30);
  EXPECT_FALSE(WindowOpen(trix::kLoadingDialogScene));
}

// Runs against a server that refuses guests.
class AccountScreensWithoutGuests : public AccountScreens {
 protected:
  // Repeats the base steps instead of calling them, because the option has to be given to Start
  // and the base version would start a server that admits guests.
  void SetUp() override {
    Start({.withZone = false, .allowGuests = false});
    bool connected = false;
    Api().ConnectToMasterServer([&] { connected = true; }, [] {});
    ASSERT_TRUE(StepUntil([&] { return connected; }));
    World().GetScenes().LoadScene("GameClient_Login");
    StepFrames(2);
  }
};

TEST_F(AccountScreensWithoutGuests, GuestEntryRefusedShowsTheReason) {
  Click("GuestButton");
  ExpectAlert("Authentication is required.");
  // The extra frames give a loading window that arrives late the chance to show up and fail the
  // test.
  StepFrames(30);
  EXPECT_FALSE(WindowOpen(trix::kLoadingDialogScene));
  EXPECT_EQ(Screen(), "GameClient_Login");
}

// "LoginButton" names both the screen's button, which opens the window, and the window's own,
// which submits it. Once the window is open, the clicks here are meant for the second.
TEST_F(AccountScreens, LoginWindowTestsOnlyEmptinessAndShowsTheServersRefusals) {
  OpenWindow("LoginButton", "GameClient_LoginDialog");
  // The screen's own checks, in order.
  Click("LoginButton");
  ExpectAlert("Please enter your username.");
  Type("UsernameField", "nobody");
  Click("LoginButton");
  ExpectAlert("Please enter your password.");
  // From here the server answers; the loading window goes before the alert.
  Type("PasswordField", "secret");
  Click("LoginButton");
  // This must come before ExpectAlert: the loading message is there only while the answer is
  // outstanding.
  ASSERT_TRUE(StepUntil([&] { return LoadingMessage() == "Authenticating user..."; }));
  ExpectAlert("This user does not exist.");
  EXPECT_FALSE(WindowOpen(trix::kLoadingDialogScene));
  EXPECT_EQ(Screen(), "GameClient_Login");
}

// Three spaces are not empty, so the window's own check lets them through and the refusal comes
// from the server with no text. ExpectAlert still works, as it waits for the title and not the
// message. The name stays "Anonymous", so nobody was logged in.
TEST_F(AccountScreens, UsernameOfSpacesReachesTheServerAndShowsAnEmptyMessage) {
  OpenWindow("LoginButton", "GameClient_LoginDialog");
  Type("UsernameField", "   ");
  Type("PasswordField", "secret");
  Click("LoginButton");
  ExpectAlert("");
  EXPECT_EQ(Api().GetMasterServerClient()->username, "Anonymous");
}

TEST_F(AccountScreens, RegistrationChecksTheFieldsInOrder) {
  OpenWindow("RegisterButton", "GameClient_RegisterDialog");
  const struct {
    const char* email;
    const char* username;
    const char* password;
    const char* repeat;
    const char* alert;
  } cases[] = {
      {"", "", "", "", "Please enter your email address."},
      {"ali@localhost", "", "", "", "The email address you entered is not valid."}, // before the username
      {"ali@example", "ali", "pw", "pw", "The email address you entered is not valid."},
      {"ali@example.com", "", "pw", "pw", "Please enter your username."},
      {"ali@example.com", "ali", "", "", "Please enter your password."},
      {"ali@example.com", "ali", "pw", "Pw", "The passwords do not match."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alert);
    Register(c.email, c.username, c.password, c.repeat);
    ExpectAlert(c.alert);
    // The fields stay; empty them for the next case.
    for (const char* field : {"EmailField", "UsernameField", "PasswordField", "PasswordCheckField"}) {
      // The text is set directly because typing would add to what the field already holds.
      auto* object = World().GetScenes().FindObject(field);
      object->GetComponent<engine::TextField>()->SetText("");
    }
  }
  // A refused form must leave its window open so that the entries can be corrected.
  EXPECT_TRUE(WindowOpen("GameClient_RegisterDialog"));
}

TEST_F(AccountScreens, RegistrationClosesSilentlyAndTheLoginWindowLogsIn) {
  OpenWindow("RegisterButton", "GameClient_RegisterDialog");
  Register("Ali.Hassan@Example.COM", "ali", "sesame", "sesame"); // capitals accepted
  ASSERT_TRUE(StepUntil([&] { return !WindowOpen("GameClient_RegisterDialog"); }));
  // Gives an alert that comes late time to appear before its absence is checked.
  StepFrames(10);
  EXPECT_FALSE(WindowOpen(trix::kAlertDialogScene));
  EXPECT_EQ(Api().GetMasterServerClient()->username, "Anonymous"); // not logged in

  // The same name again is refused by the server; the window stays with its fields.
  OpenWindow("RegisterButton", "GameClient_RegisterDialog");
  // The email is new and the passwords match, so the repeated username is the only thing left to
  // refuse. This relies on the account made above.
  Register("other@example.com", "ali", "pw", "pw");
  ExpectAlert("This username is already registered.");
  EXPECT_TRUE(WindowOpen("GameClient_RegisterDialog"));
  Click("CloseButton");
  ASSERT_TRUE(StepUntil([&] { return !WindowOpen("GameClient_RegisterDialog"); }));

  OpenWindow("LoginButton", "GameClient_LoginDialog");
  Type("UsernameField", "ali");
  Type("PasswordField", "wrong");
  Click("LoginButton");
  ExpectAlert("Invalid credentials.");
  // Only the password is emptied, since the username is still right; otherwise "sesame" would be
  // added to "wrong".
  auto* password = World().GetScenes().FindObject("PasswordField");
  password->GetComponent<engine::TextField>()->SetText("");
  Type("PasswordField", "sesame");
  Click("LoginButton");
  ASSERT_TRUE(WaitForScreen("GameClient_Lobby"));
  EXPECT_EQ(Api().GetMasterServerClient()->username, "ali");
}

// Masking changes only what is displayed: six characters give six stars, while Text keeps the real
// password for the request to the server.
TEST_F(AccountScreens, PasswordFieldsAreMasked) {
  OpenWindow("LoginButton", "GameClient_LoginDialog");
  Type("PasswordField", "sesame");
  auto* field = World().GetScenes().FindObject("PasswordField")->GetComponent<engine::TextField>();
  EXPECT_EQ(field->DisplayText(), "******");
  EXPECT_EQ(field->Text(), "sesame");
}

} // namespace
} // namespace trix::test
