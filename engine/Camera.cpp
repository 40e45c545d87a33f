/*
 * Converts points between the world and the screen for a perspective camera, and finds the scene's
 * main camera. Both conversions share the field of view, the pixel size and the pose from
 * ViewToWorld, and each undoes the other, so a change to one needs its mirror in the other.
 */
#include "engine/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/SceneManager.h"
#include "engine/SceneObject.h"

namespace engine {

// Sizes below 1 become 1, so ScreenToWorldPoint never divides by zero.
void Camera::SetPixelSize(int width, int height) {
  _pixelWidth = width > 0 ? width : 1;
  _pixelHeight = height > 0 ? height : 1;
}

// Uses position and rotation only, so the object's scale does not affect the view.
glm::mat4 Camera::ViewToWorld() const {
  const Transform& transform = GetObject().GetTransform();
  return glm::translate(glm::mat4(1.0f), transform.Position()) * glm::mat4_cast(transform.Rotation());
}

// Returns pixels in x and y and the signed view depth in z, negative behind the camera. At 1280 x
// 720, a point straight ahead lands on (640, 360).
glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec3 view = glm::vec3(glm::inverse(ViewToWorld()) * glm::vec4(world, 1.0f));
  const float halfHeight = std::tan(glm::radians(_fieldOfView) * 0.5f);
  const float halfWidth = halfHeight * Aspect();
  // A point on the camera plane has no screen position; keep it finite.
  const float depth = std::abs(view.z) < 1e-6f ? 1e-6f : view.z;
  const float nx = view.x / (depth * halfWidth);
  const float ny = view.y / (depth * halfHeight);
  return {(nx + 1.0f) * 0.5f * static_cast<float>(_pixelWidth), (ny + 1.0f) * 0.5f * static_cast<float>(_pixelHeight),
          view.z};
}

// screen.z is the depth along the view axis, not the distance to the point; at zero every pixel
// gives the camera's own position.
glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  const float halfHeight = std::tan(glm::radians(_fieldOfView) * 0.5f);
  const float halfWidth = halfHeight * Aspect();
  const float nx = screen.x / static_cast<float>(_pixelWidth) * 2.0f - 1.0f;
  const float ny = screen.y / static_cast<float>(_pixelHeight) * 2.0f - 1.0f;
  const glm::vec3 view{nx * screen.z * halfWidth, ny * screen.z * halfHeight, screen.z};
  return glm::vec3(ViewToWorld() * glm::vec4(view, 1.0f));
}

} // namespace engine

namespace engine {

// Tagged cameras that are disabled or inactive are passed over, so the result can be null.
Camera* Camera::Main(SceneManager& scenes) {
  for (SceneObject* object : scenes.FindObjectsWithTag(kMainCameraTag)) {
    if (Camera* camera = object->GetComponent<Camera>(); camera && camera->IsActiveAndEnabled()) return camera;
  }
  return nullptr;
}

} // namespace engine
