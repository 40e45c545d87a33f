#pragma once
// The gestures of a seat's person, shared by the people at the table and the local seat's
// framed one: which pose an animator trigger asks for, and the throw that ends by itself.

#include <string>
#include <string_view>

#include "engine/core/MainLoop.h"
#include "engine/core/Time.h"
#include "rules/GameConstatnts.h"

namespace trix {

inline constexpr double kThrowSeconds = 0.45;

// "throw", "win" or "lose" for the seat animator's triggers; empty for any other.
inline std::string_view PoseOfTrigger(std::string_view trigger) {
  if (trigger == GameConstatnts::ThrowTrigger) return "throw";
  if (trigger == GameConstatnts::WinTrigger) return "win";
  if (trigger == GameConstatnts::LoseTrigger) return "lose";
  return {};
}

// True once a throw shown for `since` seconds is over; until then a sleeping client is
// told to wake for its end.
inline bool ThrowIsOver(const std::string& pose, double since, const engine::Time& time, engine::MainLoop& loop) {
  if (pose != "throw") return false;
  if (since > kThrowSeconds) return true;
  if (time.timeScale > 0.0) loop.WakeWithin((kThrowSeconds - since) / time.timeScale + 0.01);
  return false;
}

} // namespace trix
