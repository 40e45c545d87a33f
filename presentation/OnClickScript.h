#pragma once
// Turns a tap or a drag on a card of the local hand into a play request to the table.
//
// A press shorter than the hold threshold plays the card wherever the pointer went.
// A longer press is a drag: the card follows the pointer in the plane of the hand and
// is played only when released more than the lift threshold above its rest position;
// otherwise it goes back. A refused play puts the card back too.

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/Input.h"

namespace trix {

class GameManager;

class OnClickScript final : public engine::Component, public engine::PointerHandler {
 public:
  static constexpr double kHoldSeconds = 0.5;
  static constexpr float kLiftUnits = 0.5f;

  OnClickScript(int playerIndex, int cardIndex) : _playerIndex(playerIndex), _cardIndex(cardIndex) {}

  void MouseDown();
  void MouseDrag();
  void MouseUp();

  int PlayerIndex() const { return _playerIndex; }
  int CardIndex() const { return _cardIndex; }
  const glm::vec3& InitialPosition() const { return initialPosition; }
  bool IsCardTouched() const { return _isCardTouched; }
  bool IsDragging() const { return _isdidDrag; }

  void OnPointerDown() override;
  void OnPointerHold() override;
  void OnPointerUp() override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  // The pointer at this press's depth, in the space of the card's parent.
  glm::vec3 PointerLocalPoint() const;

  int _playerIndex;
  int _cardIndex;
  GameManager* _gameManager = nullptr;
  glm::vec3 initialPosition{0.0f};
  bool _isdidDrag = false;
  double timeStamp = 0.0;
  bool _isCardTouched = false;
  glm::vec3 screenPoint{0.0f};
  glm::vec3 offset{0.0f};
};

} // namespace trix
