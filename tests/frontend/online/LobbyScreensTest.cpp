// The lobby against a real master and zone (which starts real game servers): player
// count, room list, create, join, play now, the password window, the in-room screen, the
// lobby chat, the back key and the loss of either server.
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/DisplayGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/TextField.h"
#include "frontend/ChatDialog.h"
#include "frontend/Dialogs.h"
#include "frontend/LobbyScreen.h"
#include "frontend/MatchButton.h"
#include "rules/GameConstatnts.h"
#include "services/chat/ChatClientAddon.h"
#include "table/SceneNames.h"

namespace trix::test {
namespace {

class LobbyScreens : public OnlineFixture {
 protected:
  void EnterLobby(const std::string& scene = "Lobby") {
    World().GetPreferences().SetString("AvatarName", "Tester");
    World().GetPreferences().SetInt("AvatarIndex", 3);
    ASSERT_TRUE(ConnectAsGuest(Api()));
    World().GetScenes().LoadScene(scene);
    ASSERT_TRUE(StepUntil([&] { return Chat() != nullptr; })) << "the chat window did not load";
  }

  ChatDialog* Chat() {
    auto* object = World().GetScenes().FindObject("ChatDialog");
    return object ? object->GetComponent<ChatDialog>() : nullptr;
  }
  LobbyScreen& Lobby() { return *World().GetScenes().FindObjectOfType<LobbyScreen>(); }

  // The room buttons in the list, top first.
  std::vector<MatchButton*> RoomButtons() {
    std::vector<MatchButton*> buttons;
    auto* content = World().GetScenes().FindObject("MatchesScrollView")->FindChild("Viewport/Content");
    for (auto* child : content->GetChildren()) {
      if (!child->IsDestroyed()) buttons.push_back(child->GetComponent<MatchButton>());
    }
    return buttons;
  }
  void RefreshUntil(std::size_t rooms) {
    ASSERT_TRUE(StepUntil([&] {
      if (RoomButtons().size() == rooms) return true;
      Click("RefreshButton");
      StepFrames(10);
      return RoomButtons().size() == rooms;
    })) << "the list did not reach "
        << rooms << " rooms";
  }

  // Creates a room for another player and waits for its game server.
  void CreateRoomFor(TrixClientAPI& other, const std::string& name, const std::string& password) {
    bool created = false;
    other.CreateGameRoom(
        name, 4, password, [&](const std::string&, int) { created = true; }, [](Corvane::CreateGameRoomError) {});
    ASSERT_TRUE(StepUntil([&] { return created; })) << "room " << name << " was not created";
  }

  std::string SeatName(MatchButton& button, int slot) { return button.PlayersTexts[slot]->Text(); }
  std::string SeatPicture(MatchButton& button, int slot) { return button.PlayersImages[slot]->Sprite(); }
};

TEST_F(LobbyScreens, CountsPlayersEveryFiveSecondsAndListsNoRooms) {
  EnterLobby();
  auto& count = *World().GetScenes().FindObject("NumPlayers")->GetComponent<engine::Label>();
  ASSERT_TRUE(StepUntil([&] { return count.Text() == "1"; }));
  EXPECT_TRUE(RoomButtons().empty()); // an empty list leaves the area empty

  auto other = OtherPlayer();
  ASSERT_TRUE(ConnectAsGuest(*other));
  // The next count goes out 5 s after the first.
  const double start = World().GetTime().time;
  ASSERT_TRUE(StepUntil([&] { return count.Text() == "2"; }));
  EXPECT_GE(World().GetTime().time - start, 4.0);
}

TEST_F(LobbyScreens, ListsRoomsNewestFirstWithTheirSeatsAndLocks) {
  auto other = OtherPlayer();
  ASSERT_TRUE(ConnectAsGuest(*other));
  CreateRoomFor(*other, "Ali,2,", "");
  CreateRoomFor(*other, "A,0,B,1,C,2,D,3,E,4,", "secret"); // five entries on four slots
  CreateRoomFor(*other, "Al,i,3,", "");                    // a comma in a player's name
  EnterLobby();
  RefreshUntil(3);
  auto buttons = RoomButtons();

  MatchButton& broken = *buttons[0];
  EXPECT_EQ(broken.labelTop->Text(), "Al,i,3,"); // no roster: the name as it is
  EXPECT_EQ(broken.labelBottom->Text(), "0/4 players");
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(SeatName(broken, slot), "");
    EXPECT_EQ(SeatPicture(broken, slot), "frame");
  }

