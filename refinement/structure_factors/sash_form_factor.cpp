// The form factor of a SASH atom: its scattering factor times a short
// expansion in real or cubic harmonics with spherical Bessel radial terms.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "library/harmonics/cubic_harmonics.h"
#include "library/harmonics/spherical_bessel.h"
#include "library/harmonics/spherical_harmonics.h"
#include "library/structure/reflections.h"
#include "refinement/structure_factors/object_form_factor.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_factors {
namespace {

// Computes the complex form factor of a SASH atom and, on request, its derivatives by the atom's
// own parameters. The species factor is scaled by P20 and multiplied by a sum over the model's
// entries, each a coefficient times i^l, a harmonic of the reflection's direction and a Bessel
// function of x = x0 * P19. Harmonics and Bessel values are worked out once, then shared by the
// sum and the derivatives.
constexpr double Four_Pi = 12.566370614359172;
constexpr double Two_Sqrt_Pi = 3.544907701811032;
using Complex = std::complex<double>;

// i^l.
Complex i_power(int l) {
  // The double remainder brings negative l into 0..3 as well: l = -1 gives 3, that is -i.
  switch (((l % 4) + 4) % 4) {
    case 0: return {1.0, 0.0};
    case 1: return {0.0, 1.0};
    case 2: return {-1.0, 0.0};
    default: return {0.0, -1.0};
  }
}

}  // namespace

