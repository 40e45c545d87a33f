// What the table shows while it plays: lit cards, cards flying to the table and to the
// trick's winner, the camera shake of a penalty card, heads and camera turning to the seat.
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/media/Animator.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/media/Tween.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneManager.h"
#include "table/GameManager.h"
#include "table/Player.h"
#include "table/SFXManager.h"
#include "table/TableCard.h"

namespace trix {

using engine::Debug;

namespace {

// Target scale for a card under parent, so that its world size matches the target's local scale.
glm::vec3 ScaleUnder(const engine::SceneObject& card, const glm::vec3& targetLocalScale) {
  // Only the direct parent's scale is divided out, so a scale further up the hierarchy is not
  // accounted for. A target scale of 0.5 under a parent scaled 2 gives 0.25; every parent
  // component must be non-zero.
  const engine::SceneObject* parent = card.GetParent();
  const glm::vec3 parentScale = parent ? parent->GetTransform().LocalScale() : glm::vec3(1.0f);
  return targetLocalScale / parentScale;
}

// Rotation and scale come from the target, but the position is passed separately because a trix
// card lands beside its anchor rather than on it. One duration and ease keep all three tweens in
// step.
void FlyTo(engine::SceneObject& card, const engine::SceneObject& target, const glm::vec3& position, float seconds,
           engine::Ease ease) {
  engine::Tweener& tweener = engine::Tweener::Of(card);
  tweener.MoveTo(position, seconds, ease);
  tweener.RotateTo(target.GetTransform().Rotation(), seconds, ease);
  tweener.ScaleTo(ScaleUnder(card, target.GetTransform().LocalScale()), seconds, ease);
}

} // namespace

// Every card is dimmed first, so no earlier highlight survives. Both nullopt and an empty list
// leave the whole table dimmed.
void GameManager::highLightedCards(const std::optional<std::vector<TableCard*>>& highLightedCardsData) {
  for (TableCard* card : _scene.cards) card->Dim();
  if (!highLightedCardsData) return;
  for (TableCard* card : *highLightedCardsData) {
    if (card->Data)
      Debug::Log(std::to_string(card->Data->CardPrintedNumber) + " " + std::to_string(card->Data->PlayerIndex));
    // The card is captured by value because the loop variable is gone when the call runs.
    Invoke("Whiten", 0.05, [card] { card->Whiten(); });
  }
}

// Runs across several waits, so the card object must outlive the sequence. Index 0 takes off at
// once, while other seats wait out the delay first.
engine::Sequence GameManager::AnimateCardToGround(engine::SceneObject* card, int index, float delay) {
  // A replayed card is where it belongs at once.
  const bool instant = _replaying;
  const float flight = instant ? 0.0f : 0.5f;
  if (index != 0 && !instant) co_await engine::WaitSeconds{delay};
  TableCard* tableCard = card->GetComponent<TableCard>();
  // Trix cards go to their suit's anchor, all other cards to the playing seat's own spot. A trix
  // card without Data also takes the second path.
  if (tableCard && tableCard->Data && IsTrix()) {
    const int rank = tableCard->Data->CardPrintedNumber;
    // As an unsigned value, a negative suit becomes huge and fails the bounds check below, which
    // leaves the card where it is.
    const auto suit = static_cast<std::size_t>(tableCard->Data->CardType);
    if (engine::SceneObject* anchor =
            suit < _scene.trixCardsOnGround.size() ? _scene.trixCardsOnGround[suit] : nullptr) {
      // Lower ranks are drawn above higher ones, so each row reads from the jack outward.
      int layer = 0;
      for (engine::SpriteRenderer* renderer : card->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        // Each rank owns a band of 10 with layers 5 apart: rank 11 gets -110 and -105, rank 10
        // gets -100 and -95. A third renderer on a card would reach into the next rank's band.
        renderer->SetSortingOrder(-10 * rank + 5 * layer++);
      }
      // The offset grows with the rank along world up: rank 7 sits 0.35 above the anchor, rank 11
      // sits 0.55 above it.
      const glm::vec3 position = anchor->GetTransform().Position() + glm::vec3(0.0f, 1.0f, 0.0f) * (0.05f * rank);
      FlyTo(*card, *anchor, position, flight, engine::Ease::InOutCubic);
    }
  } else {
    if (engine::SceneObject* ground = Seat(index).CardGroundTransformHelper) {
      FlyTo(*card, *ground, ground->GetTransform().Position(), flight, engine::Ease::Default);
    }
  }
  if (instant) co_return;
  // The first wait covers the 0.5 second flight and the second lets the card rest, so the sound
  // comes 0.75 seconds after take-off.
  co_await engine::WaitSeconds{0.5};
  co_await engine::WaitSeconds{0.25};
  SFXManager::PlayClip(_scene.tableClip);
  // The list is read after the waits, hence the check for an empty one.
  if (!_playedCards.empty()) ExecuteVIP(_playedCards.front());
}

void GameManager::ExecuteVIP(TableCard* card) {
  if (!card || !card->Data || !_cardLogic || !_cardLogic->IsVIPCard(card->Data) || !_scene.camera) return;
  engine::Tweener::Of(_scene.camera->GetObject()).ShakePosition({Beat() * 0.5f, 0.03f, 90, 10.0f, true});
}

// The flight is only started here; a separate sequence hides the card one beat later. A replay has
// nothing to wait for and hides it immediately.
void GameManager::AnimateCardToPlayer(engine::SceneObject* card, int index) {
  if (engine::SceneObject* latch = Seat(index).CardLatchTransformHelper) {
    FlyTo(*card, *latch, latch->GetTransform().Position(), _replaying ? 0.0f : 1.0f, engine::Ease::Default);
  }
  if (_replaying) {
    card->SetActive(false);
    return;
  }
  StartSequence(DisableCard(card, Beat()));
}

engine::Sequence GameManager::DisableCard(engine::SceneObject* card, float time) {
  co_await engine::WaitSeconds{time};
  card->SetActive(false);
}

engine::Sequence GameManager::AnimateAimTargetToPlayer(int playerIndex, float delay, bool isShowResults) {
  co_await engine::WaitSeconds{delay};
  // The seat looked at is the one after playerIndex. Adding the count and taking the remainder
  // again keeps negative input in range: with four players, 3 gives 0 and -2 gives 3.
  int d = ((playerIndex + 1) % _playersCount + _playersCount) % _playersCount;
  // During play, a turn to seat 1 is shown as a turn to seat 0; only the results view really looks
  // at seat 1.
  if (d == 1 && !isShowResults) d = 0;
  Debug::Log("AnimateAimTargetToPlayer: PlayerIndex = " + std::to_string(d));
  const Player& player = Seat(d);
  if (_scene.headAimTarget) {
    glm::vec3 target = _scene.headAimTarget->GetTransform().Position();
    // For seat 0 the heads look into the camera. With neither a camera nor a helper to aim at,
    // target keeps its current value and the move goes nowhere.
    if (d == 0 && _scene.camera) {
      target = _scene.camera->GetTransform().Position();
    } else if (player.AimTargetTransformHelper) {
      target = player.AimTargetTransformHelper->GetTransform().Position();
    }
    engine::Tweener::Of(*_scene.headAimTarget).MoveTo(target, 1.0f, _scene.aimEase);
  }
  if (_scene.camera && player.CameraRotationHelper) {
    engine::Tweener::Of(_scene.camera->GetObject())
        .LocalRotateTo(player.CameraRotationHelper->GetTransform().LocalRotation(), 1.0f, _scene.aimEase);
  }
}

void GameManager::FadeCards() {
  for (TableCard* card : _scene.cards) {
    card->Hide();
    card->FadeToOriginalColor();
  }
}

void GameManager::EnableObjects(const std::vector<engine::SceneObject*>& objects, bool enabled) {
  for (engine::SceneObject* object : objects) {
    if (object) object->SetActive(enabled);
  }
}

void GameManager::EnableDummyCardBacks(bool enabled) {
  for (Player* player : _players) player->EnableCardBack(enabled);
}

void GameManager::EnableAnimationRig(bool enabled) {
  for (engine::Rig* rig : GetScenes().FindObjectsOfType<engine::Rig>(true)) rig->SetWeight(enabled ? 1.0f : 0.0f);
}

void GameManager::DisableOnClickScriptForCard(TableCard* card) {
  if (card) card->DisableTapHandling();
}

void GameManager::PlayTableClip() { SFXManager::PlayClip(_scene.tableClip); }

} // namespace trix
