/*
 * Walks the used patterns, then their phases, then the pattern's shared reflection list,
 * rebuilding each counted reflection's position, window and shape before summing its profile over
 * the points. Settings for the profile routines travel through Profile_Shape_State and the
 * phase-pattern tables as well as through arguments, so those fields are filled before
 * Calc_Profile_Value_Shift runs. The point sums give one calculated and one observed intensity per
 * reflection, and these feed the phase totals. R_Bragg is stored after a phase's last reflection,
 * while the R-factor on moduli is only reported.
 */
#include "refinement/cycle/bragg_r_factors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/runtime/edit_format.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/point_index.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/cycle/cycle_stages.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_state.h"

namespace qv::cycle {
namespace {

constexpr int Listing = 7;
// Global items of a pattern.
constexpr int Zero_Slot = 1, SyCos_Slot = 2, SySin_Slot = 3;
// Phase items of a phase in a pattern.
constexpr int Scale_Slot = 1, X_Slot = 15, Y_Slot = 16, Shape1_Slot = 17, LorStr_Slot = 33;
// These four weight the asymmetry terms of the point loop; P4_Slot is also added to Beta1_i when
// Uni is 1.
constexpr int P1_Slot = 14, P2_Slot = 35, P3_Slot = 36, P4_Slot = 37;
// SL_Slot and DL_Slot change meaning with the profile number: asymmetry terms for 7 and 12, but
// split and low-side weight for 4.
constexpr int SL_Slot = 41, DL_Slot = 42, Etar0_Slot = 49, Xr_Slot = 50;
constexpr int Zero_ph_Slot = 95, SyCos_ph_Slot = 96, SySin_ph_Slot = 97;

// The abscissa step at point i; at the last point the step before it (the
// pattern's Step for a single point).
float point_width(int i, int n, int npts, const tables::Pattern_Entry& P) {
  const auto& X = dimensions::Refinement_Arrays.TXV;
  if (i < npts) return X(i + 1, n) - X(i, n);
  if (npts >= 2) return X(npts, n) - X(npts - 1, n);
  return P.Step;
}

// Square root of |I / (a b)|. A zero or non-finite product, or a non-finite result, gives 0, so
// one bad reflection cannot turn the phase sums into NaN.
float safe_modulus(float I, float a, float b) {
  const float den = a * b;
  if (den == 0.0f || !std::isfinite(den)) return 0.0f;
  const float v = std::sqrt(std::fabs(I / den));
  return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

void Calc_Bragg_R_Factors(bool listing, int cycle) {
  auto& R = dimensions::Refinement_Arrays;
  auto& S = tables::Profile_Shape_State;
  auto& G = tables::Global_Parameters;
  auto& PP = tables::Phase_Parameters;
  const auto& J = tables::Job_Controls;
  const int npatt = std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns);
  const int maxr = tables::Run_Dimensions.MaxREFLX;
  for (int n = 1; n <= npatt; ++n) {
    auto& P = tables::Pattern_Tables(n);
    if (!P.Pattern_Used) continue;
    if (listing) runtime::Write_Formatted(Listing, "(/,a,i3)", {" => ---------> Pattern#", n});
    run_services::Write_Message_Int(" => ---------> Pattern#", n, 0.0f, 1);
    const int nph = std::min(J.Nph, tables::Max_Phases);
    if (nph < 1) {
      S.Shape_Phase = 1;
      continue;
    }
    // The reflections of all phases share one list per pattern, so the scan length is the sum of
    // the Nref counts, capped at the array size; entries of other phases are skipped by their
    // decoded code.
    int nall = 0;
    for (int q = 1; q <= nph; ++q) nall += tables::Phase_Pattern_Tables(q, n).Nref;
    nall = std::min(nall, maxr);
    const int npts = P.Npts;
    const float Z = G.Value(Zero_Slot, n);
    // Calculated intensities no larger than this are not used as divisors in the point loop.
    const float t = 1.0e-6f * P.Yobs_Max;
    const float* txv = npts > 0 ? &R.TXV(1, n) : nullptr;
    for (int ph = 1; ph <= nph; ++ph) {
      S.Shape_Phase = ph;
      auto& pn = tables::Phase_Pattern_Tables(ph, n);
      const bool contributes = pn.Contribution != 0;
      // These phases get the integrated-intensity summary instead of the profile sums, and R_Bragg
      // is not set here for them. With Cry equal to 4 this holds even for a phase that does not
      // contribute.
      if ((std::abs(pn.Irf) == 4 && contributes) || J.Cry == 4) {
        Stages.Write_Intensity_Summary(n, ph, 0, cycle);
        continue;
      }
      if (!contributes) continue;
      const int p = pn.Npr;
      const int jbt = std::abs(tables::Phase_Tables(ph).Jbt);
      auto pv = [&](int slot) { return PP.Value(ph, slot, n); };
      const float scale = pv(Scale_Slot);
      float sum_io = 0.0f, sum_fo = 0.0f, sum_di = 0.0f, sum_df = 0.0f;
      for (int r = 1; r <= nall; ++r) {
        const reflections::Reflection_Code code = reflections::Decode_Reflection_Code(R.IREFS(r, n));
        if (code.phase != ph) continue;
        // Peak values.
        const float H = R.REFS(r, 1, n), T = R.REFS(r, 2, n);
        const bool asym = T <= P.AsyLim;
        S.Shape_Fwhm = H;
        // L and Rr are the reaches to the left and right of the peak, Wdt widths each; the
        // branches below widen them or give the right side its own width.
        float L = P.Wdt * H, Rr = P.Wdt * H, H2 = H;
        // Profile 11 has a separate width on the right, so the right reach, the stored right width
        // and the scaling of dx all follow H2.
        if (p == 11) {
          pn.Peak_Shape_Par_Right = pv(Xr_Slot) * T + pv(Etar0_Slot);
          H2 = R.HALFL(r, n);
          S.Shape_Fwhm_Right = H2;
          Rr = P.Wdt * H2;
        } else if (p == 12 || p == 7) {
          S.Shape_Asym_1 = pv(SL_Slot) + R.SL_I(r, n);
          S.Shape_Asym_2 = pv(DL_Slot) + R.DL_I(r, n);
        }
        // Position correction.
        float delta = 0.0f;
        bool add_zero = true;
        // Uni selects how the stored position T is turned into the position on the abscissa: an
        // angle in degrees for 0, and terms built from REFS(r, 4, n) for 1 and 2.
        if (P.Uni == 0) {
          S.Shape_Asym_On = asym;
          const float th = 0.5f * T / 57.2958f, tth = T / 57.2958f;
          const float c = P.Job_Ilo_Switch ? std::cos(tth) : std::cos(th);
          const float s = std::sin(tth);
          delta = (G.Value(SySin_Slot, n) + pv(SySin_ph_Slot)) * s + pv(Zero_ph_Slot) +
                  (G.Value(SyCos_Slot, n) + pv(SyCos_ph_Slot)) * c;
        } else if (P.Uni == 1) {
          const float alpha = R.REFS(r, 5, n), beta = R.REFS(r, 6, n);
          S.Shape_Tof_Alpha = alpha;
          S.Shape_Tof_Beta = beta;
          S.Shape_Tof_Fwhm = H;
          S.Shape_Tof_Eta = R.GAM(r, n);
          S.Shape_Tof_Kappa = tables::IRF_Tables(n).Beta1_i + pv(P4_Slot);
          S.Shape_Tof_Dspacing = R.REFS(r, 4, n);
          S.Shape_Asym_On = false;
          // Profile 10 takes T as the final position: neither Zero nor a delta is added.
          if (p == 10) {
            add_zero = false;
          } else {
            const float d = R.REFS(r, 4, n);
            delta = P.Dtt2eff * d * d + tables::IRF_Tables(n).Zero_i;
          }
          if (p != 7) {
            // A rise or decay constant that is not positive adds no tail.
            L = P.Wdt * (H + (alpha > 0.0f ? 1.3862944f / alpha : 0.0f));
            Rr = P.Wdt * (H + (beta > 0.0f ? 1.3862944f / beta : 0.0f));
          }
        } else if (P.Uni == 2) {
          const float d4 = R.REFS(r, 4, n);
          const float inv = d4 != 0.0f ? 1.0f / d4 : 0.0f;
          S.Shape_Tof_Dspacing = inv;
          S.Shape_Asym_On = false;
          delta = P.Dtt2eff * inv * inv;
        }
        const float U = T + (add_zero ? Z : 0.0f) + delta;
        S.Shape_Peak_Pos = U;
        // Excluded regions.
        const float f = P.Dum_Pattern_Factor;
        bool dropped = false;
        for (int k = 1; k <= std::min(P.Nex, tables::Max_Excluded_Regions); ++k) {
          const float lo = P.LowT[static_cast<std::size_t>(k)], hi = P.HighT[static_cast<std::size_t>(k)];
          if (lo - f * L <= U && U <= hi + f * Rr) {
            dropped = true;
            break;
          }
        }
        if (dropped) continue;
        // Points covered.
        int i1 = npts > 0 ? Point_Index(U - L, P, txv, npts) : 1;
        int i2 = npts > 0 ? Point_Index(U + Rr, P, txv, npts) : 0;
        i1 = std::min(std::max(i1, 1), npts);
        i2 = std::min(i2, npts);
        // Shape of the phase in the pattern.
        if (p == 5 || p == 11 || p == 12) {
          pn.Peak_Shape_Par = pv(Shape1_Slot) + pv(X_Slot) * T + pv(LorStr_Slot) * H;
        } else if (p == 6) {
          // Here the shape varies with 1/T and 1/T squared: at T = 50 the X term counts twice and
          // the Y term four times. The result must be in the table before Calc_Pearson_VII, which
          // is handed only the pattern number.
          pn.Peak_Shape_Par = pv(Shape1_Slot) + 100.0f * pv(X_Slot) / T + 10000.0f * pv(Y_Slot) / (T * T);
          Calc_Pearson_VII(n);
        } else if (p == 7) {
          pn.Peak_Shape_Par = R.GAM(r, n);
        }
        // Uses FF as it stands before this reflection's own rescaling below, so the calculated and
        // observed sums rest on the same value.
        const float ical = R.FF(r, n) * R.CORR(r, n) * scale * R.REFS(r, 3, n);
        // Tangents of half of T and of T, not the radian angle that the name tth held in the
        // position step. They stay 1 when Uni is not 0, so the divisions below remain defined.
        float tth = 1.0f, t2th = 1.0f;
        if (P.Uni == 0) {
          tth = std::tan(0.5f * T / 57.29578f);
          t2th = std::tan(T / 57.29578f);
          if (p == 4) {
            S.Shape_Weight_High = pv(X_Slot);
            S.Shape_Weight_Low = pv(DL_Slot) * tth + pv(Y_Slot);
            S.Shape_Split = pv(SL_Slot) * 57.29578f * tth;
            pn.Peak_Shape_Par = pv(Shape1_Slot);
          }
        }
        // Apportioning over the points.
        float sc = 0.0f, so = 0.0f;
        const float wdt2 = P.Wdt * P.Wdt;
        for (int i = i1; i <= i2; ++i) {
          if (point_range(i, n).kind != Point_Range::Kind::Range) continue;
          const float x = R.TXV(i, n), dx = x - U;
          S.Shape_Point_Pos = x;
          S.Shape_Delta = dx;
          const float d = (p == 11 && dx > 0.0f) ? H2 : H;
          const float x2 = dx * dx / (d * d);
          // Written as a negated test so that a NaN is skipped too, as when H and dx are both 0.
          if (!(x2 <= wdt2)) continue;
          float omega = Calc_Profile_Value_Shift(n, p, x2, U);
          if (S.Shape_Asym_On) {
            const float z = dx / H;
            const float fa = 2.0f * z * std::exp(-z * z);
            const float fb = (4.0f * z * z - 3.0f) * fa;
            // Both fa and fb are odd in z, so the correction raises one flank and lowers the
            // other, leaving the centre at 1. The floor of 1e-4 keeps a strong correction from
            // turning the profile negative.
            float A = 1.0f - (pv(P1_Slot) * fa + pv(P2_Slot) * fb) / tth -
                      (pv(P3_Slot) * fa + pv(P4_Slot) * fb) / t2th;
            if (!(A > 0.0f)) A = 1.0e-4f;
            omega *= A;
          }
          const float w = omega * point_width(i, n, npts, P);
          sc += w;
          // The point's net observed count is shared in proportion to the profile. With w 0.2, Y
          // 150, background 50 and YC 80, so grows by 0.2 x 100 / 80 = 0.25. Where YC is
          // negligible the ratio is taken as 1, so the observed share equals the calculated one.
          if (std::fabs(R.YC(i, n)) > t)
            so += w * (R.Y(i, n) - Get_Background_Point(i, n)) / R.YC(i, n);
          else
            so += w;
        }
        // Reflection sums.
        float ic = ical * sc;
        // The ratio is formed before ic is floored. With ical 200, sc 0.95 and so 1.045, ic is
        // 190, io 209 and rho 1.1. A reflection that covers no points has both at 1e-8 and rho 1,
        // so it adds no difference.
        const float io = std::max(1.0e-8f, ical * so);
        float rho = 1.0f;
        if (ic > 1.0e-8f)
          rho = io / ic;
        else
          ic = 1.0e-8f;
        const float fo = safe_modulus(io, R.REFS(r, 3, n), scale);
        const float fc = safe_modulus(ic, R.REFS(r, 3, n), scale);
        sum_io += io;
        sum_fo += fo;
        sum_di += std::fabs(io - ic);
        sum_df += std::fabs(fo - fc);
        // Rescaling of FF: the second-wavelength twin takes the first's value.
        if (jbt == 2) {
          bool twin = false;
          if (P.Uni == 0 && code.nu >= 2) {
            for (int q = r - 1; q >= 1; --q) {
              const reflections::Reflection_Code c2 = reflections::Decode_Reflection_Code(R.IREFS(q, n));
              if (c2.phase == ph && c2.h == code.h && c2.k == code.k && c2.l == code.l &&
                  R.IHKL(q, n) == R.IHKL(r, n)) {
                R.FF(r, n) = R.FF(q, n);
                twin = true;
                break;
              }
            }
          }
          if (!twin) R.FF(r, n) *= rho;
        }
      }
      // Results of the phase.
      const float rb = 100.0f * sum_di / std::max(1.0f, sum_io);
      const float rf = 100.0f * sum_df / std::max(1.0f, sum_fo);
      pn.R_Bragg = rb;
      if (jbt == 1 || jbt == 5) {
        if (listing)
          runtime::Write_Formatted(Listing, "(a,i3,/,a,g10.3)", {" => Phase:", ph, " => Magnetic R-factor:", rb});
        run_services::Write_Message_Int(" => Phase:", ph, 0.0f, 1);
        run_services::Write_Message_Int(" => Magnetic R-factor:", 0, rb, 2);
      } else {
        if (listing)
          runtime::Write_Formatted(Listing, "(a,i3,2(/,a,g10.3))",
                                   {" => Phase:", ph, " =>    Bragg R-factor:", rb, " =>    RF-factor     :", rf});
        run_services::Write_Message_Int(" => Phase:", ph, 0.0f, 1);
        run_services::Write_Message_Int(" =>    Bragg R-factor:", 0, rb, 2);
        run_services::Write_Message_Int(" =>    RF-factor     :", 0, rf, 2);
      }
    }
  }
}

}  // namespace qv::cycle
