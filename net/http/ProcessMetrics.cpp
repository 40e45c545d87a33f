/*
 * Gives a metrics registry the process's memory, CPU time, descriptor counts and start time, with
 * the kernel as the source of all but the last. AddProcessMetrics registers functions rather than
 * values, so the numbers are fetched anew when the registry reads them. The four helper functions
 * share no state, and each gives 0 when its source cannot be opened or understood.
 */
#include "net/http/ProcessMetrics.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace Corvane {

namespace {

// Fields 14 and 15 of /proc/self/stat (user and system time in clock ticks); the name
// in field 2 may hold spaces, so counting starts after its closing parenthesis.
double CpuSeconds() {
  std::ifstream file("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Searched from the end because the name may itself hold a parenthesis: in "7 (a) b) S 1" the
  // split must fall after "b)", or the later fields would shift.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  double user = 0, system = 0;
  // The first word after the name is field 3, so fields 14 and 15 are the twelfth and thirteenth
  // words read.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) user = std::stod(field);
    if (index == 15) system = std::stod(field);
  }
  const long ticks = sysconf(_SC_CLK_TCK);
  return ticks > 0 ? (user + system) / static_cast<double>(ticks) : 0;
}

double ResidentBytes() {
  std::ifstream file("/proc/self/statm");
  long size = 0, resident = 0;
  if (!(file >> size >> resident)) return 0;
  // The kernel counts pages here: 1000 pages of 4096 bytes give 4096000.
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double OpenDescriptors() {
  std::error_code error;
  double count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error)) {
    ++count;
  }
  // The directory's own descriptor, open while it is listed.
  return count > 0 ? count - 1 : 0;
}

double MaxDescriptors() {
  rlimit limit{};
  // An unlimited setting reads as 0, the same as a failed call.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<double>(limit.rlim_cur);
}

} // namespace

void AddProcessMetrics(MetricsRegistry& registry) {
  // Captured by value below, so the gauge keeps repeating the moment of this call.
  const double started = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  registry.AddGaugeReading("process_resident_memory_bytes", "Resident memory size in bytes.", ResidentBytes);
  registry.AddCounterReading("process_cpu_seconds_total", "User and system CPU time spent in seconds.", CpuSeconds);
  registry.AddGaugeReading("process_open_fds", "Number of open file descriptors.", OpenDescriptors);
  registry.AddGaugeReading("process_max_fds", "Maximum number of open file descriptors.", MaxDescriptors);
  registry.AddGaugeReading("process_start_time_seconds", "Start time of the process since the epoch in seconds.",
                           [started] { return started; });
}

} // namespace Corvane
