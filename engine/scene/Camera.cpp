/*
 * Converts points between world space and screen pixels, and finds the main camera. Both
 * conversions rest on ViewToWorld and on half the view's extent at depth 1, which follows from the
 * field of view and the aspect. WorldToScreenPoint goes through a Projection snapshot, while
 * ScreenToWorldPoint works from the live values. OnEnable and OnDisable keep the world's
 * LiveCameras current, and Main searches that list before it falls back on a walk by tag.
 */
#include "engine/scene/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

// Zero and negative sizes become 1, so Aspect and the divisions by pixel size never divide by
// zero.
void Camera::SetPixelSize(int width, int height) {
  _pixelWidth = width > 0 ? width : 1;
  _pixelHeight = height > 0 ? height : 1;
}

glm::mat4 Camera::ViewToWorld() const {
  const Transform& transform = GetObject().GetTransform();
  return glm::translate(glm::mat4(1.0f), transform.Position()) * glm::mat4_cast(transform.Rotation());
}

// The result is a copy: later changes to the transform, field of view or pixel size do not reach
// it.
Camera::Projection Camera::Project() const {
  Projection projection;
  projection._worldToView = glm::inverse(ViewToWorld());
  projection._halfHeight = std::tan(glm::radians(_fieldOfView) * 0.5f);
  projection._halfWidth = projection._halfHeight * Aspect();
  projection._pixelWidth = static_cast<float>(_pixelWidth);
  projection._pixelHeight = static_cast<float>(_pixelHeight);
  return projection;
}

glm::vec3 Camera::Projection::ToScreen(const glm::vec3& world) const {
  const glm::vec3 view = glm::vec3(_worldToView * glm::vec4(world, 1.0f));
  // A point on the camera plane has no screen position; keep it finite.
  const float depth = std::abs(view.z) < 1e-6f ? 1e-6f : view.z;
  // At 60 degrees and 1280x720, _halfHeight is about 0.577: the view point (0, 5.77, 10) gives nx
  // 0 and ny 1, so pixel (640, 720).
  const float nx = view.x / (depth * _halfWidth);
  const float ny = view.y / (depth * _halfHeight);
  // Behind the camera z is negative and x and y come out mirrored about the centre, so check z
  // before using them.
  return {(nx + 1.0f) * 0.5f * _pixelWidth, (ny + 1.0f) * 0.5f * _pixelHeight, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const { return Project().ToScreen(world); }

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  const float halfHeight = std::tan(glm::radians(_fieldOfView) * 0.5f);
  const float halfWidth = halfHeight * Aspect();
  const float nx = screen.x / static_cast<float>(_pixelWidth) * 2.0f - 1.0f;
  const float ny = screen.y / static_cast<float>(_pixelHeight) * 2.0f - 1.0f;
  const glm::vec3 view{nx * screen.z * halfWidth, ny * screen.z * halfHeight, screen.z};
  return glm::vec3(ViewToWorld() * glm::vec4(view, 1.0f));
}

void Camera::OnEnable() { GetWorld().GetOrAddService<LiveCameras>().Add(this); }

void Camera::OnDisable() {
  if (LiveCameras* live = GetWorld().GetService<LiveCameras>()) live->Remove(this);
}

namespace {

Camera* MainByWalk(SceneManager& scenes) {
  for (SceneObject* object : scenes.FindObjectsWithTag(Camera::kMainCameraTag)) {
    if (Camera* camera = object->GetComponent<Camera>(); camera && camera->IsActiveAndEnabled()) return camera;
  }
  return nullptr;
}

} // namespace

Camera* Camera::Main(SceneManager& scenes) {
  const LiveCameras* live = scenes.GetWorld().GetService<LiveCameras>();
  if (!live) return nullptr;
  Camera* found = nullptr;
  for (Camera* camera : live->Cameras()) {
    const SceneObject& object = camera->GetObject();
    if (!camera->IsActiveAndEnabled() || object.IsDestroyed() || !object.CompareTag(kMainCameraTag)) continue;
    // Only an object's first camera counts, as in the walk.
    if (object.GetComponent<Camera>() != camera) continue;
    // Several candidates: the scenes' order decides.
    if (found) return MainByWalk(scenes);
    found = camera;
  }
  return found;
}

} // namespace engine