  MatchButton& five = *buttons[1];
  EXPECT_TRUE(five.isPrivate);
  EXPECT_TRUE(five.lockImage->IsActiveSelf());
  EXPECT_EQ(SeatName(five, 0), "E");
  EXPECT_EQ(SeatPicture(five, 0), "avatar_4");
  EXPECT_EQ(SeatName(five, 3), "D");
  EXPECT_EQ(SeatPicture(five, 3), "avatar_3");

  MatchButton& one = *buttons[2];
  // The creator's room, and a count that agrees with the one seat shown (its game server
  // has no player yet).
  EXPECT_EQ(one.labelTop->Text(), "Ali's room");
  EXPECT_EQ(one.labelBottom->Text(), "1/4 players");
  EXPECT_FALSE(one.isPrivate);
  EXPECT_FALSE(one.lockImage->IsActiveSelf());
  EXPECT_EQ(SeatName(one, 0), "Ali");
  EXPECT_EQ(SeatPicture(one, 0), "avatar_2");
  EXPECT_EQ(SeatName(one, 1), "");
  EXPECT_EQ(SeatPicture(one, 1), "frame");
}

// The list follows the rooms while the lobby is open, without the refresh button; a list
// that has not changed keeps its buttons (a finger on one does not lose it).
TEST_F(LobbyScreens, TheListRefreshesByItselfAndKeepsAnUnchangedList) {
  EnterLobby();
  StepFrames(10);
  ASSERT_TRUE(RoomButtons().empty());
  auto other = OtherPlayer();
  ASSERT_TRUE(ConnectAsGuest(*other));
  CreateRoomFor(*other, "Ali,2,", "");
  const double start = World().GetTime().time;
  ASSERT_TRUE(StepUntil([&] { return RoomButtons().size() == 1; }));
  EXPECT_LE(World().GetTime().time - start, LobbyScreen::kListSeconds + 1.0);
  MatchButton* shown = RoomButtons().front();
  EXPECT_EQ(shown->labelTop->Text(), "Ali's room");
  const double again = World().GetTime().time;
  ASSERT_TRUE(StepUntil([&] { return World().GetTime().time - again > LobbyScreen::kListSeconds + 0.5; }));
  ASSERT_EQ(RoomButtons().size(), 1u);
  EXPECT_EQ(RoomButtons().front(), shown);
}

// Nobody comes: the waiting table leads back to the lobby, which is not a lost game.
TEST_F(LobbyScreens, TheWaitingTableLeadsBackToTheLobby) {
  EnterLobby();
  Click("CreateButton");
  ASSERT_TRUE(WaitForScreen("Main"));
  StepFrames(30);
  Click("BackToLobbyButton");
  ASSERT_TRUE(WaitForScreen("Lobby"));
  StepFrames(60);
  EXPECT_EQ(Screen(), "Lobby");
  EXPECT_FALSE(WindowOpen(trix::kAlertDialogScene));
  EXPECT_FALSE(Logged("Disconnected from Game Server"));
  EXPECT_TRUE(Api().GetMasterServerClient()->client->IsConnected());
  EXPECT_FALSE(Api().GetGameClient() && Api().GetGameClient()->client->IsConnected());
}

TEST_F(LobbyScreens, CreatingARoomOpensItsTable) {
  EnterLobby();
  Click("CreateButton");
  ASSERT_TRUE(StepUntil([&] { return LoadingMessage() == "Creating game..."; }));
  ASSERT_TRUE(WaitForScreen("Main"));
  EXPECT_TRUE(GameConstatnts::IsNetwork);
  ASSERT_NE(Api().GetGameClient(), nullptr);
  EXPECT_FALSE(WindowOpen(trix::kLoadingDialogScene)); // gone with the screen change

  // Another player sees the room named with the creator's entry.
  auto other = OtherPlayer();
  ASSERT_TRUE(ConnectAsGuest(*other));
  std::vector<Corvane::SpawnedGameNetwork> rooms;
  bool listed = false;
  other->FindGameRooms({}, {}, [&](const std::vector<Corvane::SpawnedGameNetwork>& games) {
    rooms = games;
    listed = true;
  });
  ASSERT_TRUE(StepUntil([&] { return listed; }));
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0].name, "Tester,3,");
}

