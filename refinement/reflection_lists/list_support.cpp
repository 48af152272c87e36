/*
 * Gives the list builders their shared helpers: profile terms summed from phase and resolution
 * file, the data point at a position, and the stops that report before ending the run. The
 * functions keep no state of their own and read the run tables at each call, so a changed
 * parameter shows at the next call.
 */
#include "refinement/reflection_lists/list_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/math/array_utilities.h"
#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::reflection_lists {

using namespace list_slots;

Profile_Terms Profile_Terms_Of(int p, int n) {
  const auto& irf = tables::IRF_Tables(n);
  auto pv = [&](int slot) { return tables::Phase_Parameters.Value(p, slot, n); };
  Profile_Terms t{};
  t.sig2 = pv(U_S) + irf.Sig2_i, t.sig1 = pv(V_S) + irf.Sig1_i, t.sig0 = pv(W_S) + irf.Sig0_i;
  t.gam2 = pv(Ur_S) + irf.Gamma2_i, t.gam1 = pv(Vr_S) + irf.Gamma1_i, t.gam0 = pv(Wr_S) + irf.Gamma0_i;
  t.alph0 = pv(Alph0_S) + irf.Alpha0_i, t.beta0 = pv(Beta0_S) + irf.Beta0_i;
  t.alph1 = pv(Alph1_S) + irf.Alpha1_i, t.beta1 = pv(Beta1_S) + irf.Beta1_i;
  t.alph0t = pv(Alph0t_S) + irf.Alpha0t_i, t.beta0t = pv(Beta0t_S) + irf.Beta0t_i;
  t.alph1t = pv(Alph1t_S) + irf.Alpha1t_i, t.beta1t = pv(Beta1t_S) + irf.Beta1t_i;
  return t;
}

float Root_Or_Zero(float v) { return v > 0.0f ? std::sqrt(v) : 0.0f; }

int Nearest_Point(int n, float x) {
  const auto& P = tables::Pattern_Tables(n);
  if (P.Npts <= 0) return 1;
  // The added 1.5 is 1 for counting from 1 plus 0.5 for rounding. With Thmin 10 and step 0.02, x =
  // 10.045 gives 3.75, cut to point 3 at 10.04. Clamping comes before the cast so that a distant x
  // cannot overflow the integer.
  if (P.Step_Const && P.Step > 0.0f)
    return static_cast<int>(
        std::clamp((static_cast<double>(x) - P.Thmin) / P.Step + 1.5, 1.0, static_cast<double>(P.Npts)));
  auto& R = dimensions::Refinement_Arrays;
  return math::Bisect_Locate(lib::Vector_View<const float>(&R.TXV(1, n), P.Npts), P.Npts, x);
}

void Stop_With_Line(const std::string& line) {
  runtime::Write_Formatted(7, "(a)", {line});
  run_services::Write_Message(line);
  run_services::Stop_Warning_Box(line, 1);
  std::abort();  // Stop_Warning_Box with a stop flag does not return
}

void Stop_Zero_Starting_Intensity(int p, int n, int h, int k, int l) {
  Stop_With_Line(runtime::Format_Text("(a,i3,a,i3,a,3i4,a)",
                                      {" => Starting intensity of phase", p, " in pattern", n, ", reflection", h, k, l,
                                       ": zero Lorentz factor, scale, correction or multiplicity"}));
}

}  // namespace qv::reflection_lists
