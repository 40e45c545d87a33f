#pragma once
// A link to a scene object or a component that knows when its target is gone.
//
//   Ref<Label> label = &someLabel;
//   if (Label* alive = label.Get()) ...   // null from the target's Destroy call on,
//                                          // and safe after its memory is freed
//
// A plain pointer to an object dangles after the end of the frame in which it was destroyed;
// keep a Ref where the target may go first (objects of another scene, windows, kept objects).

#include <memory>
#include <type_traits>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace engine {

template <class T>
class Ref {
  static_assert(std::is_base_of_v<Component, T> || std::is_same_v<SceneObject, std::remove_const_t<T>>,
                "Ref points at a scene object or a component");

 public:
  Ref() = default;
  Ref(T* target) : _target(target) { // NOLINT: a Ref is made from a pointer where one is passed
    if (target) _lifetime = target->GetLifetime();
  }

  T* Get() const {
    if (!_target || _lifetime.expired() || _target->IsDestroyed()) return nullptr;
    return _target;
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  T* _target = nullptr;
  std::weak_ptr<const void> _lifetime;
};

} // namespace engine