// Play now opens no window first; the master's kind of answer picks the message.
TEST_F(LobbyScreens, PlayNowWithNoOpenRoomCreatesOne) {
  EnterLobby();
  Click("PlayNowButton");
  ASSERT_TRUE(StepUntil([&] { return LoadingMessage() == "Creating game..."; }));
  ASSERT_TRUE(WaitForScreen("Main"));
  EXPECT_TRUE(GameConstatnts::IsNetwork);
}

TEST_F(LobbyScreens, PlayNowWithAnOpenRoomJoinsIt) {
  auto other = OtherPlayer();
  ASSERT_TRUE(ConnectAsGuest(*other));
  CreateRoomFor(*other, "Mona,1,", "");
  EnterLobby();
  Click("PlayNowButton");
  // On a busy machine the game server can take the connection before the loading window
  // has finished loading; the window is then dropped unseen and the table opens at once.
  std::string shown;
  ASSERT_TRUE(StepUntil([&] {
    if (!LoadingMessage().empty()) shown = LoadingMessage();
    return shown == "Joining game..." || Screen() == "Main";
  }));
  EXPECT_NE(shown, "Creating game...");
  ASSERT_TRUE(WaitForScreen("Main"));
  EXPECT_EQ(GameServerPids().size(), 1u);
}

TEST_F(LobbyScreens, PublicRoomJoinsWithoutAPassword) {
  auto other = OtherPlayer();
  ASSERT_TRUE(ConnectAsGuest(*other));
  CreateRoomFor(*other, "Mona,1,", "");
  EnterLobby();
  RefreshUntil(1);
  Click(RoomButtons()[0]->GetObject());
  // On a busy machine the game server can take the connection before the loading window
  // has finished loading; the window is then dropped unseen and the table opens at once.
  std::string shown;
  ASSERT_TRUE(StepUntil([&] {
    if (!LoadingMessage().empty()) shown = LoadingMessage();
    return shown == "Joining game..." || Screen() == "Main";
  }));
  EXPECT_NE(shown, "Creating game...");
  EXPECT_FALSE(WindowOpen("GameClient_GamePasswordDialog"));
  ASSERT_TRUE(WaitForScreen("Main"));
  EXPECT_TRUE(GameConstatnts::IsNetwork);
}

TEST_F(LobbyScreens, RoomGoneSinceTheListShowsItsRefusal) {
  auto other = OtherPlayer();
  ASSERT_TRUE(ConnectAsGuest(*other));
  CreateRoomFor(*other, "Mona,1,", "");
  EnterLobby();
  RefreshUntil(1);
  StopGameServers(); // the room closes; its button is still listed
  StepFrames(30);
  Click(RoomButtons()[0]->GetObject());
  ASSERT_TRUE(StepUntil([&] { return AlertTitle() == "ERROR"; }));
  EXPECT_EQ(AlertMessage(), "This game does not exist anymore.");
  EXPECT_TRUE(StepUntil([&] { return !WindowOpen(trix::kLoadingDialogScene); }));
  EXPECT_EQ(Screen(), "Lobby");
}

