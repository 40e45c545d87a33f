#pragma once
// Wires the networked table to the match of the current game server connection (the
// world's IMatchSession): 0.2 s after the table scene starts (online only), each becomes the other's
// handler and the table registers for a seat. Undone when this component goes.

#include "engine/scene/Component.h"

namespace trix {

class GameManager;
class IMatchSession;

class GameInitialization final : public engine::Component {
 public:
  static constexpr double kWireDelaySeconds = 0.2;

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Wire();
  IMatchSession* Session() const;

  GameManager* _table = nullptr;
};

} // namespace trix
