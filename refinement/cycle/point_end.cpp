/*
 * Closes each profile point and drives the loop over a pattern's points. The loop calls the
 * supplied reflection routine ahead of the first point that needs each reflection, then the point
 * routine. Finishing a point stores the calculated peaks, adds the background derivatives to
 * DERIV, forms the residual and weight, and accumulates the normal equations. DERIV must therefore
 * already hold the peak derivatives when a point is finished. The position in the background table
 * is remembered per pattern from one point to the next.
 */
#include "refinement/cycle/point_end.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/cycle/profile_sum_general.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_state.h"

namespace qv::cycle {
namespace {

// The last point handled and the background interval it fell in, so that a rising scan does not
// search from the start each time.
struct Background_Memory {
  int last = 0, m = 1;
};
std::array<Background_Memory, tables::Max_Patterns + 1> bkg_memory;

float gv(int slot, int n) { return tables::Global_Parameters.Value(slot, n); }
// Adds rather than sets, so several terms may feed one parameter; number 0 means not refined, and
// Code scales the derivative.
void add_global(int slot, int n, float d) {
  const int L = tables::Global_Parameters.Number(slot, n);
  if (L != 0) dimensions::Refinement_Arrays.DERIV(L) += tables::Global_Parameters.Code(slot, n) * d;
}

}  // namespace

// Q = 4π sin θ / λ for angles, with 114.59156 turning 2θ in degrees into θ in radians: x = 60 and
// λ = 1.5 give about 4.19. The other cases are 2π / d. A zero divisor yields 0, which the caller
// treats as no Q.
float Background_Q(int n, float x) {
  const auto& P = tables::Pattern_Tables(n);
  switch (P.Uni) {
    case 1: return x != 0.0f ? 6.2831853f * P.Dtt1eff / x : 0.0f;
    case 2: return P.Dtt1eff != 0.0f ? 6.2831853f * x / P.Dtt1eff : 0.0f;
    default: return P.Lambda1 != 0.0f ? 12.566371f * std::sin(x / 114.59156f) / P.Lambda1 : 0.0f;
  }
}

void Add_Background_Derivatives(int i, int n, float x) {
  const auto& P = tables::Pattern_Tables(n);
  if (P.Bkg_Analytic) {
    if (P.Background_Refined) {
      auto& mem = bkg_memory[static_cast<std::size_t>(n)];
      // A smaller point number means a new pass, so the search restarts; within a pass it only
      // moves forward and relies on x rising with i.
      if (i < mem.last) mem.m = 1;
      const int M = std::clamp(P.Nba, 1, tables::Max_Background_Points);
      // The extension counts as one more point when the last position does not lie beyond Thmax.
      const int used = P.Background_Position[static_cast<std::size_t>(M)] <= P.Thmax ? M + 1 : M;
      auto pos = [&](int m) {
        return m <= M ? P.Background_Position[static_cast<std::size_t>(m)] : P.Bkg_Extension_Pos;
      };
      // Heights start at slot 14. With M = 5, points 5 and 6 both map to slot 18, so their shares
      // 1 - f and f add up to 1 and the background stays flat.
      auto item = [&](int m) { return 13 + std::min(m, M); };  // the extension repeats the last height
      // Advance over every point the excluded regions hid.
      while (mem.m + 1 <= used && pos(mem.m + 1) < x) ++mem.m;
      const int m = mem.m;
      float f = 0.0f;
      if (m + 1 <= used) {
        const float d = pos(m + 1) - pos(m);
        // Linear interpolation: between 20 and 30, x = 22.5 gives f = 0.25, so the left height
        // gets 0.75 and the right 0.25. Clamping holds the end height outside the interval, and
        // coincident positions avoid the division.
        f = std::fabs(d) <= 1.0e-4f ? 0.0f : std::clamp((x - pos(m)) / d, 0.0f, 1.0f);
      }
      if (m + 1 > used) f = 0.0f;
      add_global(item(m), n, 1.0f - f);
      if (m + 1 <= used) add_global(item(m + 1), n, f);
      mem.last = i;
    } else {
      add_global(14, n, 1.0f);
      if (P.Nba == 4 && P.Background_Sign == -1) {
        // Scales a time-of-flight x so that Thmax corresponds to 180 degrees; otherwise x is used
        // directly as an angle in degrees.
        const float phi = P.Uni == 1 ? 180.0f / P.Thmax : 1.0f;
        for (int k = 1; k <= 17; ++k) add_global(14 + k, n, math::Cos_Degrees(static_cast<float>(k) * phi * x));
      } else if (P.Nba == 5 && P.Background_Sign == -1) {
        // Maps Thmin to -1 and Thmax to 1, so that cos(k acos u) below is the Chebyshev polynomial
        // of order k. The clamp keeps rounding from pushing acos out of its domain.
        const float u = std::clamp(2.0f * (x - 0.5f * (P.Thmin + P.Thmax)) / (P.Thmax - P.Thmin), -1.0f, 1.0f);
        const float psi = std::acos(u);
        for (int k = 1; k <= 23; ++k) add_global(14 + k, n, std::cos(static_cast<float>(k) * psi));
      } else {
        // Powers of u go to slots 15 to 22: Bkpos = 40 and x = 50 give u = 0.25, and slot 16
        // receives 0.0625. The floor of 0.1 keeps the reciprocal terms finite.
        const float xp = std::max(0.1f, x), u = xp / P.Bkpos - 1.0f;
        float up = 1.0f;
        for (int k = 1; k <= 8; ++k) {
          up *= u;
          add_global(14 + k, n, up);
        }
        const float r = 1.0f / xp;
        add_global(23, n, r);
        add_global(24, n, r * r);
        add_global(25, n, r * r * r);
        if (P.Nba == 1 && P.Background_Sign == -1) {
          const float Q = Background_Q(n, x);
          if (Q > 0.0f) {
            for (int k = 1; k <= 6; ++k) {
              // Slots 26 to 31 hold the amplitudes and 32 to 37 the matching distances of terms A
              // sin(QR) / (QR); the second derivative below is taken with respect to R. A zero
              // product is skipped to avoid 0/0.
              const float Ak = gv(25 + k, n), Rk = gv(31 + k, n), qr = Q * Rk;
              if (qr == 0.0f) continue;
              add_global(25 + k, n, std::sin(qr) / qr);
              add_global(31 + k, n, Ak * (qr * std::cos(qr) - std::sin(qr)) / (Q * Rk * Rk));
            }
          }
        }
      }
    }
  }
  if (P.Bkg_Points_Plain && P.Npts >= 2) {
    // b = (BK at x' = (1 + G16) x + G17) G14 + G15. With equal steps the
    // slope is that of the interval of BK holding x'; otherwise the slope
    // of the transformed background from the interval after the point (the
    // interval before it at the last point).
    const auto& R = dimensions::Refinement_Arrays;
    const float bi = Get_Background_Point(i, n);
    const float g14 = gv(14, n);
    float slope = 0.0f;
    if (P.Step_Const && P.Step > 0.0f) {
      const float xc = (1.0f + gv(16, n)) * x + gv(17, n);
      const float h = (xc - P.Thmin) / P.Step + 1.0f;
      if (std::isfinite(h)) {
        // The inner clamp comes first because converting an out-of-range float to int is
        // undefined. With Thmin = 10, Step = 0.02 and xc = 10.05, h is 3.5 and the interval runs
        // from BK(3) to BK(4).
        const int l = std::clamp(static_cast<int>(std::clamp(h, -1.0e9f, 1.0e9f)), 1, P.Npts - 1);
        slope = (R.BK(l + 1, n) - R.BK(l, n)) * g14 / P.Step;
      }
    } else {
      const int a = i < P.Npts ? i : i - 1;
      const float dx = R.TXV(a + 1, n) - R.TXV(a, n);
      if (dx != 0.0f) slope = (Get_Background_Point(a + 1, n) - Get_Background_Point(a, n)) / dx;
    }
    // Undoing the offset and scale recovers the unscaled background, which is the derivative with
    // respect to G14.
    if (g14 != 0.0f) add_global(14, n, (bi - gv(15, n)) / g14);
    add_global(15, n, 1.0f);
    add_global(16, n, x * slope);
    add_global(17, n, slope);
  }
  if ((P.Bkg_Profiles_Mode == 2 || P.Bkg_Profiles_Mode == 3) && P.Background_Profile_Count > 0) {
    const auto& prof = tables::Bkg_Profiles[static_cast<std::size_t>(n)];
    const int count = std::min(P.Background_Profile_Count, tables::Max_Background_Profiles);
    for (int p = 1; p <= count; ++p) {
      // Profiles lie one after another, Npts values each: with Npts = 1000, point 5 of profile 2
      // is element 1004 and feeds slot 292.
      const std::size_t at = static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(P.Npts) * (p - 1);
      if (at < prof.size()) add_global(290 + p, n, prof[at]);
    }
  }
}

// Returns the reciprocal of a variance chosen by Iwg; a variance that is not positive and finite
// gives weight 0, so the point drops out of the sums.
float Point_Weight(int i, int n, float yc) {
  const auto& P = tables::Pattern_Tables(n);
  auto& R = dimensions::Refinement_Arrays;
  float den = 0.0f;
  switch (P.Iwg) {
    case 1: {
      const int iww = R.IWW(i, n);
      if (iww < 1) {
        run_services::Stop_Warning_Box(
            runtime::Format_Text("(a,i3,a,i0,a,i0)", {" => Pattern", n, ": counting weight IWW of point ", i,
                                                     " is not positive: ", iww}),
            1);
        return 0.0f;
      }
      const float f = P.Count_Normalisation, w = static_cast<float>(iww);
      // The calculated count is floored at one before dividing by the counting weight: with w = 4
      // and f = 1, yc = 200 gives 50 and yc = 0 gives 0.25. VAR is overwritten here, unlike in the
      // other cases.
      R.VAR(i, n) = std::max(std::fabs(yc / w), 1.0f / w) * f;
      den = R.VAR(i, n);
      break;
    }
    case 2: {
      // Adds 20 percent of (2 yc + y) / 3 in quadrature: yc = y = 50 gives t = 10, so a VAR of 100
      // becomes 200.
      const float t = 0.2f * (2.0f * yc + R.Y(i, n)) / 3.0f;
      den = R.VAR(i, n) + t * t;
      break;
    }
    case 3: {
      const auto& c = R.WGHT(n).field;
      // c[6] mixes observed and calculated intensity: 0 uses yc alone, 1 the observation alone.
      const float ym = c[6] * R.Y(i, n) + (1.0f - c[6]) * yc;
      den = (c[1] * ym) * (c[1] * ym) + R.VAR(i, n) + c[2] * ym + c[4];
      break;
    }
    default:
      den = R.VAR(i, n);
      break;
  }
  return den > 0.0f && std::isfinite(den) ? 1.0f / den : 0.0f;
}

void Finish_Profile_Point(int i, int n, float x, float Yb) {
  auto& R = dimensions::Refinement_Arrays;
  const auto& pat = tables::Pattern_Tables(n);
  // YC holds the peaks without background, and is stored before the exit for patterns that are
  // only calculated.
  R.YC(i, n) = Yb;
  if (tables::Calculated_Pattern(pat.Job)) return;
  Add_Background_Derivatives(i, n, x);
  const float b = Get_Background_Point(i, n);
  const float r = R.Y(i, n) - Yb - b;
  tables::Profile_Shape_State.Shape_Delta = r;
  // Formed before the parameter check below, since weighting case 1 also updates VAR and must do
  // so even with nothing refined.
  const float w = Point_Weight(i, n, Yb + b);
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  if (npar <= 0) return;
  const float wp = w * tables::Control_File_Head.W_PAT[static_cast<std::size_t>(n)];
  // Scratch space kept per thread; it only grows, so points do not allocate once it is large
  // enough.
  thread_local std::vector<float> g;
  if (g.size() < static_cast<std::size_t>(npar)) g.resize(static_cast<std::size_t>(npar));
  Accumulate_Normal_Equations(&R.DERIV(1), npar, r, wp, &R.VX(1), &R.RJAC(1, 1),
                              static_cast<std::size_t>(R.RJAC.extent(1)), g.data());
}


void Run_Profile_Points(int n, Pattern_Routines r, bool& negative_gauss, bool& negative_lorentz) {
  if (!r.present()) return;
  auto& P = tables::Pattern_Tables(n);
  auto& R = dimensions::Refinement_Arrays;
  const int npts = P.Npts;
  int next = 1;
  for (int i = 1; i <= npts; ++i) {
    const Point_Range pr = point_range(i, n);
    if (pr.kind == Point_Range::Kind::Excluded) continue;
    P.Point_First_Refl = pr.first;
    P.Point_Last_Refl = pr.last;
    ++P.Points_Visited;
    if (pr.kind == Point_Range::Kind::Range) {
      ++P.Points_Contributing;
      // Starts at next, not pr.first, so overlapping ranges compute each reflection once: ranges
      // 1-3 and then 2-5 call 1, 2, 3 and then 4, 5.
      for (int k = next; k <= pr.last; ++k) r.reflection(k, n, negative_gauss, negative_lorentz);
      // The maximum keeps next from moving back when a later range ends earlier.
      next = std::max(next, pr.last + 1);
      r.point(i, n, R.TXV(i, n));
    } else if (P.Bkg_Analytic) {
      r.point(i, n, R.TXV(i, n));
    }
  }
  if (r.end != nullptr) r.end(n);
}

}  // namespace qv::cycle
