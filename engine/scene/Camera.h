#pragma once
// A perspective camera on a scene object. It looks along its object's +z with +y up.
//
// Screen space: pixels, origin at the bottom left, x right, y up; the third component
// is the depth, the distance in world units in front of the camera along its view axis.
// WorldToScreenPoint and ScreenToWorldPoint are inverse to each other for depth > 0.

#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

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

  // WorldToScreenPoint for many points while the camera stays put: its frame is taken once.
  class Projection {
   public:
    glm::vec3 ToScreen(const glm::vec3& world) const;

   private:
    friend class Camera;
    glm::mat4 _worldToView{1.0f};
    float _halfWidth = 1.0f;
    float _halfHeight = 1.0f;
    float _pixelWidth = 1.0f;
    float _pixelHeight = 1.0f;
  };
  Projection Project() const;

  // The camera of the scene objects tagged "MainCamera" that is active; null when none.
  static Camera* Main(SceneManager& scenes);
  static constexpr const char* kMainCameraTag = "MainCamera";

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The camera's frame: position and rotation only (a scaled parent does not skew the view).
  glm::mat4 ViewToWorld() const;

  float _fieldOfView = 60.0f;
  int _pixelWidth = 1280;
  int _pixelHeight = 720;
};

// The cameras that are enabled and active, so that finding the main one need not walk the scenes.
class LiveCameras {
 public:
  const std::vector<Camera*>& Cameras() const { return _cameras; }
  void Add(Camera* camera) { _cameras.push_back(camera); }
  void Remove(Camera* camera) { std::erase(_cameras, camera); }

 private:
  std::vector<Camera*> _cameras;
};

} // namespace engine
