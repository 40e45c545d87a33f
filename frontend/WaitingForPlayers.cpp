// The waiting panel of the networked table.
#include "frontend/WaitingForPlayers.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "match/TrixClientAPI.h"
#include "presentation/Widgets.h"
#include "table/GameManager.h"
#include "table/SceneNames.h"

namespace trix {

// A seats value of 0 leaves the count off, which is how AddWaitingForPlayers gets its first text
// before the room list has answered.
std::string WaitingForPlayers::CountText(int seated, int seats) {
  std::string text = "Waiting for players\u2026";
  if (seats > 0) text += " " + std::to_string(seated) + "/" + std::to_string(seats) + " seated";
  return text;
}

void WaitingForPlayers::OnStart() { StartSequence(CountSeats()); }

// Asks before it waits, so the first request goes out at the start and not 2 s later. The loop has
// no exit of its own: OnFrame ends it through StopAllSequences once the match is ready.
engine::Sequence WaitingForPlayers::CountSeats() {
  for (;;) {
    AskForTheCount();
    co_await engine::WaitSeconds{kCountSeconds};
  }
}

void WaitingForPlayers::AskForTheCount() {
  auto* api = GetWorld().GetService<TrixClientAPI>();
  const auto* joined = GetWorld().GetService<JoinedGameServer>();
  // The room list comes from the master server, so without a connection to it, or without a joined
  // server to look for, this round is skipped. CountSeats simply tries again after its next wait.
  if (!api || !joined || !api->GetMasterServerClient() || !api->GetMasterServerClient()->client->IsConnected()) {
    return;
  }
  // The answer may come after the table scene is gone, so the callback holds a Ref and checks it
  // instead of keeping a bare this.
  engine::Ref<WaitingForPlayers> self(this);
  // Copied so that the answer is matched against the server that was joined when the question was
  // asked.
  const JoinedGameServer room = *joined;
  api->FindGameRooms({}, {}, [self, room](const std::vector<Corvane::SpawnedGameNetwork>& games) {
    auto* waiting = self.Get();
    if (!waiting) return;
    for (const auto& game : games) {
      // Both address and port must match, since one machine can run several game servers. If no
      // entry matches, the label keeps its last text.
      if (game.ip != room.ip || game.port != room.port) continue;
      if (auto* label = waiting->countText.Get()) label->SetText(CountText(game.numPlayers, game.maxPlayers));
    }
  });
}

void WaitingForPlayers::OnFrame() {
  // Looked up again in each frame. A table object that is not there yet counts as still waiting,
  // so the panel stays up while the scene is being built.
  engine::SceneObject* tableObject = GetScenes().FindWithTag(GameManager::kTag);
  const auto* table = tableObject ? tableObject->GetComponent<GameManager>() : nullptr;
  const bool waiting = !table || !table->IsMatchReady();
  // SetActive is called only when the state really changes. The component sits on the canvas and
  // not on this panel, so hiding the panel does not hide the component.
  if (auto* shown = panel.Get(); shown && shown->IsActiveSelf() != waiting) shown->SetActive(waiting);
  if (!waiting) {
    // The wait is over for good: the polling stops and the component turns itself off, so the
    // panel does not come back if the table later stops being ready.
    StopAllSequences();
    SetEnabled(false);
  }
}

void WaitingForPlayers::OnBackToLobbyPressed() {
  engine::World& world = GetWorld();
  auto* api = world.GetService<TrixClientAPI>();
  // Quietly: leaving is not losing the game server.
  if (auto* game = api ? api->GetGameClient() : nullptr) game->client->Disconnect();
  // The game connection is closed by now; the lobby needs the master server, so without that
  // connection the player lands in the menu.
  const bool master = api && api->GetMasterServerClient() && api->GetMasterServerClient()->client->IsConnected();
  world.GetScenes().LoadScene(master ? kLobbyScene : kMenuScene);
}

void AddWaitingForPlayers(engine::Scene& table) {
  engine::SceneObject& canvas = ui::MakeCanvas(table, "WaitingCanvas", 4);
  auto& waiting = canvas.AddComponent<WaitingForPlayers>();
  engine::Picture& panel = ui::MakePanel(table, "WaitingPanel", canvas);
  ui::RectOf(panel).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {560, 170});
  engine::Label& count = ui::MakeLabel(table, "WaitingCount", panel.GetObject(), WaitingForPlayers::CountText(0, 0), 28,
                                       engine::TextAlign::Center, ui::kGold);
  ui::RectOf(count).Place({0.5f, 1}, {0.5f, 1}, {0, -18}, {520, 44});
  engine::Button& back = ui::MakeButton(table, "BackToLobbyButton", panel.GetObject(), "Back to lobby", 26);
  ui::RectOf(back).Place({0.5f, 0}, {0.5f, 0}, {0, 20}, {280, 64});
  back.AddListener([&waiting] { waiting.OnBackToLobbyPressed(); });
  waiting.panel = &panel.GetObject();
  waiting.countText = &count;
}

} // namespace trix
