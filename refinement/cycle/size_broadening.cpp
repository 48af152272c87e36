/*
 * Turns the phase's size parameters into the size term of one reflection's width, together with
 * the derivatives for the least-squares step. The pattern's scale factor is fetched first and the
 * outputs are cleared, so a branch that finds no broadening can simply return. Str and the size
 * model then choose one branch: quadratic form, platelet or needle, reflection class, condition
 * row or harmonics, with the isotropic term as the fallback. In each branch the term is linear in
 * the parameters, so the derivatives do not depend on the parameter values.
 */
#include "refinement/cycle/size_broadening.h"

#include <algorithm>
#include <cmath>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::cycle {
namespace {

// Size parameter i sits in slot 51 + i - 1, so nine harmonic coefficients take slots 51 to 59.
constexpr int Size_First_Slot = 51;  // LorSiz
constexpr int Dtt1_Slot = 2;

using Hm = Harmonic;

struct Harmonic_List {
  int count = 0;
  std::array<Hm, 9> y{};
};

// The position in a list decides which parameter multiplies the harmonic: entry i goes with W(i +
// 1) and D[i]. Reordering a list would hand existing parameter values to other harmonics. No list
// may exceed the nine places of the array.
Harmonic_List size_harmonics(int code) {
  switch (code) {
    case 15: return {9, {Hm::Y00, Hm::Y20, Hm::Y22p, Hm::Y22m, Hm::Y40, Hm::Y42p, Hm::Y42m, Hm::Y44p, Hm::Y44m}};
    case 16: return {7, {Hm::Y00, Hm::Y20, Hm::Y40, Hm::Y43m, Hm::Y60, Hm::Y63m, Hm::Y66p}};
    case 17: return {5, {Hm::K00, Hm::K41, Hm::K61, Hm::K62, Hm::K81}};
    case 18: return {6, {Hm::Y00, Hm::Y20, Hm::Y22p, Hm::Y40, Hm::Y42p, Hm::Y44p}};
    case 19: return {6, {Hm::Y00, Hm::Y20, Hm::Y40, Hm::Y60, Hm::Y66p, Hm::Y66m}};
    case 20: return {5, {Hm::Y00, Hm::Y20, Hm::Y40, Hm::Y43p, Hm::Y43m}};
    case 21: return {8, {Hm::Y00, Hm::Y20, Hm::Y40, Hm::Y44p, Hm::Y44m, Hm::Y60, Hm::Y64p, Hm::Y64m}};
    case 22: return {6, {Hm::Y00, Hm::Y20, Hm::Y21p, Hm::Y21m, Hm::Y22p, Hm::Y22m}};
    default: return {};
  }
}

int sgn(int v) { return (v > 0) - (v < 0); }
// Compares with 0 and not with 1, because v % 2 is -1 for a negative odd index.
bool odd(int v) { return (v % 2) != 0; }

// Broadened by the class model `m` (1..14 and -14 without 1 and -1).
bool class_member(int m, int H, int K, int L, bool satellite) {
  // Only zero tests, parity and equality of the rounded indices count here. For -14 the indices
  // must be of mixed parity: 1 1 0 is broadened, while 1 1 1 and 2 0 0 are not.
  switch (m) {
    case 2: return H == 0 && K == 0 && L != 0;
    case 3: return H == 0 && K != 0 && L == 0;
    case 4: return H != 0 && K == 0 && L == 0;
    case 5: return H != 0 && K != 0 && L == 0;
    case 6: return H != 0 && K == 0 && L != 0;
    case 7: return H == 0 && K != 0 && L != 0;
    case 8: return satellite;
    case 9: return odd(H) && odd(K);
    case 10: return K == 0 && !odd(H + L);
    case 11: return H != K;
    case 12: return odd(H);
    case 13: return !odd(H) && odd(K);
    case 14: return (odd(H) || odd(K)) && odd(L);
    case -14: return !(odd(H) == odd(K) && odd(K) == odd(L));
    default: return false;
  }
}

}  // namespace

float Size_Kappa(int n, int lambda) {
  const auto& pat = tables::Pattern_Tables(n);
  // A lambda other than 2 selects the first wavelength. An unknown Uni gives 0, which removes the
  // size term and its derivatives altogether.
  switch (pat.Uni) {
    case 0: return 0.036475625f * (lambda == 2 ? pat.Lambda2 : pat.Lambda1);
    case 1: return 6.3661975e-4f * pat.Dtt1eff;
    case 2: return 6.3661975e-4f * tables::Global_Parameters.Value(Dtt1_Slot, n);
    default: return 0.0f;
  }
}

