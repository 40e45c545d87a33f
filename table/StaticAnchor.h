#pragma once
// The long-lived host object: it survives every screen change, and the table's seats run
// their score count-ups on it so that a count is not cut short when the table goes away.
// The newest anchor registers itself; an older one stays alive but unregistered.

#include "engine/scene/Component.h"

namespace trix {

class StaticAnchor final : public engine::Component {
 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

} // namespace trix
