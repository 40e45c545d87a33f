/*
 * Keeps its object across scene changes and publishes itself as the host, withdrawing only while
 * still the registered one.
 */
#include "table/StaticAnchor.h"

#include "engine/scene/SceneObject.h"
#include "rules/GameConstatnts.h"

namespace trix {

void StaticAnchor::OnCreate() {
  GetObject().KeepAcrossScenes();
  GameConstatnts::StaticInstance = this;
}

void StaticAnchor::OnDestroy() {
  if (GameConstatnts::StaticInstance == this) GameConstatnts::StaticInstance = nullptr;
}

} // namespace trix
