#pragma once
// A sound asset, known by name; the windowed client maps names to sound files.

#include <string>

namespace engine {

struct AudioClip {
  std::string name;
  friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

} // namespace engine
