// Pointer events to actions.
#include "engine/ui/PointerTrigger.h"

#include "engine/scene/World.h"

namespace engine {

void PointerTrigger::Fire(PointerEvent event) {
  // Iterates over a copy, so an action may call Add without invalidating the loop; an entry added
  // that way first runs at the next event.
  std::vector<Entry> entries = _entries;
  for (Entry& entry : entries) {
    if (entry.event == event) entry.action();
  }
}

void PointerTrigger::OnPointerDown() {
  if (Input* input = GetWorld().GetService<Input>()) _last = input->PointerPosition();
  Fire(PointerEvent::PointerDown);
}

void PointerTrigger::OnPointerHold() {
  Input* input = GetWorld().GetService<Input>();
  // Compares with the last position acted on, so a press held still fires no Drag.
  if (!input || input->PointerPosition() == _last) return;
  _last = input->PointerPosition();
  Fire(PointerEvent::Drag);
}

void PointerTrigger::OnPointerUp() { Fire(PointerEvent::PointerUp); }

} // namespace engine
