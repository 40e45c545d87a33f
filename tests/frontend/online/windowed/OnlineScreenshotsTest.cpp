// Pictures of every online screen and window, drawn by the real back end through SDL's
// offscreen driver on the manual clock, with real servers behind them: the account screens,
// the lobby with rooms and its chat, a private room's password window, an alert and the
// in-room screen. Written into $TRIX_ONLINE_SHOTS when set (the README's pictures), else
// into the test's folder; each must show more than a blank screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "../OnlineFixture.h"
#include "SystemLeakScope.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdl/Backend.h"
#include "engine/sdl/Png.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextField.h"
#include "frontend/ChatDialog.h"
#include "frontend/LobbyScreen.h"
#include "frontend/MatchButton.h"
#include "presentation/art/GameArt.h"
#include "services/chat/ChatClientAddon.h"

namespace trix::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a real drawing back end attached to the fixture's world. SetUp starts the servers
// and the world first, because the back end is built on that world, and TearDown takes things down
// in the opposite order.
class OnlineScreenshots : public OnlineFixture {
 protected:
  void SetUp() override {
    // SDL picks its drivers from these variables when it initialises, so they are set before the
    // back end exists. The 1 replaces a value already in the environment, so no real display or
    // sound device is used.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Start({});
    _quiet = std::make_unique<SystemLeakScope>();
    // $TRIX_ONLINE_SHOT_SIZE (WIDTHxHEIGHT) draws them at another window shape.
    int width = 1280;
    int height = 720;
    // A value that doesn't parse leaves the defaults standing, and a partial one changes only what
    // was read: "1920" alone gives 1920x720.
    if (const char* size = std::getenv("TRIX_ONLINE_SHOT_SIZE")) std::sscanf(size, "%dx%d", &width, &height);
    _backend = std::make_unique<engine::sdl::Backend>(
        World(), engine::sdl::BackendOptions{
                     .width = width, .height = height, .software = true, .hidden = true, .sound = false, .art = &_art});
    ASSERT_TRUE(_backend->Ok()) << _backend->Error();
    const char* wanted = std::getenv("TRIX_ONLINE_SHOTS");
    // A variable that is set but empty counts as unset, and the pictures then go next to the
    // test's preferences file.
    _shots = wanted && *wanted ? fs::path(wanted) : World().GetPreferences().File().parent_path() / "shots";
    fs::create_directories(_shots);
  }
  // The back end works on the fixture's world, so it must go before the base class tears that
  // down. The leak scope goes last, to cover the display libraries until they are finished with.
  void TearDown() override {
    _backend.reset();
    OnlineFixture::TearDown();
    _quiet.reset();
  }

  // Lets the screen settle, then writes it; the picture must hold more than a few colours.
  void Shot(const std::string& name) {
    // 40 frames of 1/60 s are about two thirds of a second on the manual clock. A failed assertion
    // below ends only this helper, and the test goes on to its next picture.
    StepFrames(40);
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(_backend->Capture(rgba, width, height)) << name;
    std::set<std::uint32_t> colours;
    // Looks at every 97th pixel of four bytes. 97 does not divide a width of 1280, so the samples
    // fall in different columns from row to row; 1280x720 gives about 9,500 of them. Counting
    // stops at 64 colours, well above the 16 needed.
    for (std::size_t i = 0; i + 3 < rgba.size() && colours.size() < 64; i += 4 * 97) {
      colours.insert(rgba[i] | rgba[i + 1] << 8 | rgba[i + 2] << 16);
    }
    EXPECT_GE(colours.size(), 16u) << name << " looks blank";
    EXPECT_TRUE(engine::sdl::WritePng((_shots / (name + ".png")).string(), width, height, rgba, nullptr)) << name;
  }

  // Replaces the field's whole text directly, without the click and key presses that Type() goes
  // through.
  void SetField(const std::string& name, const std::string& text) {
    auto* object = World().GetScenes().FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    object->GetComponent<engine::TextField>()->SetText(text);
  }

  // Declared before the back end, which keeps a pointer to it, so it is destroyed after it.
  art::GameArt _art;
  std::unique_ptr<SystemLeakScope> _quiet;
  std::unique_ptr<engine::sdl::Backend> _backend;
  fs::path _shots;
};

