// The online table as a person sees it: a room made in the lobby, three trix-bot players
// joining it through play now, and the table that follows: every seat named and pictured
// from the match, my hand at the bottom whatever seat the server gave me, and the other
// seats' cards arriving as they play them; before the match, the seats waiting for people
// and the count of those seated.
#include <gtest/gtest.h>

#include <signal.h>

#include <set>

#include "OnlineFixture.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "frontend/MatchButton.h"
#include "presentation/TableView.h"
#include "rules/CardData.h"
#include "rules/GameConstatnts.h"
#include "table/GameManager.h"
#include "table/Player.h"
#include "table/TableCard.h"

namespace trix::test {
namespace {

using Corvane::testing::ChildProcess;

class OnlineTable : public OnlineFixture {
 protected:
  void TearDown() override {
    for (auto& bot : _bots) {
      if (HasFailure()) {
        bot->WaitForExit(0.2);
        ADD_FAILURE() << "bot: " << bot->Output() << bot->Errors();
      }
      bot->Signal(SIGTERM);
      if (!bot->WaitForExit(5)) bot->Signal(SIGKILL);
    }
    _bots.clear();
    OnlineFixture::TearDown();
  }

  void StartBot(const std::string& name, int avatar) {
    _bots.push_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{TRIX_BOT_EXE, "--master", "127.0.0.1:" + std::to_string(MasterPort()), "--name", name,
                                 "--avatar", std::to_string(avatar), "--speed", "8", "--think", "0.05"}));
  }

  GameManager* Table() {
    auto* object = World().GetScenes().FindWithTag(GameManager::kTag);
    return object ? object->GetComponent<GameManager>() : nullptr;
  }

  std::vector<std::unique_ptr<ChildProcess>> _bots;
};

TEST_F(OnlineTable, SeatsComeFromTheMatchAndTheOtherSeatsMovesArrive) {
  GameConstatnts::AvatarDebugName = "Tester";
  GameConstatnts::AvatarDebugIndex = 3;
  World().GetPreferences().SetString("AvatarName", "Tester");
  World().GetPreferences().SetInt("AvatarIndex", 3);
  ASSERT_TRUE(ConnectAsGuest(Api()));
  World().GetScenes().LoadScene("Lobby");
  StepFrames(5);
  Click("CreateButton");
  ASSERT_TRUE(WaitForScreen("Main"));
  // Alone at the table: the others' seats wait for people, and the table says how many sit.
  auto* count = World().GetScenes().FindObject("WaitingCount");
  ASSERT_NE(count, nullptr);
  ASSERT_TRUE(StepUntil([&] { return count->GetComponent<engine::Label>()->Text().ends_with(" 1/4 seated"); }))
      << count->GetComponent<engine::Label>()->Text();
  // Nobody sits in them yet: no character at the table, no portrait in the frame.
  auto sitter = [&](const Player& player) {
    const std::string seatName = "Seat" + std::to_string(player.Index);
    return World().GetScenes().FindObject(seatName)->FindChild("Character")->GetComponent<SeatCharacter>();
  };
  auto portraitShown = [](const Player& player) {
    return player.NameText->GetObject().GetParent()->FindChild("Avatar")->IsActiveInHierarchy();
  };
  StepFrames(2);
  for (int seat = 1; seat < 4; ++seat) {
    const Player& player = *Table()->Players()[static_cast<std::size_t>(seat)];
    EXPECT_EQ(player.Name, "Waiting\u2026");
    EXPECT_FALSE(sitter(player)->IsSeated()) << seat;
    EXPECT_FALSE(sitter(player)->GetObject().FindChild("Body")->IsActiveInHierarchy()) << seat;
    EXPECT_FALSE(portraitShown(player)) << seat;
  }
  EXPECT_TRUE(portraitShown(*Table()->Players()[0]));
  StartBot("Amal", 0);
  StartBot("Badr", 1);
  StartBot("Dina", 4);
  ASSERT_TRUE(StepUntil([&] { return Table() && Table()->IsMatchReady(); }, 60)) << "the match did not start";
  StepFrames(2);
  EXPECT_FALSE(World().GetScenes().FindObject("WaitingPanel")) << "the waiting panel stays over the match";

  GameManager& table = *Table();
  const int mine = table.LocalSeat();
  const auto& players = table.Players();
  ASSERT_EQ(players.size(), 4u);
  // My seat object is the one at the bottom, with my hand, whichever seat the server gave.
  EXPECT_EQ(players[static_cast<std::size_t>(mine)]->Index, 0);
  EXPECT_EQ(players[static_cast<std::size_t>(mine)]->Name, "Tester");
  EXPECT_EQ(table.GetCard(mine, 0)->GetObject().GetParent()->GetName(), "PlayerHand");

  // The others by the names and pictures they registered with.
  const std::map<std::string, int> avatars{{"Amal", 0}, {"Badr", 1}, {"Dina", 4}};
  std::set<std::string> seen;
  for (int seat = 0; seat < 4; ++seat) {
    if (seat == mine) continue;
    Player& player = *players[static_cast<std::size_t>(seat)];
    ASSERT_TRUE(avatars.contains(player.Name)) << "seat " << seat << " is named '" << player.Name << "'";
    EXPECT_EQ(table.ResultHeaders()[static_cast<std::size_t>(seat)]->Text(), player.Name);
    seen.insert(player.Name);
    EXPECT_EQ(player.NameText->Text().rfind(player.Name, 0), 0u) << player.NameText->Text();
    const std::string seatName = "Seat" + std::to_string(player.Index);
    auto* character = World().GetScenes().FindObject(seatName)->FindChild("Character")->GetComponent<SeatCharacter>();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->Avatar(), avatars.at(player.Name)) << player.Name;
    EXPECT_TRUE(character->IsSeated() && character->GetObject().FindChild("Body")->IsActiveInHierarchy())
        << player.Name;
    EXPECT_TRUE(portraitShown(player)) << player.Name;
    // The seat's round frame shows the same person.
    auto* portrait = player.NameText->GetObject().GetParent()->FindChild("Avatar")->GetComponent<engine::Picture>();
    EXPECT_EQ(portrait->Sprite(), "avatar_" + std::to_string(avatars.at(player.Name))) << player.Name;
  }
  EXPECT_EQ(seen.size(), 3u);

  // Cards of every other seat land on my table as they are played there.
  std::set<int> played;
  ASSERT_TRUE(StepUntil(
      [&] {
        for (TableCard* card : table.PlayedCards()) played.insert(card->Data->PlayerIndex);
        return played.size() == 4;
      },
      90))
      << "seats seen playing: " << played.size();
}

