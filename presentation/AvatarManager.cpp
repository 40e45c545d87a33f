// The character chooser and its characters.
#include "presentation/AvatarManager.h"

#include "engine/core/Random.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "presentation/AvatarNames.h"

namespace trix {

void AvatarManager::OnStart() { OnChooseAvatar(engine::Random::Range(0, static_cast<int>(_names.size()))); }

void AvatarManager::OnChooseAvatar(int index) {
  if (!_isEnabled) return;
  // Names and sprites are wrapped by their own counts, so the lists may differ in length; a
  // missing widget or an empty list is skipped.
  if (engine::Label* text = _text.Get(); text && !_names.empty()) {
    text->SetText(_names[static_cast<std::size_t>(WrapIndex(index, static_cast<int>(_names.size())))]);
  }
  if (engine::Picture* image = _image.Get(); image && !_sprites.empty()) {
    image->SetSprite(_sprites[static_cast<std::size_t>(WrapIndex(index, static_cast<int>(_sprites.size())))]);
  }
}

void AvatarManager::LoadNextScene(engine::Button& button) {
  if (!_isEnabled) return;
  button.GetObject().SetActive(false);
  // Cleared before the load starts, so a second click cannot start another load and the choice
  // stays fixed meanwhile.
  _isEnabled = false;
  StartSequence(LoadInBackground());
}

engine::Sequence AvatarManager::LoadInBackground() { co_await GetScenes().LoadSceneAsync(_nextSceneName); }

void AvatarClick::OnStart() {
  if (engine::SceneObject* host = GetScenes().FindWithTag(AvatarManager::kTag)) {
    _avatarManager = host->GetComponent<AvatarManager>();
  }
}

// Uses the depth stored in screenPoint, so OnPointerDown has to run before the result fits the
// avatar's distance from the camera.
glm::vec3 AvatarClick::PointerWorldPoint() const {
  engine::Camera* camera = engine::Camera::Main(GetScenes());
  const glm::vec2 pointer = engine::Input::Of(GetWorld()).PointerPosition();
  return camera ? camera->ScreenToWorldPoint({pointer.x, pointer.y, screenPoint.z}) : glm::vec3(pointer, 0.0f);
}

void AvatarClick::OnPointerDown() {
  engine::Camera* camera = engine::Camera::Main(GetScenes());
  // Must come before PointerWorldPoint, which reads screenPoint.z.
  screenPoint = camera ? camera->WorldToScreenPoint(GetTransform().Position()) : glm::vec3(0.0f);
  // Remembers the gap between the avatar's start and the pointer, so the avatar does not jump to
  // the pointer when grabbed.
  offset = initialPosition - PointerWorldPoint();
  offset.z = 0.0f;
  if (AvatarManager* manager = _avatarManager.Get()) manager->OnChooseAvatar(_playerIndex);
}

void AvatarClick::OnPointerHold() {
  const glm::vec3 p = PointerWorldPoint() + offset;
  // Sideways movement is reduced to a tenth: p.x of 5 gives a local x of 0.5, while y follows in
  // full.
  GetTransform().SetLocalPosition({p.x / 10.0f, p.y, 0.0f});
}

// Dragging is temporary: release puts the avatar back at its start.
void AvatarClick::OnPointerUp() { GetTransform().SetLocalPosition(initialPosition); }

} // namespace trix
