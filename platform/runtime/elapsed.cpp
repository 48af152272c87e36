/*
 * Calls the installed source if there is one, otherwise reads the system's monotonic clock.
 */
#include "platform/runtime/elapsed.h"

#include <ctime>

namespace qv::runtime {

namespace {
std::function<double()>& elapsed_source() {
  // Built on first call, so static initializers elsewhere may already use it.
  static std::function<double()> f;
  return f;
}
}  // namespace

double Elapsed_Seconds() {
  if (elapsed_source()) return elapsed_source()();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // 2 s and 500000000 ns give 2.5.
  return static_cast<double>(ts.tv_sec) + 1.0e-9 * static_cast<double>(ts.tv_nsec);
}

void Set_Elapsed_Source(std::function<double()> source) { elapsed_source() = std::move(source); }

}  // namespace qv::runtime
