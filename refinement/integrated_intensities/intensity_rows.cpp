/*
 * Maps phases to their rows in the shared reflection arrays and reads from the run tables what a
 * row needs: indices, scale, domain fractions and variance. Nothing is cached, so the results
 * follow the current counts, switches and parameter values at each call. Rows_Of_Phase carries the
 * row layout, and the companion counts are built on it.
 */
#include "refinement/integrated_intensities/intensity_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::integrated_intensities {

namespace {
int phases() { return std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); }
}  // namespace

// With MaxREFLX = 1000 and phases of 300 and 200 reflections, phase 1 has rows 1000 down to 701
// and phase 2 rows 700 down to 501. A phase without reflections gets last = first + 1, so loops
// over its rows do nothing.
Phase_Rows Rows_Of_Phase(int p, int n) {
  const int maxr = tables::Run_Dimensions.MaxREFLX;
  Phase_Rows r;
  int before = 0, through = 0, total = 0;
  for (int q = 1; q <= phases(); ++q) {
    const int c = std::max(0, tables::Integrated_Intensity_Tables(q, n).Int_Refl_Count);
    if (q < p) before += c;
    if (q <= p) through += c;
    total += c;
  }
  for (int q = 1; q < p; ++q) r.atom_offset += tables::Phase_Tables(q).Nat;
  r.first = maxr - before;
  r.last = std::max(maxr - through, 0) + 1;
  r.total = total;
  return r;
}

bool Takes_Part(int p, int n) {
  return std::abs(tables::Phase_Pattern_Tables(p, n).Irf) == 4 || tables::Job_Controls.Cry == 4;
}

bool Half_Lambda_On(int p, int n) {
  auto& P = tables::Phase_Parameters;
  // A refined factor counts as on even at value 0, since its derivative needs the F² of the
  // companions.
  return P.Number(p, Half_Lambda_Slot, n) != 0 || P.Value(p, Half_Lambda_Slot, n) > 1.0e-4f;
}

// The cross terms carry no factor 2, so the coefficients must already include it. The sum is 1/d²,
// and a quarter of it is (sin θ/λ)²: c[0] = 0.04 and h = (2,0,0) give 0.16 / 4 = 0.04.
float Metric_S2(int p, int n, const float h[3]) {
  auto& P = tables::Phase_Parameters;
  float c[6];
  for (int i = 0; i < 6; ++i) c[i] = P.Value(p, Metric_Slot + i, n);
  return (c[0] * h[0] * h[0] + c[1] * h[1] * h[1] + c[2] * h[2] * h[2] + c[3] * h[1] * h[2] + c[4] * h[0] * h[2] +
          c[5] * h[0] * h[1]) /
         4.0f;
}

Row_Indices Indices_Of_Row(int r, int n, int p, bool with_vector) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto code = reflections::Decode_Reflection_Code(R.IREFS(r, n));
  Row_Indices x;
  x.hi[0] = code.h, x.hi[1] = code.k, x.hi[2] = code.l;
  for (int i = 0; i < 3; ++i) x.h[i] = static_cast<float>(x.hi[i]);
  const int v = R.IHKL(r, n);
  // A vector number outside the table leaves h at the integer indices; `hi` never includes the
  // vector.
  if (with_vector && tables::Phase_Tables(p).Nvk != 0 && v >= 1 && v <= tables::Max_Vectors_Per_Phase) {
    const auto& k = tables::Phase_Line_Tables(p).Vk[static_cast<std::size_t>(v)];
    for (int i = 0; i < 3; ++i) x.h[i] += k[static_cast<std::size_t>(i)];
  }
  x.s2 = Metric_S2(p, n, x.h);
  return x;
}

int Companion_Count(int p, int n) {
  if (!Takes_Part(p, n) || !Half_Lambda_On(p, n)) return 0;
  const auto rows = Rows_Of_Phase(p, n);
  const auto& R = dimensions::Refinement_Arrays;
  int c = 0;
  for (int r = rows.first; r >= rows.last; --r) c += R.IWW(r, n) != 0 ? 1 : 0;
  return c;
}

