#pragma once
// The networked table before its match is ready: how many of the room's seats are taken
// and a way back to the lobby, over the middle of the table. The count is the room's entry
// in the master's room list (its game server's own count), asked for every 2 s; the panel
// goes as soon as the table has its match.
//
//   AddWaitingForPlayers(tableScene)   after the online table has loaded

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"

namespace engine {
class Scene;
}

namespace trix {

// The game server the client joined last, as the room list names it.
struct JoinedGameServer {
  std::string ip;
  int port = 0;
};

class WaitingForPlayers final : public engine::Component {
 public:
  static constexpr double kCountSeconds = 2.0;

  engine::Ref<engine::SceneObject> panel;
  engine::Ref<engine::Label> countText;

  // "Waiting for players… 1/4 seated"; "Waiting for players…" before the first count.
  static std::string CountText(int seated, int seats);
  void OnBackToLobbyPressed();

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Sequence CountSeats();
  void AskForTheCount();
};

void AddWaitingForPlayers(engine::Scene& table);

} // namespace trix
