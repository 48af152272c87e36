/*
 * Fills one reflection's row of width and asymmetry parameters in the shared run arrays.
 * Calc_Refl_Profile_Params evaluates a closed formula chosen by the pattern's Res, or looks the
 * values up in the resolution table; Interpolate_Refl_Profile_Params does only the lookup, on d.
 * Both lookups find the position once with locate and apply it to several columns with value. The
 * search relies on ascending abscissae, so Resolution_Table_Ascends has to hold beforehand.
 * Count_Separated_Words stands apart and works on text alone.
 */
#include "refinement/integrated_intensities/profile_params.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "refinement/cycle/peak_shapes.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"
#include "library/peaks/tch_widths.h"

namespace qv::integrated_intensities {
namespace {

// Linear interpolation at x in the table columns: the first point below x1,
// the last at or beyond xN.
struct Lookup {
  int u = 1;       // lower point
  float f = 0.0f;  // fraction towards u + 1
};

Lookup locate(const tables::IRF_Entry& e, float x) {
  const int N = std::clamp(e.Irf_Npoints, 0, tables::Max_Irf_Rows);
  const auto& X = e.Tab_Pos;
  if (N <= 1 || x < X[1]) return {1, 0.0f};
  // At or past the end u is N with fraction 0, so value reads no point N + 1.
  if (x >= X[static_cast<std::size_t>(N)]) return {N, 0.0f};
  // Bisection: the table ascends (checked at set-up).
  int lo = 1, hi = N;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (X[static_cast<std::size_t>(mid)] <= x) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const float x0 = X[static_cast<std::size_t>(lo)], x1 = X[static_cast<std::size_t>(lo + 1)];
  // With abscissae 10, 20, 40 and x = 25 the bisection ends at lo = 2 and the fraction is (25 -
  // 20) / 20 = 0.25. Equal neighbours give 0 instead of a division by zero.
  return {lo, x1 > x0 ? (x - x0) / (x1 - x0) : 0.0f};
}

float value(const std::array<float, tables::Max_Irf_Rows + 1>& col, const Lookup& l) {
  const float v0 = col[static_cast<std::size_t>(l.u)];
  if (l.f == 0.0f) return v0;
  return v0 + (col[static_cast<std::size_t>(l.u + 1)] - v0) * l.f;
}

}  // namespace

bool Resolution_Table_Ascends(int n) {
  const auto& e = tables::IRF_Tables(n);
  const int N = std::clamp(e.Irf_Npoints, 0, tables::Max_Irf_Rows);
  // The negated test also rejects a NaN abscissa, which compares false with its neighbour.
  for (int u = 1; u < N; ++u)
    if (!(e.Tab_Pos[static_cast<std::size_t>(u)] < e.Tab_Pos[static_cast<std::size_t>(u + 1)])) return false;
  return true;
}

void Calc_Refl_Profile_Params(int n, int wavelength, int i, float x, float t2, float t1, float c) {
  const auto& e = tables::IRF_Tables(n);
  auto& R = dimensions::Refinement_Arrays;
  const std::size_t j = wavelength == 2 ? 1 : 0;
  const float c1 = e.U_inst[j], c2 = e.V_inst[j], c3 = e.W_inst[j];
  const float c4 = e.X_inst[j], c5 = e.Y_inst[j], c6 = e.Z_inst[j];
  const int model = tables::Pattern_Tables(n).Res;
  switch (model) {
    case 1:
      R.GGI(i, n) = c1 * t2 + c2 * t1 + c3;
      R.CCI(i, n) = c4 * t1 + (c != 0.0f ? c5 / c : 0.0f) + c6;
      break;
    case 2:
      R.GGI(i, n) = c1 * t2 + c2 * t1 + c3;
      R.CCI(i, n) = c4 * x * x + c5 * x + c6;
      break;
    case 3:
      R.GGI(i, n) = c1 * x * x + c2 * x + c3;
      R.CCI(i, n) = c4 * x * x + c5 * x + c6;
      break;
    case -1: {
      // The absolute value keeps the root real where the quadratic in tanθ goes negative.
      const float H = std::sqrt(std::fabs(c1 * t2 + c2 * t1 + c3));
      const float eta = c5 * x + c4;
      float HG = 0.0f, HL = 0.0f;
      peaks::Split_Breadth_GL(H, eta, HG, HL);
      R.GGI(i, n) = HG * HG;
      R.CCI(i, n) = HL;
      break;
    }
    case 4:
    case 8: {
      if (e.Irf_Npoints < 1) return;
      const Lookup l = locate(e, x);
      const float G = value(e.Tab_HG, l);
      R.GGI(i, n) = G * G;
      R.CCI(i, n) = value(e.Tab_HL, l);
      if (model == 8) {
        R.SL_I(i, n) = value(e.Tab_SL, l);
        R.DL_I(i, n) = value(e.Tab_DL, l);
      }
      // Returning here skips the constant asymmetry below, which would overwrite the interpolated
      // SL_I and DL_I with the first table entry.
      return;
    }
    default:
      return;
  }
  if (e.Irf_Has_Asym) {
    R.SL_I(i, n) = e.Tab_SL[1];
    R.DL_I(i, n) = e.Tab_DL[1];
  }
}

void Interpolate_Refl_Profile_Params(int n, int i, float d) {
  const auto& e = tables::IRF_Tables(n);
  if (e.Irf_Npoints < 1) return;
  auto& R = dimensions::Refinement_Arrays;
  const Lookup l = locate(e, d);
  if (e.Irf_Has_SigGam) {
    // This list goes into GGI as it stands, whereas models 4 and 8 square the tabulated value
    // first.
    R.GGI(i, n) = value(e.Tab_HG, l);
    R.CCI(i, n) = value(e.Tab_HL, l);
  }
  if (e.Irf_Has_AlfBet) {
    R.ALFI(i, n) = value(e.Tab_Alpha, l);
    R.BETI(i, n) = value(e.Tab_Beta, l);
  }
  if (e.Irf_Has_Shift) R.SL_I(i, n) = value(e.Tab_Shift, l);
}

int Count_Separated_Words(std::string_view text, char separator) {
  std::size_t trimmed = text.size();
  while (trimmed > 0 && text[trimmed - 1] == ' ') --trimmed;
  // For "ab c" n is 3: the blank at p = 2 is followed by c, so the count is 2. A blank text gives
  // n = 0.
  const std::size_t n = std::min(trimmed, text.empty() ? 0 : text.size() - 1);
  if (n == 0) return 0;
  const std::size_t lead = std::min(text.find_first_not_of(' '), text.size());
  const std::string_view s = text.substr(lead);
  int count = 1;
  for (std::size_t p = 0; p < n; ++p) {
    const char a = p < s.size() ? s[p] : ' ';
    const char b = p + 1 < s.size() ? s[p + 1] : ' ';
    if (a == separator && b != separator) ++count;
  }
  return count;
}

}  // namespace qv::integrated_intensities
