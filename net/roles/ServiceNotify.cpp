/*
 * Passes a state string to systemd, or does nothing in builds without it.
 */
#include "net/roles/ServiceNotify.h"

#ifdef TRIX_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace Corvane {

void NotifyServiceManager(const char* state) {
#ifdef TRIX_HAVE_SYSTEMD
  // The 0 keeps NOTIFY_SOCKET in the environment, so later calls still work.
  sd_notify(0, state);
#else
  (void)state;
#endif
}

} // namespace Corvane
