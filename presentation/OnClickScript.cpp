#include "presentation/OnClickScript.h"

#include "engine/scene/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "presentation/TableHudViews.h"
#include "table/GameManager.h"

namespace trix {

void OnClickScript::OnCreate() { initialPosition = GetTransform().LocalPosition(); }

void OnClickScript::OnStart() {
  if (engine::SceneObject* table = GetScenes().FindWithTag(GameManager::kTag)) {
    _gameManager = table->GetComponent<GameManager>();
  }
}

void OnClickScript::OnPointerDown() {
  _isCardTouched = true;
  MouseDown();
}

void OnClickScript::OnPointerHold() { MouseDrag(); }

void OnClickScript::OnPointerUp() {
  MouseUp();
  _isCardTouched = false;
}

glm::vec3 OnClickScript::PointerLocalPoint() const {
  engine::Camera* camera = engine::Camera::Main(GetScenes());
  const glm::vec2 pointer = engine::Input::Of(GetWorld()).PointerPosition();
  const glm::vec3 world =
      camera ? camera->ScreenToWorldPoint({pointer.x, pointer.y, screenPoint.z}) : glm::vec3(pointer, 0.0f);
  // The hand is held turned and scaled in front of the camera: the card moves in its
  // parent's space, so the pointer's point is taken there too, or the card lags behind it.
  const engine::Transform* parent = GetTransform().Parent();
  return parent ? parent->InverseTransformPoint(world) : world;
}

void OnClickScript::MouseDown() {
  _isdidDrag = false;
  timeStamp = GetTime().unscaledTime;
  engine::Camera* camera = engine::Camera::Main(GetScenes());
  screenPoint = camera ? camera->WorldToScreenPoint(GetTransform().Position()) : glm::vec3(0.0f);
  offset = initialPosition - PointerLocalPoint();
  offset.z = 0.0f;
}

void OnClickScript::MouseDrag() {
  if (GetTime().unscaledTime - timeStamp > kHoldSeconds) _isdidDrag = true;
  const glm::vec3 p = PointerLocalPoint() + offset;
  GetTransform().SetLocalPosition({p.x, p.y, GetTransform().LocalPosition().z});
}

void OnClickScript::MouseUp() {
  if (_isdidDrag && GetTransform().LocalPosition().y <= initialPosition.y + kLiftUnits) {
    GetTransform().SetLocalPosition(initialPosition);
    return;
  }
  const bool played = _gameManager && _gameManager->CardSelectedWithIndex(_playerIndex, _cardIndex, false, false);
  if (!played) {
    GetTransform().SetLocalPosition(initialPosition);
    // A person is told why, where the window shows it.
    if (PlayHint* hint = GetScenes().FindObjectOfType<PlayHint>()) hint->Refused(_cardIndex);
  }
}

} // namespace trix
