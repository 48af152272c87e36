/*
 * Fills BK for one pattern from its current parameters, then brings the values into range.
 * Calc_Background takes one of four branches by the pattern's settings, adds the extra profiles to
 * whatever that branch gave, and last, unless the pattern is a calculated one, zeroes negative
 * values and reports excessive ones. The branches share the global items from 14 up, so the same
 * item is a node height in one branch and a series coefficient in another. Get_Background_Point
 * reads BK without changing it, so BK must be filled first.
 */
#include "refinement/cycle/background.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"

namespace qv::cycle {
namespace {

// B_k is global item 14 + k.
float B(int k, int n) { return tables::Global_Parameters.Value(14 + k, n); }

constexpr int Listing = 7;

// The background of `count` points of pattern n exceeds the largest observed
// intensity, the most (`value`) at abscissa `x`: one line on the listing
// and the screen in the cycle it happens.
void report_background_above_counts(int n, int count, float x, float value) {
  const tables::Pattern_Entry& P = tables::Pattern_Tables(n);
  const std::string text = runtime::Format_Text(
      "(a,i3,a,i3,a,i7,a,f14.4,a,f14.3,a)",
      {" => WARNING: cycle", tables::Job_Controls.Current_Cycle, ", pattern", n,
       ": the background exceeds the largest observed intensity at", count, " points (up to", value, " at", x,
       "); check the background parameters"});
  if (runtime::Unit_Is_Open(Listing)) {
    runtime::Write_Formatted(Listing, "(a)", {text});
    runtime::Write_Formatted(Listing, "(a,f14.4)", {"    largest observed intensity:", P.Yobs_Max});
  }
  run_services::Write_Message(text);
}

}  // namespace

void Calc_Background(int n) {
  const tables::Pattern_Entry& P = tables::Pattern_Tables(n);
  if (!P.Bkg_Analytic) return;
  auto& R = dimensions::Refinement_Arrays;
  const int npts = P.Npts;
  if (npts < 1) return;
  float* bk = &R.BK(1, n);
  const float* x = &R.TXV(1, n);
  const int nba = P.Nba, sign = P.Background_Sign;

  if (P.Background_Refined) {
    // The clamp keeps m inside the position table even when Nba is 0 or too large; index M + 1
    // stands for the extension node set below.
    int M = std::clamp(nba, 1, tables::Max_Background_Points);
    auto pos = [&](int m) {
      return m <= M ? P.Background_Position[static_cast<std::size_t>(m)] : tables::Pattern_Tables(n).Bkg_Extension_Pos;
    };
    auto height = [&](int m) {
      return m <= M ? B(m - 1, n) : tables::Pattern_Tables(n).Bkg_Extension_Height;
    };
    int b = 1;
    const float p1 = pos(1);
    if (p1 >= P.Thmin) {
      if (P.Step_Const && P.Step > 0.0f) {
        // 1-based index of the point nearest p1: with Thmin 10, Step 0.5 and p1 12, h = 4 + 1.5 =
        // 5.5 and b = 5, the point at 12. The comparison with npts comes before the conversion,
        // because an int cannot hold every double.
        const double h = (static_cast<double>(p1) - P.Thmin) / P.Step + 1.5;
        if (h >= npts + 1.0) {
          // The first position lies beyond the pattern: every point gets
          // its height, and nothing is written past the last point.
          std::fill(bk, bk + npts, height(1));
          b = npts + 1;
        } else {
          b = static_cast<int>(h);
        }
      } else {
        b = math::Bisect_Locate(lib::Vector_View<const float>(x, npts), npts, p1);
      }
      if (b <= npts) {
        b = std::max(b, 1);
        // The loop below starts at b again, so this height stays only on the points before b.
        std::fill(bk, bk + b, height(1));
      }
    }
    int used = M;
    if (pos(M) <= P.Thmax) {
      auto& Pw = tables::Pattern_Tables(n);
      // A last position at or short of Thmax gets an extra node at Thmax with the same height, so
      // the background ends flat. pos and height read it back from the pattern's entry, so it must
      // be stored before the loop.
      Pw.Bkg_Extension_Pos = P.Thmax;
      Pw.Bkg_Extension_Height = B(M - 1, n);
      used = M + 1;
    }
    int m = 2;
    // m carries over between points, which relies on ascending abscissas, and stops at the first
    // node strictly above xi. With heights 100 at 10 and 200 at 20, xi = 12.5 gives slope 10 and
    // background 125.
    for (int i = b; i <= npts; ++i) {
      const float xi = x[i - 1];
      while (m <= used && !(pos(m) > xi)) ++m;
      if (m > used) {
        bk[i - 1] = height(used);
        continue;
      }
      const float d = pos(m) - pos(m - 1);
      // Nodes closer than 1e-4 would give a huge or infinite slope, so the left height is used
      // alone.
      const float slope = std::fabs(d) > 1.0e-4f ? (height(m) - height(m - 1)) / d : 0.0f;
      bk[i - 1] = height(m - 1) + (xi - pos(m - 1)) * slope;
    }
  } else if (nba == 5 && sign == -1) {
    const float c = 0.5f * (P.Thmin + P.Thmax), w = P.Thmax - P.Thmin;
    float coef[24];
    for (int k = 0; k < 24; ++k) coef[k] = B(k, n);
    for (int i = 0; i < npts; ++i) {
      // Maps Thmin..Thmax onto -1..1, where the Chebyshev term k is cos(k acos t): for 10 to 110,
      // x = 85 gives t = 0.5. The clamp stops rounding from pushing acos out of its domain.
      const float t = std::clamp(2.0f * (x[i] - c) / w, -1.0f, 1.0f);
      const float th = std::acos(t);
      float sum = coef[0];
      for (int k = 1; k < 24; ++k) sum += coef[k] * std::cos(static_cast<float>(k) * th);
      bk[i] = sum;
    }
  } else if (nba == 4 && sign == -1) {
    // With Uni 1 the abscissa is scaled so that Thmax falls at 180 degrees; otherwise x itself is
    // the angle in degrees.
    const float f = P.Uni == 1 ? 180.0f / P.Thmax : 1.0f;
    float coef[18];
    for (int k = 0; k < 18; ++k) coef[k] = B(k, n);
    for (int i = 0; i < npts; ++i) {
      float sum = coef[0];
      for (int m = 1; m < 18; ++m) sum += coef[m] * math::Cos_Degrees(static_cast<float>(m) * f * x[i]);
      bk[i] = sum;
    }
  } else {
    float coef[12];
    for (int k = 0; k < 12; ++k) coef[k] = B(k, n);
    const float bkpos = P.Bkpos;
    for (int i = 0; i < npts; ++i) {
      // The floor of 0.1 keeps the inverse powers below finite for abscissas at or near 0.
      const float xp = std::max(0.1f, x[i]);
      const float t = xp / bkpos - 1.0f;
      float sum = coef[0], tp = 1.0f;
      for (int k = 1; k <= 8; ++k) {
        tp *= t;
        sum += coef[k] * tp;
      }
      const float r = 1.0f / xp;
      sum += coef[9] * r + coef[10] * r * r + coef[11] * r * r * r;
      bk[i] = sum;
    }
    if (nba == 1 && sign == -1) {
      float A[6], Rk[6];
      for (int k = 0; k < 6; ++k) {
        // Amplitudes are global items 26 to 31 and distances 32 to 37, items that the 24-term
        // Chebyshev branch uses as coefficients.
        A[k] = B(12 + k, n);
        Rk[k] = B(18 + k, n);
      }
      for (int i = 0; i < npts; ++i) {
        float Q = 0.0f;
        switch (P.Uni) {
          case 0: Q = 12.566371f * std::sin(x[i] / 114.59156f) / P.Lambda1; break;
          case 1: Q = 6.2831855f * P.Dtt1eff / x[i]; break;
          case 2: Q = 6.2831855f * x[i] / P.Dtt1eff; break;
          case 3: Q = x[i]; break;
          case 4: Q = x[i] / 12.566371f; break;
          default: Q = 0.0f; break;  // no Q of its own: no amorphous terms
        }
        if (!(Q > 0.0f) || !std::isfinite(Q)) continue;
        float sum = 0.0f;
        for (int k = 0; k < 6; ++k) {
          const float qr = Q * Rk[k];
          // A pair with distance 0 adds nothing, which also avoids 0/0.
          if (qr != 0.0f) sum += A[k] * std::sin(qr) / qr;
        }
        bk[i] += sum;
      }
    }
  }

  if (P.Bkg_Profiles_Mode == 2 || P.Bkg_Profiles_Mode == 3) {
    const auto& prof = tables::Bkg_Profiles[static_cast<std::size_t>(n)];
    const int count = std::min(P.Background_Profile_Count, tables::Max_Background_Profiles);
    for (int p = 1; p <= count; ++p) {
      const std::size_t off = static_cast<std::size_t>(npts) * static_cast<std::size_t>(p - 1);
      // Profiles lie end to end, npts values each, so with 1000 points the third needs 3000 stored
      // values; the first incomplete one ends the sum.
      if (prof.size() < off + static_cast<std::size_t>(npts)) break;
      const float c = tables::Global_Parameters.Value(290 + p, n);
      for (int i = 0; i < npts; ++i) bk[i] += c * prof[off + static_cast<std::size_t>(i)];
    }
  }

  if (!tables::Calculated_Pattern(P.Job)) {
    // A negative background is set to 0. One above every observed count is
    // kept and reported: set to 0 it would leave those points to the peaks
    // alone, and the cycles would push the background further up.
    int above = 0, worst = 0;
    for (int i = 0; i < npts; ++i) {
      if (bk[i] < 0.0f) bk[i] = 0.0f;
      if (bk[i] > P.Yobs_Max) {
        if (above == 0 || bk[i] > bk[worst]) worst = i;
        ++above;
      }
    }
    if (above > 0) report_background_above_counts(n, above, x[worst], bk[worst]);
  }
}

float Get_Background_Point(int i, int n) {
  const tables::Pattern_Entry& P = tables::Pattern_Tables(n);
  auto& R = dimensions::Refinement_Arrays;
  if (!(P.Nba == 1 && P.Background_Sign == 1)) return R.BK(i, n);
  const int npts = P.Npts;
  if (npts < 2) return R.BK(i, n);
  const float x = R.TXV(i, n);
  const float xc = (1.0f + tables::Global_Parameters.Value(16, n)) * x + tables::Global_Parameters.Value(17, n);
  float h = 1.0f;
  if (P.Step_Const && P.Step > 0.0f) {
    // Fractional 1-based index of the corrected abscissa: Thmin 10, Step 0.5 and xc 11.25 give h =
    // 3.5, halfway between BK 3 and 4. Without a constant step, the mean spacing up to point i
    // takes the place of Step.
    h = (xc - P.Thmin) / P.Step + 1.0f;
  } else if (i > 1 && x != P.Thmin) {
    h = static_cast<float>(i - 1) * (xc - P.Thmin) / (x - P.Thmin) + 1.0f;
  }
  if (!std::isfinite(h)) h = 1.0f;
  // h is bounded before the conversion to int, and l stops at npts - 1 so that l + 1 exists. The
  // weight uses the unbounded h, so an abscissa outside the pattern is extrapolated from the end
  // pair.
  const int l = std::clamp(static_cast<int>(std::clamp(h, -1.0e9f, 1.0e9f)), 1, npts - 1);
  const float b0 = R.BK(l, n), b1 = R.BK(l + 1, n);
  return (b0 + (b1 - b0) * (h - static_cast<float>(l))) * tables::Global_Parameters.Value(14, n) +
         tables::Global_Parameters.Value(15, n);
}

}  // namespace qv::cycle
