/*
 * Forwards each summary call to a hook held per thread; a thread with no hook installed does
 * nothing here.
 */
#include "refinement/cycle/intensity_summary.h"

#include <utility>

namespace qv::cycle {
namespace {
thread_local Intensity_Summary_Hook summary_hook;
}

void Write_Intensity_Summary(int n, int p, int flag, int cycle) {
  if (summary_hook) summary_hook(n, p, flag, cycle);
}

void Set_Intensity_Summary_Hook(Intensity_Summary_Hook hook) { summary_hook = std::move(hook); }

}  // namespace qv::cycle