void Calc_Size_Broadening(int n, int reflection, int lambda, float h, float k, float l, int p, float& value,
                          float SQ, const Reciprocal_Form& metric, Microstructure_Derivatives* d) {
  const float ks = Size_Kappa(n, lambda);
  Microstructure_Derivatives scratch;
  // The branches write derivatives without testing d; when the caller passes none they go into the
  // local scratch.
  Microstructure_Derivatives& D = d ? *d : scratch;
  D.fill(0.0f);
  value = 0.0f;
  const int str = tables::Phase_Tables(p).Str;
  const auto& line = tables::Phase_Line_Tables(p);
  const int model = line.Size_Model;
  auto W = [&](int i) { return tables::Phase_Parameters.Value(p, Size_First_Slot + i - 1, n); };

  // Tested before the model branches, so with Str 2 or 3 the size model is not consulted.
  if (str == 2 || str == 3 || model == 30) {
    if (!(SQ > 0.0f)) return;
    const float f = ks / SQ;
    // The mixed products are doubled because each off-diagonal element of the symmetric form
    // occurs twice. Parameters 4, 5 and 6 belong to kl, hl and hk: for 1 1 0 the sum is W(1) +
    // W(2) + 2 W(6).
    const float M[6] = {h * h, k * k, l * l, 2.0f * k * l, 2.0f * h * l, 2.0f * h * k};
    for (int i = 0; i < 6; ++i) {
      value += W(i + 1) * M[i];
      D[static_cast<std::size_t>(i)] = f * M[i];
    }
    value *= f;
    return;
  }
  if (model == 0) return;
  const int H = Nint(h), K = Nint(k), L = Nint(l);
  // Shared ending of the one-parameter models: only W(1) acts, and a reflection that is not
  // broadened keeps the zeros set above.
  auto single = [&](bool broadened, float factor) {
    if (!broadened) return;
    value = ks * W(1) * factor;
    D[0] = ks * factor;
  };
  if (model == 1 || model == -1) {
    const float den = SQ * line.Platelet_Length2;
    const float B = reflections::Form_Product(metric, h, k, l, line.Platelet_Vector);
    // c is the cosine of the angle between the reflection and the platelet vector. Model 1 uses
    // its magnitude, model -1 the sine; fabs keeps the root real when rounding lifts c * c just
    // above 1. A zero length gives c = 0.
    const float c = den > 0.0f ? B / std::sqrt(den) : 0.0f;
    single(true, model == 1 ? std::fabs(c) : std::sqrt(std::fabs(1.0f - c * c)));
    return;
  }
  if ((model >= 2 && model <= 14) || model == -14) {
    bool satellite = false;
    const auto& R = dimensions::Refinement_Arrays;
    // The satellite flag is looked up only when the array exists and the number is in range;
    // otherwise the reflection counts as not satellite.
    if (model == 8 && R.IHKL.allocated() && reflection >= 1 && reflection <= R.IHKL.extent(1))
      satellite = R.IHKL(reflection, n) != 0;
    single(class_member(model, H, K, L, satellite), 1.0f);
    return;
  }
  if (model >= -9 && model <= -2) {
    // Model -4 with a zero count of 1 leaves 3 rows to test.
    const int N = -model - line.Size_Condition_Zero_Count;
    for (int i = 1; i <= std::min(N, tables::Max_Size_Conditions); ++i) {
      const auto& row = line.Size_Conditions[static_cast<std::size_t>(i)];
      if (row.n[0] != 0 || row.n[1] != 0 || row.n[2] != 0) {
        // A row with n = 0 0 0 takes any reflection. Otherwise n must equal the coded signs of the
        // indices: 2 0 -3 gives 1, 0, -3.
        if (row.n[0] != sgn(H) || row.n[1] != 2 * sgn(K) || row.n[2] != 3 * sgn(L)) continue;
      }
      const int s = Nint(row.r[0] * h + row.r[1] * k + row.r[2] * l);
      const int m4 = Nint(row.r[3]), m5 = Nint(row.r[4]);
      // With m4 = 3 and m5 = 1 the sums 4 and -2 both match, as the remainder is only tested for
      // zero. With m4 = 0 the sum must equal m5 exactly, which also avoids a division by zero.
      const bool match = m4 != 0 ? (s - m5) % m4 == 0 : s == m5;
      // The first matching row wins and sets the term alone, so the order of the rows matters.
      if (match) {
        value = ks * W(i);
        D[static_cast<std::size_t>(i - 1)] = ks;
        return;
      }
    }
    return;
  }
  if (model >= 15 && model <= 22) {
    const Harmonic_List list = size_harmonics(model);
    const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(p)];
    auto dir = Reflection_Direction(cell, h, k, l, SQ);
    float x = dir[0], y = dir[1], z = dir[2];
    // A cyclic exchange that makes the old y the polar axis z of the harmonics and keeps the frame
    // right-handed.
    if (model == 15) {
      const float t = x;
      x = z;
      z = y;
      y = t;
    }
    const int laue = tables::Phase_Symmetry_Tables(p).Laue_Class_Number;
    if (model == 16 && Trigonal_Mirror_Turn(cell, laue == 10)) Turn_90_About_Z(x, y);
    for (int i = 0; i < list.count; ++i) {
      const Hm y_i = list.y[static_cast<std::size_t>(i)];
      float Y = Harmonic_Value(y_i, x, y, z);
      // Zeroing Y removes the harmonic from the sum and gives its parameter a zero derivative in
      // these Laue classes.
      if ((y_i == Hm::K62 && (laue == 14 || laue == 16)) || (y_i == Hm::Y66m && laue == 12) ||
          ((y_i == Hm::Y44m || y_i == Hm::Y64m) && laue == 5))
        Y = 0.0f;
      value += W(i + 1) * Y;
      D[static_cast<std::size_t>(i)] = ks * Y;
    }
    value *= ks;
    return;
  }
  // -13 to -10, below -14 and above 22: isotropic.
  single(true, 1.0f);
}

}  // namespace qv::cycle
