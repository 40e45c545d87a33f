#pragma once
// Position, rotation and scale of a scene object (SceneObject::GetTransform()).
//
// Local values are relative to the parent object; world values combine every ancestor
// (world = parent world * translate(local position) * rotate(local rotation) * scale(local scale)).
// Axes: +x right, +y up, +z forward. Rotations are glm quaternions; angles in degrees.
//
//   LocalPosition/SetLocalPosition, LocalRotation/SetLocalRotation, LocalScale/SetLocalScale
//   Position/SetPosition, Rotation/SetRotation           world values
//   LocalEulerAngles/SetLocalEulerAngles                  degrees, glm's x-y-z order
//   LossyScale()                                          world scale, ignoring shear
//   Forward(), Right(), Up()                              world directions
//   LocalToWorldMatrix(), WorldToLocalMatrix()
//   TransformPoint/InverseTransformPoint, TransformDirection/InverseTransformDirection
//   Translate(world delta), Rotate(local quaternion), LookAt(world point, up)
//
// World values are kept once computed, until this transform, an ancestor or the parent changes.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : _owner(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return _owner; }
  // The parent's transform, or null at the root.
  Transform* Parent() const;

  const glm::vec3& LocalPosition() const { return _localPosition; }
  // Setting the value already held changes nothing, so world values stay kept.
  void SetLocalPosition(const glm::vec3& position) {
    if (position == _localPosition) return;
    _localPosition = position;
    Changed();
  }
  const glm::quat& LocalRotation() const { return _localRotation; }
  void SetLocalRotation(const glm::quat& rotation) {
    const glm::quat normalized = glm::normalize(rotation);
    if (normalized == _localRotation) return;
    _localRotation = normalized;
    Changed();
  }
  const glm::vec3& LocalScale() const { return _localScale; }
  void SetLocalScale(const glm::vec3& scale) {
    if (scale == _localScale) return;
    _localScale = scale;
    Changed();
  }
  glm::vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& position);
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& rotation);
  glm::vec3 LossyScale() const;

  glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

  glm::mat4 LocalMatrix() const;
  const glm::mat4& LocalToWorldMatrix() const;
  const glm::mat4& WorldToLocalMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& point) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
  glm::vec3 TransformDirection(const glm::vec3& direction) const { return Rotation() * direction; }
  glm::vec3 InverseTransformDirection(const glm::vec3& direction) const;

  void Translate(const glm::vec3& worldDelta) { SetPosition(Position() + worldDelta); }
  void Rotate(const glm::quat& localRotation) { SetLocalRotation(_localRotation * localRotation); }
  void LookAt(const glm::vec3& worldPoint, const glm::vec3& up = glm::vec3(0, 1, 0));

  // Copies the local values (used when objects are copied).
  void CopyLocalFrom(const Transform& other);

  // The world values of this transform and its descendants are out of date (the local values
  // or the parent changed).
  void Changed();

 private:
  static constexpr unsigned char kMatrixKept = 1;
  static constexpr unsigned char kInverseKept = 2;
  static constexpr unsigned char kRotationKept = 4;

  const glm::quat& WorldRotation() const;

  SceneObject& _owner;
  glm::vec3 _localPosition{0.0f};
  glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 _localScale{1.0f};
  // A kept world value implies kept values at the parent, so Changed stops at a node that
  // keeps nothing.
  mutable unsigned char _kept = 0;
  mutable glm::mat4 _world{1.0f};
  mutable glm::mat4 _worldInverse{1.0f};
  mutable glm::quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace engine
