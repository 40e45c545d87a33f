#pragma once
// The time of the current frame, as the main loop sees it (MainLoop::GetTime()).
//
//   time               scaled seconds since the loop started (sum of deltaTime)
//   deltaTime          scaled length of this frame = unscaledDeltaTime * timeScale
//   unscaledTime       clock seconds since the loop started
//   unscaledDeltaTime  clock length of this frame
//   timeScale          factor for scaled time (>= 0; 0 freezes scaled time, timers and sequences)
//   fixedDeltaTime     length of one fixed step (0.02 s)
//   frameCount         frames started so far; the first frame has frameCount 1
//   sleptBefore        clock seconds a sleeping client waited for input before this frame
//                      (0 for frames drawn back to back); frame rates leave such frames out
//
// Delayed calls and WaitSeconds count scaled time.

namespace engine {

struct Time {
  double time = 0.0;
  double deltaTime = 0.0;
  double unscaledTime = 0.0;
  double unscaledDeltaTime = 0.0;
  double timeScale = 1.0;
  double fixedDeltaTime = 0.02;
  long long frameCount = 0;
  double sleptBefore = 0.0;
};

} // namespace engine