// One long session in which each picture builds on the state the steps before it left, so the
// order matters.
TEST_F(OnlineScreenshots, EveryOnlineScreenAndWindow) {
  World().GetPreferences().SetString("AvatarName", "Mona");
  World().GetPreferences().SetInt("AvatarIndex", 2);
  bool connected = false;
  // The failure callback does nothing: a refused connection shows up as the wait below timing out.
  Api().ConnectToMasterServer([&] { connected = true; }, [] {});
  ASSERT_TRUE(StepUntil([&] { return connected; }));

  World().GetScenes().LoadScene("GameClient_Login");
  Shot("Login");
  Click("LoginButton");
  ASSERT_TRUE(StepUntil([&] { return WindowOpen("GameClient_LoginDialog"); }));
  Type("UsernameField", "mona");
  Type("PasswordField", "sesame");
  Shot("LoginDialog");
  Click("CloseButton");
  ASSERT_TRUE(StepUntil([&] { return !WindowOpen("GameClient_LoginDialog"); }));
  Click("RegisterButton");
  ASSERT_TRUE(StepUntil([&] { return WindowOpen("GameClient_RegisterDialog"); }));
  Type("EmailField", "mona@example.com");
  Type("UsernameField", "mona");
  Type("PasswordField", "sesame");
  Type("PasswordCheckField", "sesame");
  Shot("RegisterDialog");
  // An address without a dotted domain, to bring up the alert for the next picture.
  SetField("EmailField", "mona@localhost");
  Click("RegisterButton");
  ASSERT_TRUE(StepUntil([&] { return WindowOpen("GameClient_AlertDialog"); }));
  Shot("RegisterAlert");
  DismissAlert();
  Click("CloseButton");
  ASSERT_TRUE(StepUntil([&] { return !WindowOpen("GameClient_RegisterDialog"); }));

  // Rooms of other players: two open, one private.
  auto other = OtherPlayer();
  ASSERT_TRUE(ConnectAsGuest(*other));
  // The first element spells out std::pair so that the other braced pairs take its type.
  for (const auto& [name, password] : {std::pair{"Amal,0,Badr,1,", ""}, {"Dina,4,", "sesame"}, {"Karim,3,", ""}}) {
    bool created = false;
    other->CreateGameRoom(
        name, 4, password, [&](const std::string&, int) { created = true; }, [](Corvane::CreateGameRoomError) {});
    // Waiting here keeps the callback's reference to the local flag valid, and creates the rooms
    // one after another, so Dina's is the second.
    ASSERT_TRUE(StepUntil([&] { return created; }));
  }
  Click("GuestButton");
  ASSERT_TRUE(WaitForScreen("GameClient_Lobby"));
  ASSERT_TRUE(StepUntil([&] { return !WindowOpen("GameClient_LoadingDialog"); }));
  auto* content = World().GetScenes().FindObject("MatchesScrollView")->FindChild("Viewport/Content");
  // The condition itself acts: until exactly three rows are listed, it asks for a fresh list and
  // steps ten frames for the answer.
  ASSERT_TRUE(StepUntil([&] {
    if (content->GetChildCount() == 3) return true;
    Click("RefreshButton");
    StepFrames(10);
    return false;
  }));
  Shot("Lobby");
  Click("ChatButton");
  other->GetMasterServerClientAddon<ChatClientAddon>()->SendPublicChatMessage("Lobby", "Anyone for a game?");
  Type("ChatInput", "Me! Joining Dina's room.", true);
  auto* chat = World().GetScenes().FindObject("ChatDialog")->GetComponent<ChatDialog>();
  // Two rows means both messages have arrived, the other player's and our own.
  ASSERT_TRUE(StepUntil([&] { return chat->scrollViewContent->GetChildCount() == 2; }));
  Shot("LobbyChat");
  Click("CloseButton");

  // Dina's room is the second in the list, with its lock.
  Click(*content->GetChild(1));
  ASSERT_TRUE(StepUntil([&] { return WindowOpen("GameClient_GamePasswordDialog"); }));
  Type("PasswordField", "sesame");
  Shot("GamePasswordDialog");
  Click("JoinButton");
  ASSERT_TRUE(WaitForScreen("GameClient_Game"));
  ASSERT_TRUE(StepUntil([&] { return World().GetScenes().FindObject("ChatDialog") != nullptr; }));
  Click("ChatButton");
  Type("ChatInput", "Hello room!", true);
  // Looked up again because the room has its own chat window; its single row is the message just
  // sent.
  auto* roomChat = World().GetScenes().FindObject("ChatDialog")->GetComponent<ChatDialog>();
  ASSERT_TRUE(StepUntil([&] { return roomChat->scrollViewContent->GetChildCount() == 1; }));
  Shot("GameRoom");
}

TEST_F(OnlineScreenshots, TheTableWaitingForPlayers) {
  World().GetPreferences().SetString("AvatarName", "Mona");
  World().GetPreferences().SetInt("AvatarIndex", 2);
  ASSERT_TRUE(ConnectAsGuest(Api()));
  World().GetScenes().LoadScene("Lobby");
  StepFrames(5);
  Click("CreateButton");
  ASSERT_TRUE(WaitForScreen("Main"));
  auto* count = World().GetScenes().FindObject("WaitingCount")->GetComponent<engine::Label>();
  // Checks only the ending, so any count will do; no other players join in this test.
  ASSERT_TRUE(StepUntil([&] { return count->Text().ends_with("seated"); }));
  Shot("Main_Waiting");
}

} // namespace
} // namespace trix::test
