// The frame-rate cap.
#include "frontend/FrameLimiter.h"

#include "engine/core/MainLoop.h"

namespace trix {

void FrameLimiter::OnCreate() { GetLoop().SetTargetFrameRate(kFrameRate); }

} // namespace trix
