// The point derivatives of one reflection drawn with the TCH pseudo-Voigt:
// its stored derivative vector times one factor per parameter class (the
// Gaussian and Lorentzian widths through the TCH combination, the strain and
// its Lorentzian share, the position, the special-reflection block, the
// axial and Berar-Baldinozzi asymmetry).
// Uses: the run tables and arrays, the TCH derivatives of this folder.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace qv::cycle {

// The TCH width of (HG, HL) and its derivatives, as Calc_TCH_Derivatives
// gives them. A pure function of the two widths: a caller that meets the
// same reflection at many points forms it once.
struct TCH_Derivative_Terms {
  float HG = 0, HL = 0;  // the widths they belong to
  float H = 0, dH_dHG = 0, dH_dHL = 0, deta_dHG = 0, deta_dHL = 0;
};
TCH_Derivative_Terms Make_TCH_Derivative_Terms(float HG, float HL);

// Adds to DERIV(1..NP) the derivatives of reflection k of pattern n at the
// point: `slot` its ring row, c the phase slot before its special-reflection
// block (Special_Block; 0 for an ordinary reflection), Y its point weight Yk, omega and A its profile value and
// asymmetry factor, Fa and Fb the asymmetry terms, `nosize` true when the
// phase has no size model (its size coefficients then keep the intensity
// factor). With asymmetry, `asym` is true; the shape state holds the
// derivatives of the last Calc_Profile_Value_Shift or Asym_PV_Peak call;
// aT and aH are d ln A/dT and d ln A/dH of the asymmetry factor at the point
// (T the peak position, H the TCH width). Ω A at or below 1.0e-6 adds
// nothing. `tch`, when given, holds Make_TCH_Derivative_Terms(HALFG(k, n),
// HALFL(k, n)); otherwise they are formed here.
void Calc_Point_Derivs(int n, int k, int slot, int c, float Y, float omega, float Fa, float Fb, float A,
                       bool nosize, bool asym = false, float aT = 0.0f, float aH = 0.0f,
                       const TCH_Derivative_Terms* tch = nullptr);

// Calc_Point_Derivs in two steps, for a caller that forms the factors of
// every reflection of a point before it adds any of them: the point weight
// times the factor of each parameter class, then their sum into DERIV.
// Calc_Point_Derivs(..., tch) is Add_Point_Derivs(n, slot, c, nosize,
// Calc_Point_Deriv_Factors(..., tch, items)) with the items the shape state
// holds.
namespace point_class {
// How a parameter enters the TCH profile.
enum : std::uint8_t { Def, WG, StrainC, XC, WL, Pos, XiC, SL, DL, AsyA, AsyB, N_Cls };
}  // namespace point_class
inline constexpr int Point_Deriv_Classes = point_class::N_Cls;
struct Point_Deriv_Factors {
  int p = 0;  // the reflection's phase; 0 when it adds nothing
  std::array<float, Point_Deriv_Classes> g{};
};
// The derivative items of the profile value at the point.
struct Profile_Derivative_Items {
  float D_Pos = 0, D_Fwhm = 0, D_Eta = 0, D_Asym_1 = 0, D_Asym_2 = 0;
};
Point_Deriv_Factors Calc_Point_Deriv_Factors(int n, int k, int slot, float Y, float omega, float Fa, float Fb,
                                             float A, bool asym, float aT, float aH,
                                             const TCH_Derivative_Terms* tch, const Profile_Derivative_Items& d);
void Add_Point_Derivs(int n, int slot, int c, bool nosize, const Point_Deriv_Factors& f);

// The class code of every refined parameter (NP + 1 entries, the first
// unused) for phase p in pattern n, as Add_Point_Derivs uses them.
const std::vector<std::uint8_t>& Point_Deriv_Codes(int n, int p, bool nosize);

// The factors of Calc_Point_Deriv_Factors from what it reads: phase p, HG =
// HALFG(k, n), the TCH terms, hss = HSS(slot), tn = TANN(slot), xi the
// phase's LorStr (the caller has checked NP > 0 and omega A > 1.0e-6).
inline Point_Deriv_Factors Point_Deriv_Factors_Of(int p, float HG, const TCH_Derivative_Terms& t, float hss, float tn,
                                                  float xi, float Y, float omega, float Fa, float Fb, float A,
                                                  bool asym, float aT, float aH, const Profile_Derivative_Items& d) {
  using namespace point_class;
  const float dHG = t.dH_dHG, dHL = t.dH_dHL, deG = t.deta_dHG, deL = t.deta_dHL;
  // Log derivatives of omega A: omega's own through its derivative items,
  // A's through aT and aH.
  const float Og = HG > 0.0f ? ((d.D_Eta * deG + d.D_Fwhm * dHG) / omega + aH * dHG) / HG : 0.0f;
  const float Ol = (d.D_Eta * deL + d.D_Fwhm * dHL) / omega + aH * dHL;
  const float Os = hss > 0.0f ? Ol / hss : 0.0f;
  std::array<float, N_Cls> f{};
  f[Def] = 1.0f;
  f[WG] = 0.5f * Og;
  f[StrainC] = xi * Os + Og * tn * (1.0f - xi) * (1.0f - xi);
  f[XC] = Ol * tn;
  f[WL] = Ol;
  f[Pos] = d.D_Pos / omega + aT;
  f[XiC] = (xi - 1.0f) * hss * Og * tn + Ol;
  f[SL] = asym ? d.D_Asym_1 / omega : 1.0f;
  f[DL] = asym ? d.D_Asym_2 / omega : 1.0f;
  f[AsyA] = asym ? Fa / A : 1.0f;
  f[AsyB] = asym ? Fb / A : 1.0f;
  Point_Deriv_Factors out;
  for (int j = 0; j < N_Cls; ++j) out.g[static_cast<std::size_t>(j)] = Y * f[static_cast<std::size_t>(j)];
  out.p = p;
  return out;
}

}  // namespace qv::cycle
