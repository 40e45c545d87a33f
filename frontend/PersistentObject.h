#pragma once
// Keeps its object alive across screen changes, one copy per object name: when it is made,
// every other PersistentObject whose object bears the same name is destroyed with its object,
// so the newest copy wins.

#include "engine/scene/Component.h"

namespace Corvane {

class PersistentObject final : public engine::Copyable<PersistentObject> {
 protected:
  void OnCreate() override;
};

} // namespace Corvane
