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

// The codes of a phase as runs of equal code: parameters begin..end - 1
// (zero-based) share `cls`. A sum over the parameters then multiplies each
// run by one factor, a loop the compiler vectorises; parameters in runs
// shorter than Min_Class_Run are listed one by one.
struct Class_Run {
  int begin = 0, end = 0;
  std::uint8_t cls = 0;
};
struct Class_Single {
  int q = 0;
  std::uint8_t cls = 0;
};
inline constexpr int Min_Class_Run = 4;
struct Class_Runs {
  std::vector<Class_Run> runs;
  std::vector<Class_Single> singles;
};

// The runs of codes c (npar + 1 of them, c[0] unused).
inline void Make_Class_Runs(const std::vector<std::uint8_t>& c, Class_Runs& out) {
  out.runs.clear();
  out.singles.clear();
  const int npar = static_cast<int>(c.size()) - 1;
  for (int q = 0; q < npar;) {
    const std::uint8_t k = c[static_cast<std::size_t>(q) + 1];
    int e = q + 1;
    while (e < npar && c[static_cast<std::size_t>(e) + 1] == k) ++e;
    if (e - q >= Min_Class_Run) {
      out.runs.push_back({q, e, k});
    } else {
      for (int j = q; j < e; ++j) out.singles.push_back({j, k});
    }
    q = e;
  }
}

// deriv[q] += ds[q] * g[code of q] for every parameter: the same products
// and sums, parameter by parameter, as the loop over the codes (AVX2 lanes
// where the processor has them; the same bits either way).
void Add_Class_Runs(float* deriv, const float* ds, const Class_Runs& runs, const float* g);
template <std::size_t N>
inline void Add_Class_Runs(float* deriv, const float* ds, const Class_Runs& runs, const std::array<float, N>& g) {
  Add_Class_Runs(deriv, ds, runs, g.data());
}

// Parameters held in class order, each class in a block of whole lanes of
// eight: acc[j] += x[j] * g[cls] for j in [begin, end) of every block.
struct Class_Block {
  int begin = 0, end = 0;  // multiples of 8
  std::uint8_t cls = 0;
};
void Add_Class_Blocks(float* acc, const float* x, const Class_Block* blocks, int n_blocks, const float* g);

}  // namespace qv::cycle
