#pragma once
// Runs actions on pointer events of its object: a press going down, going up, and each frame
// of a held press in which the pointer moved (a drag). Entries run in the order they were added.

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/Input.h"

namespace engine {

enum class PointerEvent { PointerDown, PointerUp, Drag };

class PointerTrigger : public Copyable<PointerTrigger>, public PointerHandler {
 public:
  using Action = std::function<void()>;
  void Add(PointerEvent event, Action action) { _entries.push_back({event, std::move(action)}); }
  std::size_t EntryCount() const { return _entries.size(); }

  void OnPointerDown() override;
  void OnPointerHold() override;
  void OnPointerUp() override;

 private:
  void Fire(PointerEvent event);
  struct Entry {
    PointerEvent event;
    Action action;
  };
  std::vector<Entry> _entries;
  glm::vec2 _last{0.0f};
};

} // namespace engine