// A person who leaves a match under way finds its room in the lobby as theirs to come back
// to (for everybody else every seat is taken), and one click takes the seat back from the
// computer that held it.
class OnlineTableHeldSeats : public OnlineTable {
 protected:
  void SetUp() override {
    Start({.gameSettings = "validateMoves = true\nreconnectSeconds = 60\nseatMoveSeconds = 0.5\n"});
  }
  std::vector<MatchButton*> RoomButtons() {
    std::vector<MatchButton*> buttons;
    auto* list = World().GetScenes().FindObject("MatchesScrollView");
    auto* content = list ? list->FindChild("Viewport/Content") : nullptr;
    if (!content) return buttons;
    for (auto* child : content->GetChildren()) {
      if (!child->IsDestroyed()) buttons.push_back(child->GetComponent<MatchButton>());
    }
    return buttons;
  }
};

TEST_F(OnlineTableHeldSeats, TheLeaversSeatIsHeldAndTakenBackFromTheLobby) {
  World().GetPreferences().SetString("AvatarName", "Tester");
  World().GetPreferences().SetInt("AvatarIndex", 3);
  World().GetScenes().LoadScene("Menu");
  StepFrames(2);
  Click("OnlineButton");
  ASSERT_TRUE(WaitForScreen("Lobby"));
  StepFrames(5);
  Click("CreateButton");
  ASSERT_TRUE(WaitForScreen("Main"));
  StartBot("Amal", 0);
  StartBot("Badr", 1);
  StartBot("Dina", 4);
  ASSERT_TRUE(StepUntil([&] { return Table() && Table()->IsMatchReady(); }, 60)) << "the match did not start";
  const int seat = Table()->LocalSeat();

  PressBack();
  Click("LeaveButton");
  ASSERT_TRUE(WaitForScreen("Menu"));
  Click("OnlineButton");
  ASSERT_TRUE(WaitForScreen("Lobby"));
  MatchButton* mine = nullptr;
  ASSERT_TRUE(StepUntil(
      [&] {
        for (MatchButton* button : RoomButtons()) {
          if (button && button->rejoinTicket) mine = button;
        }
        return mine != nullptr;
      },
      30))
      << "the lobby did not offer the held seat to " << Api().GetMasterServerClient()->username << ": "
      << (RoomButtons().empty() || !RoomButtons()[0]->labelBottom ? "" : RoomButtons()[0]->labelBottom->Text())
      << " ticket " << World().GetPreferences().GetString("SeatTicket", "");
  EXPECT_EQ(mine->labelBottom->Text(), "Your seat is held: Rejoin");
  Click(mine->GetObject());
  ASSERT_TRUE(StepUntil([&] { return Table() && Table()->IsMatchReady() && Table()->LocalSeat() == seat; }, 30))
      << "the seat was not taken back";
}

} // namespace
} // namespace trix::test