TEST_F(LobbyScreens, PrivateRoomAsksForThePasswordAndOpensTheRoomScreen) {
  auto other = OtherPlayer();
  ASSERT_TRUE(ConnectAsGuest(*other));
  CreateRoomFor(*other, "Mona,1,", "sesame");
  EnterLobby();
  RefreshUntil(1);
  Click(RoomButtons()[0]->GetObject());
  ASSERT_TRUE(StepUntil([&] { return WindowOpen("GameClient_GamePasswordDialog"); }));

  Click("JoinButton");
  ASSERT_TRUE(StepUntil([&] { return AlertMessage() == "Please enter a password."; }));
  DismissAlert();
  Type("PasswordField", "wrong");
  Click("JoinButton");
  ASSERT_TRUE(StepUntil([&] { return AlertTitle() == "ERROR" && AlertMessage() == "Invalid password."; }));
  EXPECT_TRUE(StepUntil([&] { return !WindowOpen(trix::kLoadingDialogScene); }));
  DismissAlert();

  World().GetScenes().FindObject("PasswordField")->GetComponent<engine::TextField>()->SetText("");
  Type("PasswordField", "sesame");
  Click("JoinButton");
  ASSERT_TRUE(WaitForScreen("GameClient_Game"));
  StepFrames(30);
  EXPECT_FALSE(WindowOpen(trix::kLoadingDialogScene));
  // The room's chat window, hidden at first; the chat button shows it.
  ASSERT_TRUE(StepUntil([&] { return Chat() != nullptr; }));
  EXPECT_FALSE(Chat()->open);
  Click("ChatButton");
  EXPECT_TRUE(Chat()->open);

  // Leaving the room keeps the master connection.
  Click("ExitButton");
  ASSERT_TRUE(WaitForScreen("GameClient_Lobby"));
  EXPECT_TRUE(Api().GetMasterServerClient()->client->IsConnected());
}

TEST_F(LobbyScreens, RoomScreenWithoutAGameServerHasNoChat) {
  ASSERT_TRUE(ConnectAsGuest(Api()));
  World().GetScenes().LoadScene("GameClient_Game");
  StepFrames(30);
  EXPECT_EQ(Chat(), nullptr);
  Click("ChatButton"); // does nothing
  EXPECT_EQ(Chat(), nullptr);
}

TEST_F(LobbyScreens, LobbyChatReachesEveryLobbyOnItsChannelOnly) {
  auto other = OtherPlayer();
  ASSERT_TRUE(ConnectAsGuest(*other));
  std::vector<std::string> heard;
  other->GetMasterServerClientAddon<ChatClientAddon>()->onReceivedPublicChatText =
      [&](const std::string& channel, const std::string& sender, const std::string& text) {
        heard.push_back(channel + "|" + sender + "|" + text);
      };
  EnterLobby();
  ChatDialog& chat = *Chat();
  auto& group = *World().GetScenes().FindObject("ChatDialog")->GetComponent<engine::DisplayGroup>();
  EXPECT_FALSE(chat.open); // hidden right after loading
  EXPECT_EQ(group.Alpha(), 0.0f);
  EXPECT_FALSE(group.BlocksPointer());
  Click("ChatButton");
  EXPECT_TRUE(chat.open);
  EXPECT_EQ(group.Alpha(), 1.0f);

  // Enter in the field sends, empties it and keeps the focus.
  Type("ChatInput", "hello all", true);
  auto& field = *chat.textInputField.Get();
  ASSERT_TRUE(StepUntil([&] { return heard.size() == 1; }));
  EXPECT_EQ(heard[0], "Lobby|Guest|hello all");
  EXPECT_EQ(field.Text(), "");
  EXPECT_TRUE(field.IsFocused());
  auto* content = chat.scrollViewContent.Get();
  ASSERT_TRUE(StepUntil([&] { return content->GetChildCount() == 1; }));
  EXPECT_EQ(content->GetChild(0)->GetComponent<engine::Label>()->Text(), "Guest: hello all");

  // Empty text sends nothing; a message on another channel is not shown.
  Click("SendButton");
  EXPECT_TRUE(field.IsFocused());
  other->GetMasterServerClientAddon<ChatClientAddon>()->SendPublicChatMessage("Game", "not for the lobby");
  other->GetMasterServerClientAddon<ChatClientAddon>()->SendPublicChatMessage("Lobby", "welcome");
  ASSERT_TRUE(StepUntil([&] { return content->GetChildCount() == 2; }));
  StepFrames(20);
  EXPECT_EQ(content->GetChildCount(), 2);
  EXPECT_EQ(content->GetChild(1)->GetComponent<engine::Label>()->Text(), "Guest: welcome");
  EXPECT_EQ(heard.size(), 3u); // its own two, and ours

  // Leaving the field without Enter sends nothing.
  Type("ChatInput", "draft");
  Click("MatchesScrollView");
  StepFrames(20);
  EXPECT_EQ(heard.size(), 3u);

  // Each new line sets the list gliding towards its end, which comes into view.
  for (int i = 0; i < 20; ++i) chat.WriteText("line " + std::to_string(i));
  EXPECT_EQ(chat.scrollRect->Velocity(), glm::vec2(0.0f, ChatDialog::kNewLineScrollSpeed));
  StepFrames(90);
  const auto viewport = chat.scrollRect->Viewport()->GetScreenRect();
  const auto last =
      content->GetChild(content->GetChildCount() - 1)->GetComponent<engine::RectTransform>()->GetScreenRect();
  EXPECT_GE(last.y, viewport.y);
  EXPECT_LE(last.y + last.height, viewport.y + viewport.height + 1.0f);

  Click("ChatButton");
  EXPECT_FALSE(chat.open);
}

