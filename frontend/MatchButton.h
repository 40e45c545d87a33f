#pragma once
// One room of the lobby's list: its name and player count, a lock for a private room, and
// its seated players as pictures and names in the seat slots. Pressed, it joins the room,
// asking for the password of a private room in "GameClient_GamePasswordDialog"; a room
// where this player's seat is held is rejoined with the kept ticket instead.
//
// Entry k of the roster goes to slot k modulo the number of picture slots, so a fifth
// player on four slots takes the first slot again. An avatar index without a picture
// leaves that slot's picture as the template has it.

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/Picture.h"
#include "match/SeatTicket.h"

namespace trix {

class TrixClientAPI;

class MatchButton : public engine::Copyable<MatchButton> {
 public:
  engine::Ref<engine::Label> labelTop;
  engine::Ref<engine::Label> labelBottom;
  engine::Ref<engine::SceneObject> lockImage;
  std::vector<engine::Ref<engine::Picture>> PlayersImages;
  std::vector<engine::Ref<engine::Label>> PlayersTexts;
  std::vector<std::string> PlayersSprites;
  TrixClientAPI* clientApi = nullptr;
  int matchId = 0;
  bool isPrivate = false;
  // Set when this player's seat in the room's game is held: pressed, it takes it back.
  std::optional<SeatTicket> rejoinTicket;

  void SetMatchData(int id, bool isPrivate, const std::vector<int>& playerIndices,
                    const std::vector<std::string>& playerNames);
  void OnButtonPressed();
  void JoinGameServer(const std::string& ip, int port);

  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void OnCreate() override;
};

} // namespace trix
