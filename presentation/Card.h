#pragma once
// One of the 52 cards on the table: shows its face and plays its colour fades.
// Local cards (seat 0) are face up in the hand; the other seats' cards stay hidden
// until played.

#include "engine/core/Sequence.h"
#include "engine/media/Color.h"
#include "table/TableCard.h"

namespace engine {
class SpriteRenderer;
}

namespace trix {

class Card final : public TableCard {
 public:
  static constexpr engine::Color kWhitenColor = engine::Color::White();
  static constexpr float kWhitenSeconds = 0.2f;
  static constexpr engine::Color kDimColor = engine::Color::Grey();
  static constexpr float kDimSeconds = 0.05f;

  // unseen: nobody watches the table (a simulation), so a fade lands on its colour at once
  // instead of easing frame by frame.
  Card(int playerIndex, engine::SpriteRenderer* cardNumberRenderer, bool unseen = false)
      : CardNumberRenderer(cardNumberRenderer), _playerIndex(playerIndex), _unseen(unseen) {}

  engine::SpriteRenderer* CardNumberRenderer = nullptr;

  int PlayerIndex() const { return _playerIndex; }

  engine::SpriteRenderer* FaceRenderer() const override { return CardNumberRenderer; }
  void Hide() override;
  void FadeToOriginalColor() override;
  void Throw() override;
  void Whiten() override;
  void Dim() override;
  void DisableTapHandling() override;

  // Eases the renderer's colour to the target: each frame by (frame time / duration) of
  // what is left, in 8-bit channels, ending exactly on the target.
  engine::Sequence ColorTo(engine::SpriteRenderer* renderer, engine::Color targetColor, float duration);

 protected:
  void OnCreate() override;

 private:
  bool IsLocal() const { return _playerIndex == 0; }
  void StartFade(engine::Color target, float duration);

  int _playerIndex;
  bool _unseen;
};

} // namespace trix
