/*
 * Turns local position, rotation and scale into world values by recursing up the parents, and
 * turns world values back into local ones through the parent. Matrices and rotations are computed
 * on demand and marked in _kept, while Position and LossyScale are worked out on each call.
 * Changed clears those marks down the tree, so it has to follow every local or parent change.
 */
#include "engine/scene/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/SceneObject.h"

namespace engine {

Transform* Transform::Parent() const {
  SceneObject* parent = _owner.GetParent();
  return parent ? &parent->GetTransform() : nullptr;
}

glm::vec3 Transform::LocalEulerAngles() const { return glm::degrees(glm::eulerAngles(_localRotation)); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(glm::quat(glm::radians(degrees))); }

// A point is scaled first, then rotated, then moved: with scale 2, no rotation and position
// (5,0,0), the point (1,0,0) lands on (7,0,0).
glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 matrix = glm::translate(glm::mat4(1.0f), _localPosition);
  matrix *= glm::mat4_cast(_localRotation);
  return glm::scale(matrix, _localScale);
}

void Transform::Changed() {
  // Computing a world value makes the parent keep the same kind first, so a node that keeps
  // nothing has no descendants that do.
  if (_kept == 0) return;
  _kept = 0;
  for (SceneObject* child : _owner.GetChildren()) child->GetTransform().Changed();
}

const glm::mat4& Transform::LocalToWorldMatrix() const {
  if (!(_kept & kMatrixKept)) {
    Transform* parent = Parent();
    _world = parent ? parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
    // The inverse belonged to the previous matrix, so its mark goes when the matrix is rebuilt.
    _kept = static_cast<unsigned char>((_kept | kMatrixKept) & ~kInverseKept);
  }
  return _world;
}

const glm::mat4& Transform::WorldToLocalMatrix() const {
  const glm::mat4& world = LocalToWorldMatrix();
  if (!(_kept & kInverseKept)) {
    _worldInverse = glm::inverse(world);
    _kept |= kInverseKept;
  }
  return _worldInverse;
}

const glm::quat& Transform::WorldRotation() const {
  if (!(_kept & kRotationKept)) {
    Transform* parent = Parent();
    // Normalizing at each level stops rounding errors from building up in deep hierarchies.
    _worldRotation = parent ? glm::normalize(parent->WorldRotation() * _localRotation) : _localRotation;
    _kept |= kRotationKept;
  }
  return _worldRotation;
}

glm::vec3 Transform::Position() const {
  Transform* parent = Parent();
  return parent ? parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(const glm::vec3& position) {
  Transform* parent = Parent();
  // Under an unrotated, unscaled parent at (10,0,0), the world position (12,0,0) is stored as
  // (2,0,0).
  SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

glm::quat Transform::Rotation() const { return WorldRotation(); }

void Transform::SetRotation(const glm::quat& rotation) {
  Transform* parent = Parent();
  // World rotation is parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(parent ? glm::inverse(parent->WorldRotation()) * rotation : rotation);
}

glm::vec3 Transform::LossyScale() const {
  Transform* parent = Parent();
  return parent ? parent->LossyScale() * _localScale : _localScale;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
  return glm::vec3(LocalToWorldMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
  return glm::vec3(WorldToLocalMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const {
  // Uses rotation alone, so position and scale have no effect and the length is preserved.
  return glm::inverse(WorldRotation()) * direction;
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& up) {
  glm::vec3 direction = worldPoint - Position();
  // This is a squared length, so targets closer than about 1e-6 units leave the rotation alone;
  // normalizing a zero vector has no valid result.
  if (glm::dot(direction, direction) < 1e-12f) return;
  // quatLookAtLH looks along +z, our forward.
  SetRotation(glm::quatLookAtLH(glm::normalize(direction), up));
}

void Transform::CopyLocalFrom(const Transform& other) {
  // Writes the fields directly so that one Changed covers all three.
  _localPosition = other._localPosition;
  _localRotation = other._localRotation;
  _localScale = other._localScale;
  Changed();
}

} // namespace engine
