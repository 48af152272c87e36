// The class code of every refined parameter for each phase of a pattern
// (how the parameter enters a reflection's profile), as the profile sums
// keep them: made at the first point of a pass that needs them and dropped
// when the count of refined parameters or the cycle changes.
// Uses: the run tables' limits and the current cycle.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"

namespace qv::cycle {

struct Class_Tables {
  int npar = -1, cycle = -1;
  std::array<std::vector<std::uint8_t>, tables::Max_Phases + 1> cls;
};

// Drops every phase's codes when npar or the cycle differ from those they
// were made for.
inline void Refresh_Class_Tables(Class_Tables& t, int npar) {
  const int cycle = tables::Job_Controls.Current_Cycle;
  if (t.npar == npar && t.cycle == cycle) return;
  for (auto& c : t.cls) c.clear();
  t.npar = npar;
  t.cycle = cycle;
}

// Phase p's codes (npar + 1 of them), made by build(codes) when missing.
template <class Build>
const std::vector<std::uint8_t>& Phase_Classes(Class_Tables& t, int p, int npar, Build&& build) {
  Refresh_Class_Tables(t, npar);
  auto& c = t.cls[static_cast<std::size_t>(p)];
  if (c.size() != static_cast<std::size_t>(npar) + 1) build(c);
  return c;
}

}  // namespace qv::cycle
