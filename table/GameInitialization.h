#pragma once
// Wires the networked table to the match client addon of the current game server
// connection: 0.2 s after the table scene starts (online only), each becomes the other's
// handler and the table registers for a seat. Undone when this component goes.

#include "engine/scene/Component.h"

namespace trix {

class ClientTrixAddon;
class GameManager;

class GameInitialization final : public engine::Component {
 public:
  static constexpr double kWireDelaySeconds = 0.2;

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Wire();
  ClientTrixAddon* FindAddon() const;

  GameManager* _table = nullptr;
};

} // namespace trix
