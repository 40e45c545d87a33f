#pragma once
// Plays the local seat for the computer: until a person sits at the table (the simulator,
// the terminal game), it taps the card the seat's computer player chooses through the
// card's real press and release, presses a contract button, and answers the doubling
// dialog as that player decides. It acts like a player: only through the table's
// controls, after a short think.

#include "engine/core/Sequence.h"
#include "engine/scene/Component.h"

namespace engine {
class Button;
}

namespace trix {

class GameManager;
class TableCard;

class ComputerStandIn final : public engine::Component {
 public:
  // thinkSeconds: pause before each action; holdSeconds: how long a tap holds the card
  // (below the drag threshold, so it is a tap).
  explicit ComputerStandIn(double thinkSeconds = 0.0, double holdSeconds = 0.05)
      : _thinkSeconds(thinkSeconds), _holdSeconds(holdSeconds) {}

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Sequence ChooseContract();
  engine::Sequence AnswerDoubles();
  engine::Sequence PlayCard();
  engine::Sequence Tap(TableCard& card);
  TableCard* CardToPlay() const;
  bool MyTurnToPlay() const;
  bool Visible(engine::Button* button) const;

  double _thinkSeconds;
  double _holdSeconds;
  GameManager* _table = nullptr;
  bool _busy = false;
  // The number of cards played when this seat last tapped: one tap per turn.
  int _tappedAt = -1;
};

} // namespace trix
