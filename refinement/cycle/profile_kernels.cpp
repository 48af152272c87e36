/*
 * Supplies the steps that the point routines share: clearing the derivatives of a point, resolving
 * a reflection into phase, indices and metric, obtaining its structure factor, and spreading
 * chain-rule factors over the parameter slots. Begin_Point_Pass opens a point, and
 * Contributing_Phase then filters its reflections before the costlier steps. Derivatives gather in
 * the shared array DERIV, from which Store_Derivatives copies a finished row so that later points
 * can reuse it. That copy belongs to the calling thread, so a row has to be read on the thread
 * that stored it.
 */
#include "refinement/cycle/profile_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/cycle/pv_profile.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_state.h"

namespace qv::cycle {
namespace {

constexpr int Cell_A = 6, Shift1 = 38, Shift_Block = 64;

// The stored rows held contiguously, npar floats per row.
struct Stored_Rows {
  int npar = 0, rows = 0;
  std::vector<float> data;
  // A stamp of 0 means the row has not been stored since the buffer was last sized. The counter
  // runs on through a resize, so an old stamp never matches a newly stored row.
  std::vector<std::uint64_t> stamp;  // per row, from `stores`
  std::uint64_t stores = 0;
};
thread_local Stored_Rows stored;

// The offset of a phase's atoms in a list that runs through all phases: with Nat 4, 7 and 3, phase
// 3 starts after 11 atoms.
int atoms_before(int p) {
  int off = 0;
  for (int q = 1; q < p; ++q) off += tables::Phase_Tables(q).Nat;
  return off;
}

}  // namespace

// The integers stay in hi, while h receives the propagation vector: indices 1 1 0 with IHKL = -2
// and second vector (0.5, 0, 0) give 0.5 1 0. An IHKL of 0, or no such array, leaves the two equal
// and vector at its default.
Reflection_Indices Effective_Indices(int i, int n, int p, const reflections::Reflection_Code& rc) {
  auto& R = dimensions::Refinement_Arrays;
  Reflection_Indices ix;
  ix.hi[0] = rc.h;
  ix.hi[1] = rc.k;
  ix.hi[2] = rc.l;
  for (int j = 0; j < 3; ++j) ix.h[j] = static_cast<float>(ix.hi[j]);
  const int kv = R.IHKL.allocated() ? R.IHKL(i, n) : 0;
  if (kv != 0) {
    ix.vector = std::min(std::abs(kv), tables::Max_Vectors_Per_Phase);
    ix.vector_sign = kv < 0 ? -1.0f : 1.0f;
    const auto& vk = tables::Phase_Line_Tables(p).Vk[static_cast<std::size_t>(ix.vector)];
    for (int j = 0; j < 3; ++j) ix.h[j] += ix.vector_sign * vk[static_cast<std::size_t>(j)];
  }
  const Profile_Phase ph{p, n};
  ix.metric = reflections::Make_Reciprocal_Form(ph.v(Cell_A), ph.v(Cell_A + 1), ph.v(Cell_A + 2), ph.v(Cell_A + 3),
                                                ph.v(Cell_A + 4), ph.v(Cell_A + 5));
  return ix;
}

// The result is one less than the first parameter's number, so ICOD = 201 gives 200 and the
// parameters are 201 to 205. All five must fit between the phase's special base and the chiral
// fraction slot; otherwise 0 says there is no block.
int Special_Block(int i, int n, int p) {
  auto& R = dimensions::Refinement_Arrays;
  if (!R.SPEC_REF.allocated() || (R.SPEC_REF(i, n) & 1) == 0 || !R.ICOD.allocated() || R.ICOD(i, n) <= 0) return 0;
  // ICOD holds the number of the first of the five parameters.
  const int block = R.ICOD(i, n) - 1;
  return block >= tables::Phase_Tables(p).Special_Reflection_Base && block + 5 < tables::Chiral_Fraction_Slot ? block
                                                                                                             : 0;
}

int Special_Terms(int i, int n, int p, float terms[5]) {
  const int block = Special_Block(i, n, p);
  // Without a block all five terms are zeroed, so the caller can use them without a test.
  for (int k = 0; k < 5; ++k) terms[k] = block != 0 ? tables::Phase_Parameters.Value(p, block + 1 + k, n) : 0.0f;
  return block;
}

Point_Pass Begin_Point_Pass(int n, float x) {
  auto& R = dimensions::Refinement_Arrays;
  const auto& pat = tables::Pattern_Tables(n);
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  float* deriv = npar > 0 ? &R.DERIV(1) : nullptr;
  // Contributions are added to DERIV, so whatever the previous point left must go first. With no
  // refined parameters the pointer is null and the fill covers nothing.
  std::fill(deriv, deriv + std::max(npar, 0), 0.0f);
  tables::Profile_Shape_State.Shape_Point_Pos = x;
  const auto& GP = tables::Global_Parameters;
  constexpr int zero = 1, sycos = 2, sysin = 3;  // global slots
  return {deriv,
          npar,
          pat.Point_First_Refl,
          pat.Point_Last_Refl,
          tables::Run_Dimensions.MaxOVERL,
          GP.Value(zero, n),
          GP.Value(sycos, n),
          GP.Value(sysin, n),
          pat.Wdt * pat.Wdt};
}

// Fills rc even when it returns 0. The phase number is checked before it indexes a table, and 0
// tells the caller to pass over the reflection.
int Contributing_Phase(int k, int n, reflections::Reflection_Code& rc) {
  rc = reflections::Decode_Reflection_Code(dimensions::Refinement_Arrays.IREFS(k, n));
  const int p = rc.phase;
  if (p < 1 || p > tables::Max_Phases) return 0;
  if (tables::Phase_Pattern_Tables(p, n).Contribution == 0 || Reflection_Absent(k, n)) return 0;
  return p;
}

// Accepts the same Jbt values that Profile_Structure_Factor handles; a kind added to one has to be
// added to the other.
bool Profile_Kernel_Known(int jbt) {
  return jbt == 0 || std::abs(jbt) == 2 || std::abs(jbt) == 3 || Registered_Structure_Kernel(jbt) != nullptr;
}

void Stop_Reflection(std::string_view what, int p, int n, const float h[3]) {
  run_services::Stop_Warning_Box(
      runtime::Format_Text("(a,a,a,i3,a,i3,a,3f8.3)", {" => ", what, " for phase", p, " in pattern", n, " at hkl:",
                                                       h[0], h[1], h[2]}),
      1);
}

float Profile_Structure_Factor(int i, int n, int p, const Reflection_Indices& ix, float& magnetic) {
  const int jbt = tables::Phase_Tables(p).Jbt;
  float F2 = 0.0f;
  magnetic = 0.0f;
  // A registered kernel takes precedence over the built-in cases. The magnetic part stays 0 unless
  // such a kernel sets it, and kinds 2 and 3 of either sign take their value from FF instead of
  // calculating it.
  if (const Structure_Kernel k = Registered_Structure_Kernel(jbt)) {
    const float Q2 = reflections::Form_Value(ix.metric, ix.h[0], ix.h[1], ix.h[2]);
    k(n, i, p, ix.h, Q2 / 4.0f, F2, magnetic);
  } else if (jbt == 0) {
    const auto& sym = tables::Phase_Symmetry_Tables(p);
    const float Q2 = reflections::Form_Value(ix.metric, ix.h[0], ix.h[1], ix.h[2]);
    structure_factors::Calc_SF_Jbt0({n, i, p, sym.Nsym, tables::Phase_Tables(p).Nat, atoms_before(p), sym.Cen, ix.h,
                                     Q2 / 4.0f}, F2);
  } else if (std::abs(jbt) == 2 || std::abs(jbt) == 3) {
    F2 = dimensions::Refinement_Arrays.FF(i, n);
  } else {
    run_services::Stop_Warning_Box(
        runtime::Format_Text("(a,i3,a,i0,a)", {" => Phase", p, ": Jbt = ", jbt,
                                               " has no structure-factor kernel in this program"}),
        1);
  }
  return F2;
}

// M is the derivative with respect to the quadratic form A hh + B kk + C ll + D kl + E hl + F hk.
// The cross coefficients already hold their factor 2, so indices 1 2 3 add M times 1, 4, 9, 6, 3,
// 2.
void Add_Metric_Derivatives(const Profile_Phase& ph, const Reflection_Indices& ix, float M, bool cells) {
  const float h = ix.h[0], k = ix.h[1], l = ix.h[2];
  if (cells) {
    ph.add(Cell_A, M * h * h);
    ph.add(Cell_A + 1, M * k * k);
    ph.add(Cell_A + 2, M * l * l);
    ph.add(Cell_A + 3, M * k * l);
    ph.add(Cell_A + 4, M * h * l);
    ph.add(Cell_A + 5, M * h * k);
  }
  if (ix.vector == 0) return;
  const auto& G = ix.metric;
  const float A = G[0][0], B = G[1][1], C = G[2][2], D = G[1][2], E = G[0][2], F = G[0][1];
  // The slope of the form along each index. A vector component shifts its index by the sign of the
  // satellite, hence the factor vector_sign below.
  const float dq[3] = {2.0f * A * h + F * k + E * l, F * h + 2.0f * B * k + D * l, E * h + D * k + 2.0f * C * l};
  const auto& line = tables::Phase_Line_Tables(ph.p);
  const auto v = static_cast<std::size_t>(ix.vector);
  for (std::size_t j = 0; j < 3; ++j)
    dimensions::add_slot_derivative(line.Vk_Number[v][j], line.Vk_Code[v][j], M * ix.vector_sign * dq[j]);
}

void Add_Shift_Derivatives(const Profile_Phase& ph, float f, const Microstructure_Derivatives& d) {
  const int mods = tables::Phase_Line_Tables(ph.p).ModS;
  if (mods == 0) return;
  if (std::abs(mods) == 1 || mods == 2) {
    for (int j = 0; j < 3; ++j)
      if (d[static_cast<std::size_t>(j)] != 0.0f) ph.add(Shift1 + j, f * d[static_cast<std::size_t>(j)]);
    return;
  }
  for (int j = 0; j < 21; ++j) {
    if (d[static_cast<std::size_t>(j)] == 0.0f) continue;
    // The Laue forms pack their quadratic names, then the quartic ones; the
    // condition rows use the quadratic slots from the first one on.
    int slot = Shift_Block + j;
    // The quartic terms start at a fixed place, six slots after the block begins, however few
    // quadratic ones the form has. For 103, with three of them, terms 0 to 2 go to slots 64 to 66
    // and term 3 to slot 70.
    if (mods >= 101 && mods <= 114) {
      static constexpr int nq[] = {6, 4, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1};
      const int q = nq[mods - 101];
      slot = j < q ? Shift_Block + j : Shift_Block + 6 + (j - q);
    } else if (mods == -102) {
      slot = j < 4 ? Shift_Block + j : Shift_Block + 6 + (j - 4);
    }
    ph.add(slot, f * d[static_cast<std::size_t>(j)]);
  }
}

void Store_Derivatives(int r, int npar) {
  auto& R = dimensions::Refinement_Arrays;
  if (npar <= 0) return;
  float* dersto = &R.DERSTO(r, 1);
  const std::size_t ld = static_cast<std::size_t>(R.DERSTO.extent(1));
  const int rows = tables::Run_Dimensions.MaxOVERL;
  // A change in the number of parameters or rows moves every row, so the whole buffer and its
  // stamps start again from zero.
  if (stored.npar != npar || stored.rows != rows) {
    stored.npar = npar;
    stored.rows = rows;
    stored.data.assign(static_cast<std::size_t>(npar) * static_cast<std::size_t>(std::max(rows, 0)), 0.0f);
    stored.stamp.assign(static_cast<std::size_t>(std::max(rows, 0)) + 1, 0);
  }
  if (r >= 1 && static_cast<std::size_t>(r) < stored.stamp.size()) stored.stamp[static_cast<std::size_t>(r)] = ++stored.stores;
  // The row number must lie in 1 .. MaxOVERL, as it addresses the buffer directly. DERSTO keeps a
  // row's values ld elements apart, whereas this copy keeps them side by side.
  float* own = stored.data.data() + static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(npar);
  for (int q = 1; q <= npar; ++q) {
    dersto[static_cast<std::size_t>(q - 1) * ld] = R.DERIV(q);
    own[q - 1] = R.DERIV(q);
  }
}

// A caller can keep the stamp and compare it later to learn whether the row has been rewritten; a
// row outside the buffer gives 0.
std::uint64_t Stored_Row_Stamp(int r) {
  return r >= 1 && static_cast<std::size_t>(r) < stored.stamp.size() ? stored.stamp[static_cast<std::size_t>(r)] : 0;
}

// Parameter q is at [q - 1]. The pointer holds only until Store_Derivatives next resizes the
// buffer.
const float* Stored_Derivatives(int r) {
  return stored.data.data() + static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(stored.npar);
}

}  // namespace qv::cycle