int Companion_Base(int p, int n) {
  int c = 0;
  for (int q = 1; q < p; ++q) c += Companion_Count(q, n);
  return c;
}

Scale_Ref Scale_Factor(int p, int n, int s) {
  // The empty result has value 0 and number 0, so such a row is scaled to nothing and no
  // derivative is stored.
  if (s < 1 || s > 24) return {};
  auto& P = tables::Phase_Parameters;
  const int slot = Scale_Slots[static_cast<std::size_t>(s - 1)];
  return {P.Value(p, slot, n), P.Code(p, slot, n), P.Number(p, slot, n)};
}

std::array<Scale_Ref, 25> Domain_Fractions(int p, int n) {
  std::array<Scale_Ref, 25> f{};
  for (int d = 1; d <= 23; ++d) f[static_cast<std::size_t>(d)] = Scale_Factor(p, n, d + 1);
  const int N = std::clamp(tables::Phase_Tables(p).N_Domains, 0, 24);
  if (N >= 1) {
    float sum = 0.0f;
    for (int d = 1; d < N; ++d) sum += f[static_cast<std::size_t>(d)].value;
    // This replaces whatever was stored for domain N. With N = 3 and fractions 0.5 and 0.3 the
    // last is 0.2; with N = 1 it is 1.
    f[static_cast<std::size_t>(N)] = {1.0f - sum, 0.0f, 0};
  }
  return f;
}

float Observation_Variance(int n, int p, float Fo, float T, float sigma, float q, float two_factor, float& G) {
  G = 1.0f;
  const int iwg = tables::Pattern_Tables(n).Iwg;
  if (iwg == 1) return tables::Integrated_Intensity_Tables(p, n).Mean_Variance;
  if (iwg == 2) {
    // The calculated value counts twice in the mean. Fo = 90 and T = 105 give u = 100, and with σ
    // = 5 and a factor of 0.01 the variance is 25 + 100 = 125.
    const float u = (2.0f * T + Fo) / 3.0f;
    return sigma * sigma + two_factor * u * u;
  }
  if (iwg == 3) {
    const auto& R = dimensions::Refinement_Arrays;
    const auto& c = R.WGHT(n).field;
    if (c[3] < -1.0e-4f)
      G = 1.0f - std::exp(c[3] * q * q);
    else if (c[3] > 1.0e-4f)
      G = std::exp(c[3] * q * q);
    // c[6] mixes observed and calculated: 1 takes Fo alone, 0 takes T alone.
    const float I = c[6] * Fo + (1.0f - c[6]) * T;
    return sigma * sigma + c[4] + c[5] * q + (c[1] * I) * (c[1] * I) + c[2] * I;
  }
  return sigma * sigma;
}

int Phase_Refined_Count(int p) {
  // A set counts a number shared by several atoms, slots or patterns once.
  std::set<int> numbers;
  const int top = tables::Job_Controls.Number_Of_Refined_Parameters;
  auto take = [&](int k) {
    if (k >= 1 && k <= top) numbers.insert(k);
  };
  int off = 0;
  for (int q = 1; q < p; ++q) off += tables::Phase_Tables(q).Nat;
  const auto& ph = tables::Phase_Tables(p);
  for (int a = off + 1; a <= std::min(off + ph.Nat, tables::Max_Atoms); ++a)
    for (int s = 1; s <= tables::N_Atom_Slots; ++s) take(tables::Atom_Tables(a).Number[static_cast<std::size_t>(s)]);
  auto& P = tables::Phase_Parameters;
  const int npatt = std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns);
  for (int n = 1; n <= npatt; ++n)
    for (int s = 1; s <= tables::N_Phase_Slots; ++s) take(P.Number(p, s, n));
  if (ph.Domain_Set_Index >= 1 && ph.Domain_Set_Index <= tables::N_Domain_Sets) {
    const auto& set = tables::Magnetic_Domain_Sets[static_cast<std::size_t>(ph.Domain_Set_Index)];
    for (const auto& d : set.Population_Number) take(d[0]), take(d[1]);
  }
  return static_cast<int>(numbers.size());
}

}  // namespace qv::integrated_intensities
