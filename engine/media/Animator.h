#pragma once
// A character's animation controller. Headless it records the triggers fired;
// the windowed client plays the matching clips.
//
// Rig: a layer of procedural constraints (head aim and the like) under a character,
// blended in by its weight (0 = off, 1 = full).

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

class Rig : public Copyable<Rig> {
 public:
  float Weight() const { return _weight; }
  void SetWeight(float weight) { _weight = weight; }

 private:
  float _weight = 1.0f;
};

class Animator : public Copyable<Animator> {
 public:
  void SetTrigger(std::string_view name) { _triggers.emplace_back(name); }
  const std::vector<std::string>& Triggers() const { return _triggers; }
  // The last trigger fired, empty when none.
  std::string_view LastTrigger() const { return _triggers.empty() ? std::string_view{} : _triggers.back(); }
  void ClearTriggers() { _triggers.clear(); }

  // Every rig on this object and below it.
  std::vector<Rig*> Rigs() const;

 private:
  std::vector<std::string> _triggers;
};

} // namespace engine
