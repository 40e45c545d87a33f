#pragma once
// Tells the service manager (systemd, Type=notify) how the process stands: "READY=1" once
// the role listens, "STOPPING=1" when a drain begins. Does nothing when the process was
// not started by a service manager or was built without libsystemd.

namespace Corvane {

void NotifyServiceManager(const char* state);

} // namespace Corvane
