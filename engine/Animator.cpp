/*
 * Finds an animator's rigs by searching its object's hierarchy on every call.
 */
#include "engine/Animator.h"

#include "engine/SceneObject.h"

namespace engine {

std::vector<Rig*> Animator::Rigs() const { return GetObject().GetComponentsInChildren<Rig>(true); }

} // namespace engine
