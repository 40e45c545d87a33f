/*
 * Asks the scene object for its rigs on each call; Animator keeps no list.
 */
#include "engine/media/Animator.h"

#include "engine/scene/SceneObject.h"

namespace engine {

std::vector<Rig*> Animator::Rigs() const { return GetObject().GetComponentsInChildren<Rig>(true); }

} // namespace engine
