/*
 * Keeps the ranked table of best configurations and moves a phase's parameters between that table,
 * the model and random draws. Each operation clears IANA and then walks the phase's places once,
 * so that IANA marks the parameter numbers already met. Writing a solution copies the model into
 * the table; restoring the best one or drawing at random sets the first place of a number and
 * passes its shift through SHF to the later places.
 */
#include "refinement/searches/kept_solutions.h"

#include <algorithm>
#include <vector>

#include "platform/runtime/uniform_random.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/searches/listing_io.h"
#include "refinement/searches/model_walk.h"
#include "refinement/tables/job_controls.h"

namespace qv::searches {

namespace {

auto& arrays() { return dimensions::Refinement_Arrays; }

// The largest parameter number the per-parameter arrays and SOLUC hold.
int table_top() {
  const auto& R = arrays();
  // An unallocated array gives 0; limited then refuses every number, and the walks change neither
  // SOLUC nor the model.
  if (!R.IANA.allocated() || !R.NUMPAR.allocated() || !R.SHF.allocated() || !R.SOLUC.allocated()) return 0;
  return std::min({tables::Job_Controls.Number_Of_Refined_Parameters, R.IANA.lower() + R.IANA.extent(1) - 1,
                   R.NUMPAR.extent(1), R.SHF.extent(1), R.SOLUC.extent(1)});
}

bool limited(int n, int top) { return n >= 1 && n <= top && arrays().NUMPAR(n) == 1; }

void clear_iana(int top) {
  for (int n = 1; n <= top; ++n) arrays().IANA(n) = 0;
}

}  // namespace

int Kept_Solution_Count() { return std::clamp(tables::Job_Controls.Nsolu, 0, Max_Kept_Solutions); }

void Write_Config_Params(int p, int k, int c, int i, int off, int nat, float cost, bool listing) {
  const int ns = Kept_Solution_Count();
  if (k < 1 || k > ns) return;
  auto& R = arrays();
  auto& costs = dimensions::Solution_Costs;
  const int top = table_top();
  clear_iana(top);
  // Goes from the last column down to k + 1, so that each column is copied before it is
  // overwritten: with ns = 3 and k = 1, 2 goes to 3, then 1 to 2.
  for (int j = ns; j >= k + 1; --j) {
    costs[static_cast<std::size_t>(j)] = costs[static_cast<std::size_t>(j - 1)];
    for (int n = 1; n <= top; ++n) R.SOLUC(n, j) = R.SOLUC(n, j - 1);
  }
  costs[static_cast<std::size_t>(k)] = cost;
  detail::Walk_Places(p, i, off, nat, detail::All, [&](float& v, int n, float) {
    if (!limited(n, top) || R.IANA(n) != 0) return;
    R.IANA(n) = 1;
    R.SOLUC(n, k) = v;
  });
  if (!listing) return;
  if (c != 1) run_services::Write_Message_Int(" -> Parameters of configuration no.: ", c, 0.0f, 1);
  const int nre = std::max(tables::Job_Controls.Nre, 0);
  for (int first = 1; first <= nre; first += 8) {
    std::vector<runtime::Out_Item> num, val;
    for (int j = first; j <= std::min(nre, first + 7); ++j) {
      const int q = R.ILI(j);
      num.emplace_back(q);
      val.emplace_back(q >= 1 && q <= R.SOLUC.extent(1) ? R.SOLUC(q, k) : 0.0f);
    }
    run_services::Write_Message(detail::Line("(8i9)", num));
    run_services::Write_Message(detail::Line("(8f9.4)", val));
  }
}

void Apply_Best_Solution(int p, int i, int off, int nat) {
  auto& R = arrays();
  const int top = table_top();
  clear_iana(top);
  detail::Walk_Places(p, i, off, nat, detail::All, [&](float& v, int n, float m) {
    if (!limited(n, top)) return;
    if (R.IANA(n) == 0) {
      const float now = R.SOLUC(n, 1);
      // The shift must be taken before v is overwritten, since tied places move by it: from 0.25
      // to 0.30 it is 0.05, and a place with multiplier -1 drops by 0.05.
      R.SHF(n) = now - v;
      v = now;
      R.IANA(n) = 1;
    } else {
      v += m * R.SHF(n);
    }
  });
}

void Set_Random_Config(int p, int i, int off, int nat) {
  auto& R = arrays();
  const int top = std::min(table_top(), std::min(R.VLIM1.extent(1), R.VLIM2.extent(1)));
  clear_iana(top);
  detail::Walk_Places(p, i, off, nat, detail::Atoms | detail::Phase, [&](float& v, int n, float m) {
    if (!limited(n, top)) return;
    if (R.IANA(n) == 0) {
      // Drawn only at the first place of a number, so tied places use up no deviate; limits 0.1
      // and 0.5 with u = 0.25 give 0.2.
      const float u = runtime::Random_Uniform();
      const float now = R.VLIM1(n) + (R.VLIM2(n) - R.VLIM1(n)) * u;
      R.SHF(n) = now - v;
      v = now;
      R.IANA(n) = 1;
    } else {
      v += m * R.SHF(n);
    }
  });
}

}  // namespace qv::searches
