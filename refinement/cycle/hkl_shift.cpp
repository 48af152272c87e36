/*
 * Computes how far a reflection is moved from its ideal position, and the derivative of that move
 * in each shift coefficient. ModS chooses the model: the angle to an axis (1, -1), a stored value
 * per reflection times a tangent (2), a list of index conditions (-2 to -10) or a polynomial in
 * the indices for a Laue class. The last two are scaled by Shift_Kappa. Check_Shift_Model tests
 * beforehand whether model 2 suits the pattern.
 */
#include "refinement/cycle/hkl_shift.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::cycle {
namespace {

constexpr int Shift1_Slot = 38;
constexpr int Quadratic_First_Slot = 64;  // six quadratic slots, then fifteen quartic ones
constexpr int Quartic_First_Slot = 70;
constexpr int Dtt1_Slot = 2;

// nq and n4 tell how many leading entries of q and r are in use; the rest stay 0.
struct Laue_Forms {
  int nq = 0, n4 = 0;
  std::array<float, 6> q{};
  std::array<float, 15> r{};
};

// The order of the terms decides which coefficient slot multiplies each one, so reordering a list
// would change the meaning of existing parameters. An unlisted code returns false, which the
// caller turns into no shift.
bool laue_forms(int mods, float h, float k, float l, Laue_Forms& f) {
  const float h2 = h * h, k2 = k * k, l2 = l * l;
  switch (mods) {
    case 101:
      f.nq = 6;
      f.q = {h2, k2, l2, k * l, h * l, h * k};
      f.n4 = 15;
      f.r = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h2 * k * l, h * k2 * l, h * k * l2,
             h2 * h * k, h2 * h * l, h * k2 * k, h * l2 * l, k * l2 * l, k2 * k * l};
      return true;
    case 102:
      f.nq = 4;
      f.q = {h2, k2, l2, h * l};
      f.n4 = 9;
      f.r = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k2 * l, h2 * h * l, h * l2 * l};
      return true;
    case -102:
      f.nq = 4;
      f.q = {h2, k2, l2, h * k};
      f.n4 = 9;
      f.r = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k * l2, h2 * h * k, h * k2 * k};
      return true;
    case 103:
      f.nq = 3;
      f.q = {h2, k2, l2};
      f.n4 = 6;
      f.r = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2};
      return true;
    case 104:
    case 105:
      f.nq = 2;
      f.q = {h2 + k2, l2};
      f.n4 = 4;
      // For 1 1 2 the quadratic terms are 2 and 4 and the quartic ones 2, 16, 1 and 8.
      f.r = {h2 * h2 + k2 * k2, l2 * l2, h2 * k2, (h2 + k2) * l2};
      return true;
    case 106:
    case 107: {
      const float m2 = Hex_M2(h, k);
      f.nq = 2;
      f.q = {m2, l2};
      f.n4 = 4;
      f.r = {m2 * m2, l2 * l2, m2 * l2, Trigonal_211(h, k, l)};
      return true;
    }
    case 108: case 109: case 110: case 111: case 112: {
      const float m2 = Hex_M2(h, k);
      f.nq = 2;
      f.q = {m2, l2};
      f.n4 = 3;
      f.r = {m2 * m2, l2 * l2, m2 * l2};
      return true;
    }
    case 113:
    case 114: {
      // Absolute values make the mixed products independent of the signs: 1 1 1 and 1 -1 1 both
      // give 6.
      const float ah = std::fabs(h), ak = std::fabs(k), al = std::fabs(l);
      f.nq = 1;
      f.q = {h2 + k2 + l2 + ah * ak + ah * al + ak * al};
      f.n4 = 2;
      f.r = {h2 * h2 + k2 * k2 + l2 * l2, h2 * k2 + h2 * l2 + k2 * l2};
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool Check_Shift_Model(int p, int n, std::string& why) {
  // Passes every other model, and model 2 when Uni is 0; why is written only on failure.
  if (tables::Phase_Line_Tables(p).ModS != 2 || tables::Pattern_Tables(n).Uni == 0) return true;
  why = runtime::Format_Text("(a,i3,a,i3,a,i0)", {" => Phase", p, ": the shift model ModS = 2 needs a wavelength; pattern",
                                                 n, " has Uni = ", tables::Pattern_Tables(n).Uni});
  return false;
}

// Converts the model's sum to the position scale of the pattern. For Uni 1, t 0.5, Dtt1eff 30 and
// SQ 0.25 give -0.01 * 0.5 * 30 / 0.25 = -0.6. A zero divisor or another Uni gives 0, hence no
// shift.
float Shift_Kappa(int n, float t, float SQ) {
  const auto& pat = tables::Pattern_Tables(n);
  switch (pat.Uni) {
    case 0: return SQ > 0.0f ? 0.02f * t / SQ : 0.0f;
    case 1: return SQ > 0.0f ? -0.01f * t * pat.Dtt1eff / SQ : 0.0f;
    case 2: return t != 0.0f ? 0.005f * tables::Global_Parameters.Value(Dtt1_Slot, n) / t : 0.0f;
    default: return 0.0f;
  }
}

void Calc_Hkl_Shift(int n, int reflection, int lambda, float h, float k, float l, int p, float t, float& value,
                    float SQ, const Reciprocal_Form& metric, Microstructure_Derivatives* d) {
  Microstructure_Derivatives scratch;
  Microstructure_Derivatives& D = d ? *d : scratch;
  // Cleared before any return, so a reflection without a shift also reports zero derivatives.
  D.fill(0.0f);
  value = 0.0f;
  const auto& line = tables::Phase_Line_Tables(p);
  const int mods = line.ModS;
  auto& PP = tables::Phase_Parameters;
  const float shift1 = PP.Value(p, Shift1_Slot, n);
  if (mods == 1 || mods == -1) {
    const float den = SQ * line.Shift_Axis_Length2;
    const float B = reflections::Form_Product(metric, h, k, l, line.Shift_Axis);
    const float c = den > 0.0f ? B / std::sqrt(den) : 0.0f;
    // c is the cosine between the reflection and the axis: 0.6 gives a factor of 0.6 for ModS 1
    // and the sine, 0.8, for -1. The inner fabs keeps rounding just above 1 from reaching the root
    // as a negative number.
    const float f = mods == 1 ? std::fabs(c) : std::sqrt(std::fabs(1.0f - c * c));
    value = shift1 * f;
    D[0] = f;
    return;
  }
  if (mods == 2) {
    if (lambda != 1 && lambda != 2) return;
    const auto& pat = tables::Pattern_Tables(n);
    const auto& R = dimensions::Refinement_Arrays;
    if (!R.FHASEN.allocated() || reflection < 1 || reflection > R.FHASEN.extent(1)) return;
    const float lam = lambda == 2 ? pat.Lambda2 : pat.Lambda1;
    // The squared sine of the Bragg angle. SQ 0.64 and a wavelength of 1.5 give 0.36, and the
    // tangent below is the root of 0.36/0.64, or 0.75.
    const float s2 = SQ * lam * lam / 4.0f;
    const float tl = std::sqrt(std::fabs(s2 / (1.0f - s2)));
    const float f = R.FHASEN(reflection, n) * tl;
    value = shift1 * f;
    D[0] = f;
    return;
  }
  const float kh = Shift_Kappa(n, t, SQ);
  if (mods >= -10 && mods <= -2) {
    int zs = 0;
    for (int i = 1; i <= tables::Max_Shift_Conditions; ++i) {
      const auto& r = line.Shift_Conditions[static_cast<std::size_t>(i)];
      if (r[0] == 0 && r[1] == 0 && r[2] == 0 && i <= -mods) ++zs;
    }
    // Counts the conditions to try: ModS -4 with one 0 0 0 row leaves 3. Since the first N rows
    // are read, blank rows must stand last.
    const int N = std::min(-mods - zs, tables::Max_Shift_Conditions);
    for (int i = 1; i <= N; ++i) {
      const auto& r = line.Shift_Conditions[static_cast<std::size_t>(i)];
      const int s = Nint(static_cast<float>(r[0]) * h + static_cast<float>(r[1]) * k + static_cast<float>(r[2]) * l);
      const int n4 = r[3], n5 = r[4];
      bool match = false;
      if (n4 == n5 && s == 0) {
        match = true;
      } else {
        // A zero sum matches only if n4 equals n5; otherwise the search ends with no shift, even
        // if later conditions would fit. With 0 0 1 2 1, l = 3 matches, as (3 - 1) % 2 is 0, while
        // l = 0 returns here. The first match wins.
        if (n4 != n5 && s == 0) return;
        match = n4 != 0 ? (s - n5) % n4 == 0 : s == n5;
      }
      if (match) {
        value = kh * PP.Value(p, Quadratic_First_Slot + i - 1, n);
        D[static_cast<std::size_t>(i - 1)] = kh;
        return;
      }
    }
    return;
  }
  Laue_Forms f;
  if (!laue_forms(mods, h, k, l, f)) return;
  float sum = 0.0f;
  for (int i = 0; i < f.nq; ++i) {
    sum += PP.Value(p, Quadratic_First_Slot + i, n) * f.q[static_cast<std::size_t>(i)];
    D[static_cast<std::size_t>(i)] = kh * f.q[static_cast<std::size_t>(i)];
  }
  for (int i = 0; i < f.n4; ++i) {
    sum += PP.Value(p, Quartic_First_Slot + i, n) * f.r[static_cast<std::size_t>(i)];
    // Quartic derivatives follow the quadratic ones without a gap, though their parameters start
    // at slot 70. With nq 2, D[2] belongs to slot 70, not 66, and whoever adds the derivatives
    // must map them so.
    D[static_cast<std::size_t>(f.nq + i)] = kh * f.r[static_cast<std::size_t>(i)];
  }
  value = kh * sum;
}

}  // namespace qv::cycle
