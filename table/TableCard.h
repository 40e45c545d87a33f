#pragma once
// What the table controller needs of one of the 52 card objects on the table.
// The card itself (its face fades, throw and tap input) is built above the table;
// the table drives it only through this interface.

#include "engine/scene/Component.h"

namespace engine {
class SpriteRenderer;
}

namespace trix {

struct CardData;

class TableCard : public engine::Component {
 public:
  // The deck's card shown by this object (not owned); set when the cards are dealt.
  CardData* Data = nullptr;

  // The renderer of the card's face.
  virtual engine::SpriteRenderer* FaceRenderer() const = 0;

  // Other seats' cards disappear until played; the local hand keeps its objects.
  virtual void Hide() = 0;
  // The local hand shows its faces.
  virtual void FadeToOriginalColor() = 0;
  // The card is played: face shown, drawn by its seat's order, lit, visible.
  virtual void Throw() = 0;
  // Lit (playable) and dimmed (not playable) local cards.
  virtual void Whiten() = 0;
  virtual void Dim() = 0;
  // Switches the card's tap handling off, if it has any.
  virtual void DisableTapHandling() = 0;
};

} // namespace trix
