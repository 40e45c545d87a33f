#pragma once
// The process's own numbers under the names monitoring systems expect of every process:
// resident memory, CPU seconds, open and allowed descriptors, start time. Read from
// /proc/self when the page is written.

#include "net/http/Metrics.h"

namespace Corvane {

void AddProcessMetrics(MetricsRegistry& registry);

} // namespace Corvane
