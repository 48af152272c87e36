/*
 * Recomputes, point by point, the summed peaks of one phase from the reflection arrays and prints
 * them to a formatted unit. For each reflection of the phase, the summing routine fills the shared
 * shape state, places the peak, drops it if the point lies beyond the cutoff, and multiplies
 * shape, asymmetry, corrections and intensity. The writer opens the file, calls that routine, adds
 * the background unless Ipr is 2, and chooses the layout by step type. The shape state is global
 * and rewritten per reflection, so a peak's set-up must precede its own profile call.
 */
#include "refinement/cycle/phase_contributions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_state.h"

namespace qv::cycle {
namespace {

constexpr int Sub_Unit = 23;
// Degrees per radian: T / Deg is the full angle in radians, 0.5f * T / Deg the half angle.
constexpr float Deg = 57.29578f;
// Global slots.
constexpr int Zero_Slot = 1, SyCos_Slot = 2, SySin_Slot = 3;
// Phase slots.
constexpr int Scale_Slot = 1, P1_Slot = 14, X_Slot = 15, Y_Slot = 16, Shape1_Slot = 17, P2_Slot = 35, P3_Slot = 36,
              P4_Slot = 37, SL_Slot = 41, DL_Slot = 42, Etar0_Slot = 49, Xr_Slot = 50, Zero_ph_Slot = 95,
              SyCos_ph_Slot = 96, SySin_ph_Slot = 97;

// Rounds halves away from zero and saturates: 2.5 gives 3, -2.5 gives -3, 3e9 gives 2147483647.
// The clamp runs in double because float cannot hold the largest int exactly; a value that is not
// finite becomes 0.
int nint(float x) {
  if (!std::isfinite(x)) return 0;
  constexpr double hi = std::numeric_limits<int>::max(), lo = std::numeric_limits<int>::min();
  return static_cast<int>(std::clamp(std::round(static_cast<double>(x)), lo, hi));
}

}  // namespace

std::vector<float> Calc_Phase_Contribution(int n, int k, bool observed) {
  auto& R = dimensions::Refinement_Arrays;
  auto& S = tables::Profile_Shape_State;
  auto& G = tables::Global_Parameters;
  const auto& P = tables::Pattern_Tables(n);
  auto& pn = tables::Phase_Pattern_Tables(k, n);
  auto pv = [&](int slot) { return tables::Phase_Parameters.Value(k, slot, n); };
  const int npr = pn.Npr;
  int npts = std::max(P.Npts, 0);
  // The abscissa array may hold fewer points than Npts; the loop below must not index past its
  // last row.
  if (R.TXV.allocated()) npts = std::min(npts, R.TXV.lower() + R.TXV.extent(1) - 1);
  // Zeros are a complete answer: a run without reflection arrays returns this vector unchanged, at
  // full length.
  std::vector<float> sum(static_cast<std::size_t>(std::max(npts, 0)), 0.0f);
  if (!R.REFS.allocated() || !R.IREFS.allocated()) return sum;
  const int nref = std::min(tables::Run_Dimensions.MaxREFLX, R.IREFS.extent(1));
  const float Z = G.Value(Zero_Slot, n);
  const float wdt2 = P.Wdt * P.Wdt;
  const float scale = pv(Scale_Slot);
  for (int i = 1; i <= npts; ++i) {
    const Point_Range pr = point_range(i, n);
    if (pr.kind != Point_Range::Kind::Range || pr.first < 1 || pr.last < 1) continue;
    const float x = R.TXV(i, n);
    double s = 0.0;
    for (int r = pr.first; r <= std::min(pr.last, nref); ++r) {
      const int phase = reflections::Decode_Reflection_Code(R.IREFS(r, n)).phase;
      // Calc_Pearson_VII finds its parameters through Shape_Phase, so this must be set before the
      // shape set-up.
      S.Shape_Phase = phase;
      if (phase != k) continue;
      const float H = R.REFS(r, 1, n), T = R.REFS(r, 2, n);
      bool asym = T <= P.AsyLim;
      const float tth = std::tan(0.5f * T / Deg);
      float H2 = H;
      S.Shape_Fwhm = H;
      // Shape set-up.
      switch (npr) {
        case 5:
        case 11:
        case 12:
          pn.Peak_Shape_Par = pv(Shape1_Slot) + pv(X_Slot) * T;
          if (npr == 11) {
            pn.Peak_Shape_Par_Right = pv(Xr_Slot) * T + pv(Etar0_Slot);
            H2 = R.HALFL(r, n);
            S.Shape_Fwhm_Right = H2;
          } else if (npr == 12) {
            S.Shape_Asym_1 = pv(SL_Slot) + R.SL_I(r, n);
            S.Shape_Asym_2 = pv(DL_Slot) + R.DL_I(r, n);
          }
          break;
        case 6:
          // The terms in 1/T and 1/T² are scaled by 100 and 10000: at T = 50 the exponent is 2 X +
          // 4 Y + the constant. T = 0 keeps the constant alone, which avoids the division.
          pn.Peak_Shape_Par = T != 0.0f ? 100.0f * pv(X_Slot) / T + pv(Shape1_Slot) + 10000.0f * pv(Y_Slot) / (T * T)
                                        : pv(Shape1_Slot);
          // Has to follow the assignment above, since it derives its auxiliaries from
          // Peak_Shape_Par.
          Calc_Pearson_VII(n);
          break;
        case 7:
          if (P.Uni == 1) {
            S.Shape_Tof_Alpha = S.Shape_Tof_Beta = 0.0f;
            S.Shape_Tof_Fwhm = H;
            S.Shape_Tof_Eta = R.GAM(r, n);
            S.Shape_Tof_Kappa = 0.0f;
            pn.Peak_Shape_Par = R.GAM(r, n);
          } else {
            pn.Peak_Shape_Par = R.GAM(r, n);
            S.Shape_Asym_1 = pv(SL_Slot) + R.SL_I(r, n);
            S.Shape_Asym_2 = pv(DL_Slot) + R.DL_I(r, n);
          }
          break;
        case 9:
        case 10:
        case 13:
          S.Shape_Tof_Fwhm = H;
          S.Shape_Tof_Alpha = R.REFS(r, 5, n);
          S.Shape_Tof_Beta = R.REFS(r, 6, n);
          S.Shape_Tof_Eta = R.GAM(r, n);
          S.Shape_Tof_Kappa = tables::IRF_Tables(n).Beta1_i + pv(P4_Slot);
          break;
        case 4:
          S.Shape_Weight_High = pv(X_Slot);
          S.Shape_Weight_Low = pv(DL_Slot) * tth + pv(Y_Slot);
          // Deg turns the split from radians into degrees: at T = 90 the tangent is 1, so a
          // coefficient of 0.001 splits by about 0.057 degrees.
          S.Shape_Split = pv(SL_Slot) * Deg * tth;
          pn.Peak_Shape_Par = pv(Shape1_Slot);
          break;
        default:
          break;
      }
      // Position.
      float delta = 0.0f;
      if (P.Uni == 0) {
        const float c = P.Job_Ilo_Switch ? std::cos(T / Deg) : std::cos(0.5f * T / Deg);
        delta = (G.Value(SySin_Slot, n) + pv(SySin_ph_Slot)) * std::sin(T / Deg) + pv(Zero_ph_Slot) +
                (G.Value(SyCos_Slot, n) + pv(SyCos_ph_Slot)) * c;
      } else if (P.Uni == 1) {
        asym = false;
        const float d = R.REFS(r, 4, n);
        S.Shape_Tof_Dspacing = d;
        // For profile 10, -Z cancels the Z added to U below, leaving the peak at T itself; the
        // other profiles add a quadratic term in d and the instrument's zero.
        delta = npr == 10 ? -Z : P.Dtt2eff * d * d + tables::IRF_Tables(n).Zero_i;
      } else if (P.Uni == 2) {
        asym = false;
        const float d = R.REFS(r, 4, n);
        // The reciprocal of column 4 is used here, so a stored 2 gives e = 0.5 and a shift of 0.25
        // Dtt2eff; a stored 0 gives no shift.
        const float e = d != 0.0f ? 1.0f / d : 0.0f;
        S.Shape_Tof_Dspacing = e;
        delta = P.Dtt2eff * e * e;
      }
      S.Shape_Asym_On = asym;
      const float U = Z + T + delta;
      const float dx = x - U;
      // Profile 11 has its own width right of the peak. With H = 0.2 and H2 = 0.1, a point at dx =
      // 0.3 has t = 9, while one at -0.3 has t = 2.25; a cutoff Wdt of 2 keeps only the left one.
      const float w = (npr == 11 && dx > 0.0f) ? H2 : H;
      if (w == 0.0f) continue;
      const float t = dx * dx / (w * w);
      // Both sides are squared, so no root is needed; the negated test also drops a t that is NaN.
      if (!(t <= wdt2)) continue;
      // 2θ within 1e-5 of 90 degrees: the second asymmetry term vanishes.
      const float t2th = std::fabs(T - 90.0f) < 1.0e-5f ? 1.0e37f : std::tan(T / Deg);
      // These three depend on the point as well as the reflection, and must be in place before the
      // profile call that reads the shape state.
      S.Shape_Point_Pos = x;
      S.Shape_Delta = dx;
      S.Shape_Peak_Pos = U;
      float omega = Calc_Profile_Value_Shift(n, npr, t, U);
      float A = 1.0f;
      if (asym) {
        float Fa = 0.0f, Fb = 0.0f;
        Calc_Gauss_Deriv_Terms(dx / H, Fa, Fb);
        A = 1.0f - (pv(P1_Slot) * Fa + pv(P2_Slot) * Fb) / tth - (pv(P3_Slot) * Fa + pv(P4_Slot) * Fb) / t2th;
        // A zero, negative or NaN factor becomes a small positive one, so the asymmetry cannot
        // turn a peak's sign.
        if (!(A > 0.0f)) A = 1.0e-4f;
      }
      const float F = observed ? Magnetic_Intensity(r, n) : R.FF(r, n);
      // The product is formed in single precision, but the sum runs in double so that many weak
      // peaks are not lost beside a strong one.
      s += static_cast<double>(R.CORR(r, n) * scale * R.REFS(r, 3, n) * omega * A * F);
    }
    sum[static_cast<std::size_t>(i - 1)] = static_cast<float>(s);
  }
  return sum;
}

void Write_Phase_Contributions(int n, int k, bool observed) {
  // Clears an earlier error, so the flag tested after the open belongs to this open.
  tables::Reset_Run_Error();
  run_services::Open_Run_File(19, n, k);
  if (tables::Run_Error_State.Run_Error_Flag) {
    run_services::Stop_Warning_Box(tables::Run_Error_State.Run_Error_Text.view(), 1);
    return;
  }
  auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const auto& G = tables::Global_Parameters;
  const float Z = G.Value(Zero_Slot, n);
  std::string name(tables::Phase_Tables(k).Name.view().substr(0, 30));
  if (P.Step_Const) {
    // The limits are shifted by the global zero only; the sample displacement terms are not
    // applied to this header.
    runtime::Write_Formatted(Sub_Unit, "(F10.4,F10.6,F10.4,A,I3,1X,A30)",
                             {P.Thmin - Z, P.Step, P.Thmax - Z, "   ! Phase No: ", k, name});
  } else {
    runtime::Write_Formatted(Sub_Unit, "(A,I3,1X,A30)", {"! Phase No: ", k, name});
  }
  run_services::Write_Message_Int(" Contribution to Yi for phase: ", k, 0.0f, 1);
  std::vector<float> v = Calc_Phase_Contribution(n, k, observed);
  const int npts = static_cast<int>(v.size());
  // v has at most Npts elements, so each index passed on is a point of the pattern; element i - 1
  // belongs to point i.
  if (P.Ipr != 2) {
    for (int i = 1; i <= npts; ++i) v[static_cast<std::size_t>(i - 1)] += Get_Background_Point(i, n);
  }
  if (P.Step_Const) {
    // With a constant step the abscissae follow from the header line, so only rounded intensities
    // are written, ten fields of width 8 to a record.
    std::vector<runtime::Out_Item> items;
    items.reserve(v.size());
    for (float y : v) items.emplace_back(nint(y));
    runtime::Edit_Format ten;
    if (!items.empty() && runtime::Parse_Edit_Format("(10I8)", ten) == runtime::Io_Ok) {
      runtime::Write_Formatted(Sub_Unit, ten, std::span<const runtime::Out_Item>(items.data(), items.size()));
    }
  } else {
    for (int i = 1; i <= npts; ++i) {
      const float x = R.TXV(i, n);
      // Time-of-flight and energy-dispersive points lose the zero alone; the angular branch below
      // replaces this value.
      float xc = x - Z;
      if (P.Uni == 0) {
        const float th = 0.5f * x / Deg;
        const float c = P.Job_Ilo_Switch ? std::cos(x / Deg) : std::cos(th);
        xc = x - (std::sin(th) * G.Value(SySin_Slot, n) + Z + c * G.Value(SyCos_Slot, n));
      }
      // Energy-dispersive points are written as those of time of flight.
      runtime::Write_Formatted(Sub_Unit, "(F14.6,F14.4)", {xc, v[static_cast<std::size_t>(i - 1)]});
    }
  }
  runtime::Close_Unit(Sub_Unit);
}

}  // namespace qv::cycle