void Calc_SASH_Form_Factor(int n, int ph, int j, int k, float s2, const float hp[3], float& fr, float& fi,
                           float* dfr, float* dfi) {
  // An atom without a valid model returns with this neutral factor of 1 and zero derivatives. Both
  // derivative arrays, when given, must hold N_Atom_Slots + 1 values, as slots count from 1.
  fr = 1.0f;
  fi = 0.0f;
  if (dfr != nullptr) std::fill(dfr, dfr + tables::N_Atom_Slots + 1, 0.0f);
  if (dfi != nullptr) std::fill(dfi, dfi + tables::N_Atom_Slots + 1, 0.0f);
  const auto& a = tables::Atom_Tables(k);
  const int model = a.Spc;
  if (model < 1 || model > tables::Max_SASH_Records) return;
  const auto& rec = tables::SASH_Records[static_cast<std::size_t>(model)];
  const int nt = std::clamp(rec.N, 0, tables::Max_SASH_Entries);
  // With s2 = (sin theta / lambda)^2 this is the length of the scattering vector: s2 = 0.25 gives
  // 4 pi * 0.5 = 6.283.
  const double x0 = static_cast<float>(Four_Pi * std::sqrt(double(std::max(s2, 0.0f))));
  // The species' factor with f', in electrons when the phase's Jtyp is 4.
  double fx = 0.0, g = 0.0;
  // The sign of j plays no part here; an index out of range leaves the species factor, and so the
  // result, at zero.
  const int s = std::abs(j);
  if (s >= 1 && s <= tables::Max_Scattering_Entries) {
    const auto& e = tables::Scattering_Tables(s, n);
    const auto& c = e.Coeff;
    fx = c[1] * std::exp(-double(c[2]) * s2) + c[3] * std::exp(-double(c[4]) * s2) +
         c[5] * std::exp(-double(c[6]) * s2) + c[7] * std::exp(-double(c[8]) * s2) + c[9] + e.Real1;
    // The Mott-Bethe form divides by s2, so at s2 = 0 fx keeps its unconverted value.
    if (std::abs(tables::Phase_Pattern_Tables(ph, n).Jtyp) == 4 && s2 > 0.0f)
      fx = 0.023934 * (double(c[11]) - fx) / double(s2);
    g = e.Real2;
  }
  const Complex species(fx, g);
  const double P19 = a.Value[19], P20 = a.Value[20];
  const Complex U = Two_Sqrt_Pi * P20 * species;
  // The direction in the model's frame (read column by column; all zero
  // stands for the identity).
  const reflections::Hkl_R h{hp[0], hp[1], hp[2]};
  const auto u = reflections::Make_Hkl_Unit_Vector(h, tables::Phase_Cell[static_cast<std::size_t>(ph)]);
  bool zero = true;
  for (float v : rec.Matrix) zero = zero && v == 0.0f;
  harmonics::Vector3 up{};
  for (int i = 0; i < 3; ++i) {
    double v = 0.0;
    for (int m = 0; m < 3; ++m) {
      // Column by column means that element (i, m) sits at m * 3 + i: the second column of the
      // first row is entry 3.
      const double f = zero ? (i == m ? 1.0 : 0.0) : double(rec.Matrix[static_cast<std::size_t>(m * 3 + i)]);
      v += f * u[static_cast<std::size_t>(m)];
    }
    up[static_cast<std::size_t>(i)] = static_cast<float>(v);
  }
  const bool real_type = rec.Type.view().substr(0, 4) == "ylmp";
  std::array<double, tables::Max_SASH_Entries + 1> Y{};
  int lmax = 0;
  for (int t = 1; t <= nt; ++t) {
    const auto& e = rec.Entries[static_cast<std::size_t>(t)];
    Y[static_cast<std::size_t>(t)] = real_type ? harmonics::Calc_Real_Harmonic(e[0], e[1], e[2], up)
                                               : harmonics::Calc_Cubic_Harmonic(e[0], e[1], up);
    lmax = std::max(lmax, e[0]);
  }
  // Keeps the order within the 41 places of jl and jlp; the loops below clamp l the same way, so l
  // never exceeds lmax.
  lmax = std::clamp(lmax, 0, 40);
  std::array<double, 41> jl{}, jlp{};
  int nm = 0;
  const double x = x0 * P19;
  harmonics::Calc_Spherical_Bessel(lmax, x, nm, std::span<double>(jl.data(), static_cast<std::size_t>(lmax + 1)),
                                   std::span<double>(jlp.data(), static_cast<std::size_t>(lmax + 1)));
  Complex S(0.0, 0.0), dS(0.0, 0.0);
  for (int t = 1; t <= nt; ++t) {
    const int l = std::clamp(rec.Entries[static_cast<std::size_t>(t)][0], 0, 40);
    const Complex il = i_power(l);
    const double c = a.Value[static_cast<std::size_t>(20 + t)];
    S += il * c * Y[static_cast<std::size_t>(t)] * jl[static_cast<std::size_t>(l)];
    dS += il * c * Y[static_cast<std::size_t>(t)] * jlp[static_cast<std::size_t>(l)];
  }
  // Rounded to single precision once, so that the factor and its P20 derivative use the same sum.
  const Complex Ss(static_cast<float>(S.real()), static_cast<float>(S.imag()));
  const Complex fo = U * Ss;
  fr = static_cast<float>(fo.real());
  fi = static_cast<float>(fo.imag());
  const auto& J = tables::Job_Controls;
  if (dfr == nullptr || dfi == nullptr || J.Number_Of_Refined_Parameters == 0 || std::abs(J.Cry) >= 2 ||
      tables::Phase_Tables(ph).Fixed_Structure)
    return;
  // Slots that are not refined keep the zero set at the start.
  auto put = [&](int slot, Complex d) {
    if (a.Number[static_cast<std::size_t>(slot)] == 0) return;
    dfr[slot] = static_cast<float>(d.real());
    dfi[slot] = static_cast<float>(d.imag());
  };
  // Chain rule: x = x0 * P19, so the slope in x gains a factor x0.
  put(19, U * x0 * dS);
  // The factor is linear in P20, so this is fo without P20; built this way it also holds when P20
  // is 0.
  put(20, Two_Sqrt_Pi * species * Ss);
  for (int t = 1; t <= nt && 20 + t <= tables::N_Atom_Slots; ++t) {
    const int l = std::clamp(rec.Entries[static_cast<std::size_t>(t)][0], 0, 40);
    // Linear in the coefficient too, so the derivative is its term of the sum with the coefficient
    // left out.
    put(20 + t, U * i_power(l) * Y[static_cast<std::size_t>(t)] * jl[static_cast<std::size_t>(l)]);
  }
}

}  // namespace qv::structure_factors
