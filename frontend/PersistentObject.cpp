// One surviving copy per object name.
#include "frontend/PersistentObject.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"

namespace Corvane {

void PersistentObject::OnCreate() {
  for (PersistentObject* other : GetScenes().FindObjectsOfType<PersistentObject>(true)) {
    // The search can return this component too; without the first test the new copy could destroy
    // its own object.
    if (other != this && other->GetObject().GetName() == GetObject().GetName()) other->GetObject().Destroy();
  }
  GetObject().KeepAcrossScenes();
}

} // namespace Corvane
