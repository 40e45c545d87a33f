#pragma once
// A perspective camera on a scene object. It looks along its object's +z with +y up.
//
// Screen space: pixels, origin at the bottom left, x right, y up; the third component
// is the depth, the distance in world units in front of the camera along its view axis.
// WorldToScreenPoint and ScreenToWorldPoint are inverse to each other for depth > 0.

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

class Camera : public Copyable<Camera> {
 public:
  float FieldOfView() const { return _fieldOfView; } // vertical, degrees
  void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
  int PixelWidth() const { return _pixelWidth; }
  int PixelHeight() const { return _pixelHeight; }
  void SetPixelSize(int width, int height);
  float Aspect() const { return static_cast<float>(_pixelWidth) / static_cast<float>(_pixelHeight); }

  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;

  // The camera of the scene objects tagged "MainCamera" that is active; null when none.
  static Camera* Main(SceneManager& scenes);
  static constexpr const char* kMainCameraTag = "MainCamera";

 private:
  // The camera's frame: position and rotation only (a scaled parent does not skew the view).
  glm::mat4 ViewToWorld() const;

  float _fieldOfView = 60.0f;
  int _pixelWidth = 1280;
  int _pixelHeight = 720;
};

} // namespace engine