TEST_F(LobbyScreens, BackKeyLeavesTheMasterServerForTheMenu) {
  EnterLobby();
  auto other = OtherPlayer();
  ASSERT_TRUE(ConnectAsGuest(*other));
  PressBack();
  ASSERT_TRUE(WaitForScreen("Menu"));
  EXPECT_FALSE(Api().GetMasterServerClient()->client->IsConnected());
  int players = 0;
  ASSERT_TRUE(StepUntil([&] {
    other->Ping([&](int count) { players = count; });
    StepFrames(5);
    return players == 1;
  }));
}

TEST_F(LobbyScreens, LosingTheMasterServerReturnsToTheMenu) {
  EnterLobby();
  StopMaster();
  ASSERT_TRUE(WaitForScreen("Menu"));
  EXPECT_TRUE(Logged("Disconnected from Master Server"));
  ASSERT_TRUE(StepUntil([&] { return WindowOpen(trix::kAlertDialogScene); }));
  EXPECT_EQ(AlertMessage(), "The connection to the master server was lost.");
}

TEST_F(LobbyScreens, LosingTheGameServerAtTheTableReturnsToTheMenu) {
  EnterLobby();
  Click("CreateButton");
  ASSERT_TRUE(WaitForScreen("Main"));
  ExpectLosingTheGameServerReturnsToTheMenu();
}

class LobbyWithoutZone : public LobbyScreens {
 protected:
  void SetUp() override { Start({.withZone = false}); }
};

TEST_F(LobbyWithoutZone, RefusalsCloseTheLoadingWindowAndAlert) {
  EnterLobby();
  Click("CreateButton");
  ASSERT_TRUE(StepUntil([&] { return AlertTitle() == "ERROR"; }));
  EXPECT_EQ(AlertMessage(), "A game could not be created.");
  EXPECT_TRUE(StepUntil([&] { return !WindowOpen(trix::kLoadingDialogScene); }));
  DismissAlert();
  Click("PlayNowButton");
  ASSERT_TRUE(StepUntil([&] { return AlertTitle() == "ERROR"; }));
  EXPECT_EQ(AlertMessage(), "No available games.");
  EXPECT_EQ(Screen(), "Lobby");
}

} // namespace
} // namespace trix::test
