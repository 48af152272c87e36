/*
 * Turns the stored derivative vector of a reflection into its contribution to the point's DERIV
 * vector. Each refined parameter carries a class code, and each class has one factor at a point,
 * so the work splits into forming a short factor table and adding stored derivative times factor
 * over runs of equal codes. Codes and runs are kept per pattern and phase between calls and are
 * filled together by one builder. A special-reflection block is corrected afterwards, on top of
 * the ordinary sum.
 */
#include "refinement/cycle/point_derivs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "refinement/cycle/class_tables.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/profile_kernels.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_state.h"
#include "library/peaks/tch_widths.h"

namespace qv::cycle {
namespace {

enum Slot : int {
  U = 3, V = 4, W = 5, Cell_A = 6, Asy1 = 14, X_tan = 15, Y_cos = 16, Strain1 = 18, LorStr = 33, GauSiz = 34,
  Asy2 = 35, Asy3 = 36, Asy4 = 37, Shift1 = 38, S_L = 41, D_L = 42, U_Lam2 = 43, Size1 = 51, Shift_Block = 64,
  Zero_ph = 95
};
constexpr int G_Zero = 1, G_SyCos = 2, G_SySin = 3, G_Lambda = 9;

using namespace point_class;
using Cls = std::uint8_t;

// Patterns and phases count from 1, hence the extra element in these tables.
std::array<Class_Tables, tables::Max_Patterns + 1> class_tables;
// The runs of each phase's codes, made with them.
std::array<std::array<Class_Runs, tables::Max_Phases + 1>, tables::Max_Patterns + 1> class_runs;

// Every number starts as Def and later calls overwrite earlier ones, so the order of the lines
// decides shared numbers: one used by both U and Y_cos ends as WL. Numbers outside 1..npar, such
// as 0, are ignored.
void build(int p, int n, std::vector<std::uint8_t>& c, int npar, bool nosize) {
  c.assign(static_cast<std::size_t>(npar) + 1, Def);
  auto set = [&](int number, Cls k) {
    if (number >= 1 && number <= npar) c[static_cast<std::size_t>(number)] = k;
  };
  auto ph = [&](int slot, Cls k) { set(tables::Phase_Parameters.Number(p, slot, n), k); };
  auto gl = [&](int slot, Cls k) { set(tables::Global_Parameters.Number(slot, n), k); };
  for (int s : {int(U), int(V), int(W), int(U_Lam2), U_Lam2 + 1, U_Lam2 + 2, int(GauSiz)}) ph(s, WG);
  for (int s = Strain1; s < Strain1 + 15; ++s) ph(s, StrainC);
  ph(X_tan, XC);
  ph(Y_cos, WL);
  // Without a size model these slots are not classed here, so their numbers keep Def or whatever
  // another line gives them.
  if (!nosize)
    for (int s = Size1; s < Size1 + 9; ++s) ph(s, WL);
  for (int s = Cell_A; s < Cell_A + 6; ++s) ph(s, Pos);
  const auto& line = tables::Phase_Line_Tables(p);
  // Nvk can be negative; its magnitude counts the vectors, capped at the table size.
  const int nvk = std::min(std::abs(tables::Phase_Tables(p).Nvk), tables::Max_Vectors_Per_Phase);
  for (int v = 1; v <= nvk; ++v)
    for (int j = 0; j < 3; ++j) set(line.Vk_Number[static_cast<std::size_t>(v)][static_cast<std::size_t>(j)], Pos);
  for (int s = Shift1; s < Shift1 + 3; ++s) ph(s, Pos);
  if (line.ModS != 0)
    for (int s = Shift_Block; s < Shift_Block + 21; ++s) ph(s, Pos);
  for (int s = Zero_ph; s < Zero_ph + 3; ++s) ph(s, Pos);
  for (int s : {G_Zero, G_SyCos, G_SySin, G_Lambda}) gl(s, Pos);
  ph(LorStr, XiC);
  ph(S_L, SL);
  ph(D_L, DL);
  // Slots 14 and 36 multiply Fa in the asymmetry factor and 35 and 37 multiply Fb, which is why
  // they pair up as AsyA and AsyB.
  ph(Asy1, AsyA);
  ph(Asy3, AsyA);
  ph(Asy2, AsyB);
  ph(Asy4, AsyB);
}

}  // namespace

TCH_Derivative_Terms Make_TCH_Derivative_Terms(float HG, float HL) {
  TCH_Derivative_Terms t;
  t.HG = HG;
  t.HL = HL;
  peaks::Calc_TCH_Derivatives(HG, HL, t.H, t.dH_dHG, t.dH_dHL, t.deta_dHG, t.deta_dHL);
  return t;
}

Point_Deriv_Factors Calc_Point_Deriv_Factors(int n, int k, int slot, float Y, float omega, float Fa, float Fb,
                                             float A, bool asym, float aT, float aH,
                                             const TCH_Derivative_Terms* tch, const Profile_Derivative_Items& d) {
  auto& R = dimensions::Refinement_Arrays;
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  if (npar <= 0) return {};
  const float P = omega * A;
  // Besides skipping negligible peaks, this guarantees that omega and A are nonzero before the
  // factors divide by them.
  if (P <= 1.0e-6f) return {};
  const int p = reflections::Decode_Reflection_Code(R.IREFS(k, n)).phase;
  if (p < 1 || p > tables::Max_Phases) return {};

  const float HG = R.HALFG(k, n), HL = R.HALFL(k, n);
  // A supplied tch is used without comparing its widths, so the caller must have formed it from
  // this reflection's HG and HL.
  const TCH_Derivative_Terms t = tch != nullptr ? *tch : Make_TCH_Derivative_Terms(HG, HL);
  return Point_Deriv_Factors_Of(p, HG, t, R.HSS(slot), R.TANN(slot), tables::Phase_Parameters.Value(p, LorStr, n), Y,
                                omega, Fa, Fb, A, asym, aT, aH, d);
}

// n and p index the tables unchecked and must be in range. nosize is read only when the builder
// runs.
const std::vector<std::uint8_t>& Point_Deriv_Codes(int n, int p, bool nosize) {
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  Class_Runs& runs = class_runs[static_cast<std::size_t>(n)][static_cast<std::size_t>(p)];
  // Making the runs inside the builder keeps them in step with the codes; changing one without the
  // other would give parameters the wrong factors.
  return Phase_Classes(class_tables[static_cast<std::size_t>(n)], p, npar, [&](std::vector<std::uint8_t>& c) {
    build(p, n, c, npar, nosize);
    Make_Class_Runs(c, runs);
  });
}

void Add_Point_Derivs(int n, int slot, int c, bool nosize, const Point_Deriv_Factors& f) {
  const int p = f.p;
  if (p < 1 || p > tables::Max_Phases) return;
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  if (npar <= 0) return;
  Class_Runs& runs = class_runs[static_cast<std::size_t>(n)][static_cast<std::size_t>(p)];
  const auto& cls = Phase_Classes(class_tables[static_cast<std::size_t>(n)], p, npar,
                                  [&](std::vector<std::uint8_t>& c) {
                                    build(p, n, c, npar, nosize);
                                    Make_Class_Runs(c, runs);
                                  });
  const auto& g = f.g;
  // Both pointers are zero-based while codes are indexed by parameter number: parameter L is
  // deriv[L - 1] and cls[L].
  float* deriv = &dimensions::Refinement_Arrays.DERIV(1);
  const float* ds = Stored_Derivatives(slot);
  Add_Class_Runs(deriv, ds, runs, g);
  if (c != 0) {
    // The block's own factors replace what the class table gave (later rows win).
    static constexpr Cls own[5] = {WG, WL, Pos, WG, WL};
    for (int j = 0; j < 5; ++j) {
      const int L = tables::Phase_Parameters.Number(p, c + 1 + j, n);
      if (L < 1 || L > npar) continue;
      const auto k0 = cls[static_cast<std::size_t>(L)];
      // Parameters shared with an axial or asymmetry coefficient keep the factor of that class.
      if (k0 == SL || k0 == DL || k0 == AsyA || k0 == AsyB) continue;
      // Adds the difference because the run sum already holds ds times g[k0]: with ds = 3, g[k0] =
      // 1 and an own factor of 2, the earlier 3 grows by 3 to 6.
      deriv[L - 1] += ds[L - 1] * (g[own[j]] - g[k0]);
    }
  }
}

// Reads the shape derivatives from global state, so it must run before another reflection's
// profile is evaluated; the two-step form takes them as an argument instead.
void Calc_Point_Derivs(int n, int k, int slot, int c, float Y, float omega, float Fa, float Fb, float A,
                       bool nosize, bool asym, float aT, float aH, const TCH_Derivative_Terms* tch) {
  const auto& S = tables::Profile_Shape_State;
  const Point_Deriv_Factors f =
      Calc_Point_Deriv_Factors(n, k, slot, Y, omega, Fa, Fb, A, asym, aT, aH, tch,
                               {S.Shape_D_Pos, S.Shape_D_Fwhm, S.Shape_D_Eta, S.Shape_D_Asym_1, S.Shape_D_Asym_2});
  if (f.p != 0) Add_Point_Derivs(n, slot, c, nosize, f);
}

}  // namespace qv::cycle
