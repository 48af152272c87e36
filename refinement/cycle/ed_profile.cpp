/*
 * Builds an energy-dispersive pattern in two stages. Calc_Reflections_ED turns one reflection into
 * a position, widths, an intensity and a row of derivatives; Calc_Profile_Sum_ED then sums the
 * profiles that reach a point and multiplies the stored rows by factors of that point.
 * Calc_Pattern_ED hands both to the shared point loop. They meet in the run arrays and in ring
 * rows reused every MaxOVERL reflections, so a reflection must be prepared before a point sums it
 * and its row must survive until the last such point. Thread-local caches of derived terms are
 * checked by value bits, stamps or ids before reuse.
 */
#include "refinement/cycle/ed_profile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "library/peaks/cw_peak_shapes.h"
#include "platform/runtime/edit_format.h"
#include "refinement/cycle/class_tables.h"
#include "refinement/cycle/cycle_driver.h"
#include "refinement/cycle/hkl_shift.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/point_derivs.h"
#include "refinement/cycle/point_end.h"
#include "refinement/cycle/profile_kernels.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/cycle/size_broadening.h"
#include "refinement/cycle/strain.h"
#include "refinement/reflections/preferred_orientation.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_state.h"
#include "library/peaks/tch_widths.h"

namespace qv::cycle {
namespace {

constexpr int Listing = 7;

// Several entries name just the first slot of a run: Cell_A has 6, Strain1 15, Size1 9,
// Shift_Block 21, and Shift1, U_Lam2 and Zero_ph 3 each.
enum Slot : int {
  Scale = 1, Sig2 = 3, Sig1 = 4, Sig0 = 5, Cell_A = 6, X_ed = 15, Y_ed = 16, EtaPV = 17, Strain1 = 18,
  LorStr = 33, Z1 = 34, Shift1 = 38, U_Lam2 = 43, Size1 = 51, Shift_Block = 64, Zero_ph = 95
};
// These count in Global_Parameters, a numbering separate from the phase slots above, so the two
// sets must not be mixed.
constexpr int G_Zero = 1, G_Dtt1 = 2, G_Dtt2 = 3;

// Point factor classes of the profiles other than 7, later match wins.
enum Cls : std::uint8_t { Def, Wid, Pos, Eta, N_Cls };

std::array<Class_Tables, tables::Max_Patterns + 1> class_tables;
std::array<std::array<Class_Runs, tables::Max_Phases + 1>, tables::Max_Patterns + 1> class_runs;

// Gives each refined parameter the class whose point factor multiplies its stored derivative.
// Later calls overwrite earlier ones, so the order matters: a number shared by a width slot and a
// cell slot ends as Pos. What no call names stays Def, such as the scale.
void build(int p, int n, std::vector<std::uint8_t>& c, int npar) {
  c.assign(static_cast<std::size_t>(npar) + 1, Def);
  // A number outside 1..npar is passed over, so a slot that is not refined changes nothing.
  // Element 0 of c is a filler that keeps the codes one-based.
  auto set = [&](int number, Cls k) {
    if (number >= 1 && number <= npar) c[static_cast<std::size_t>(number)] = k;
  };
  auto ph = [&](int slot, Cls k) { set(tables::Phase_Parameters.Number(p, slot, n), k); };
  auto gl = [&](int slot, Cls k) { set(tables::Global_Parameters.Number(slot, n), k); };
  for (int s : {int(Sig2), int(Sig1), int(Sig0)}) ph(s, Wid);
  for (int s = Strain1; s < Strain1 + 15; ++s) ph(s, Wid);
  for (int s : {int(Z1), int(U_Lam2), U_Lam2 + 1, U_Lam2 + 2}) ph(s, Wid);
  for (int s : {G_Zero, G_Dtt1, G_Dtt2}) gl(s, Pos);
  for (int s = Shift1; s < Shift1 + 3; ++s) ph(s, Pos);
  for (int s = Zero_ph; s < Zero_ph + 3; ++s) ph(s, Pos);
  for (int s = Cell_A; s < Cell_A + 6; ++s) ph(s, Pos);
  // Nvk may be negative, so its size counts, capped at the number of vectors that the table can
  // hold.
  const auto& line = tables::Phase_Line_Tables(p);
  const int nvk = std::min(std::abs(tables::Phase_Tables(p).Nvk), tables::Max_Vectors_Per_Phase);
  for (int v = 1; v <= nvk; ++v)
    for (int j = 0; j < 3; ++j) set(line.Vk_Number[static_cast<std::size_t>(v)][static_cast<std::size_t>(j)], Pos);
  // The shift-model coefficients move the position like Shift1..3.
  if (line.ModS != 0)
    for (int s = Shift_Block; s < Shift_Block + 21; ++s) ph(s, Pos);
  // In profile 5 the mixing is X_ed * Er + EtaPV, so these two act through the mixing alone. In
  // other profiles they keep the class Def.
  if (tables::Phase_Pattern_Tables(p, n).Npr == 5) {
    ph(EtaPV, Eta);
    ph(X_ed, Eta);
  }
}

// Phase p's codes in pattern n (and their runs).
const std::vector<std::uint8_t>& class_codes_of(int p, int n, int npar) {
  // Codes and runs are made in the same callback, so a rebuild of one cannot leave the other
  // behind.
  Class_Runs& runs = class_runs[static_cast<std::size_t>(n)][static_cast<std::size_t>(p)];
  return Phase_Classes(class_tables[static_cast<std::size_t>(n)], p, npar, [&](std::vector<std::uint8_t>& c) {
    build(p, n, c, npar);
    Make_Class_Runs(c, runs);
  });
}

// The runs of phase p's codes in pattern n.
const Class_Runs& class_runs_of(int p, int n, int npar) {
  // The codes returned by Phase_Classes are dropped here; the call is needed so that the runs are
  // up to date before the reference goes out.
  Class_Runs& runs = class_runs[static_cast<std::size_t>(n)][static_cast<std::size_t>(p)];
  Phase_Classes(class_tables[static_cast<std::size_t>(n)], p, npar, [&](std::vector<std::uint8_t>& c) {
    build(p, n, c, npar);
    Make_Class_Runs(c, runs);
  });
  return runs;
}

// What the point sum forms from a reflection's stored values, kept per
// ring row and formed again whenever a value it was made from differs in
// any bit: the peak position and squared width, the constants of the
// profile-7 pseudo-Voigt, and the TCH derivative terms.
struct Row_Terms {
  std::array<std::uint32_t, 6> key{};  // H, Er, d, eta, Zero, Dtt2eff
  std::array<std::uint32_t, 2> tch_key{};  // HALFG, HALFL
  // The flags tell a row that was never filled from one whose key happens to agree. pv_made is
  // separate because a row formed for another profile has no pseudo-Voigt constants.
  bool made = false, pv_made = false, tch_made = false;
  float T0 = 0, H2 = 0;
  peaks::PV_Peak_Constants pv{};
  TCH_Derivative_Terms tch{};
};
thread_local std::vector<Row_Terms> row_terms;

// Grows the cache to the whole ring at once. Growth moves the rows, so a reference from an earlier
// call must not be used after a call that may enlarge it.
Row_Terms& row_of(int r) {
  const auto row = static_cast<std::size_t>(r);
  if (row_terms.size() <= row)
    row_terms.resize(std::max(row, static_cast<std::size_t>(std::max(tables::Run_Dimensions.MaxOVERL, 0))) + 1);
  return row_terms[row];
}

// The peak position (Zero + Er + Dtt2eff/d^2), H^2 and, for profile 7, the
// pseudo-Voigt of width H and mixing eta.
const Row_Terms& geometry(Row_Terms& t, float H, float Er, float d, float eta, float zero, float dtt2, bool pv) {
  const std::array<std::uint32_t, 6> key{std::bit_cast<std::uint32_t>(H), std::bit_cast<std::uint32_t>(Er),
                                         std::bit_cast<std::uint32_t>(d), std::bit_cast<std::uint32_t>(eta),
                                         std::bit_cast<std::uint32_t>(zero), std::bit_cast<std::uint32_t>(dtt2)};
  // A row made with the pseudo-Voigt also serves a request without it, but not the reverse.
  bool same = t.made && (t.pv_made || !pv);
  for (std::size_t j = 0; j < key.size(); ++j) same &= t.key[j] == key[j];
  if (same) return t;
  t.key = key;
  t.made = true;
  // Zero 0.1, Er 50, Dtt2eff 2 and d 2 give 0.1 + 50 + 2/4 = 50.6. Er already holds the Dtt1 term
  // and the hkl shift, so neither is added here.
  t.T0 = zero + Er + dtt2 / (d * d);
  t.H2 = H * H;
  t.pv_made = pv;
  if (pv) t.pv = peaks::Make_PV_Peak(eta, H);
  return t;
}

// Keeps the TCH terms under their own key, since they depend on the two component widths and not
// on the position; a change of Zero therefore leaves them in place.
const TCH_Derivative_Terms& tch_terms(Row_Terms& t, float HG, float HL) {
  const std::array<std::uint32_t, 2> key{std::bit_cast<std::uint32_t>(HG), std::bit_cast<std::uint32_t>(HL)};
  if (!(t.tch_made && t.tch_key[0] == key[0] && t.tch_key[1] == key[1])) {
    t.tch_key = key;
    t.tch_made = true;
    t.tch = Make_TCH_Derivative_Terms(HG, HL);
  }
  return t.tch;
}

// The derivative terms of one reflection at the point, added after the
// profile values of all of them (in reflection order, as formed).
struct Pending_Terms {
  // slot is the ring row of the stored derivatives. A nonzero block bars the whole point from the
  // class-ordered sum.
  int slot = 0, block = 0;
  bool tch = false, nosize = false;  // tch: profile 7 through the TCH factors
  const Class_Runs* runs = nullptr;  // the other profiles: their codes
  Point_Deriv_Factors f{};
};
// Keeps its capacity from point to point; how many entries are live is counted by n_pending in the
// point sum, so older entries may lie behind them.
thread_local std::vector<Pending_Terms> pending;

// The refined parameters of one phase in class order: position j holds
// parameter perm[j] (zero-based; -1 a padding position), each class a block
// of whole lanes of eight. Made from a copy of the codes and made again
// when they differ; `id` tells the orders made on this thread apart.
struct Class_Order {
  std::vector<std::uint8_t> codes;
  std::vector<int> perm;
  std::vector<Class_Block> blocks;
  // 0 marks an order not yet made.
  std::uint64_t id = 0;
};
thread_local std::vector<Class_Order> class_orders;  // by kind (0 profile 7, 1 the others) and phase
thread_local std::uint64_t class_order_ids = 0;

// Sorts the parameters by class and pads each class to a multiple of eight. With ten parameters,
// three of class 0 and seven of class 1, the blocks are 0..8 and 8..16 and the width is 16, with
// five padding positions in the first block and one in the second.
const Class_Order& class_order(int kind, int p, const std::vector<std::uint8_t>& codes) {
  const auto at = static_cast<std::size_t>(kind * (tables::Max_Phases + 1) + p);
  // Sized once for both kinds and all phases, so later calls do not move the orders already handed
  // out.
  if (class_orders.size() <= at) class_orders.resize(2 * (tables::Max_Phases + 1));
  Class_Order& o = class_orders[at];
  if (o.id != 0 && o.codes == codes) return o;
  o.codes = codes;
  const int npar = static_cast<int>(codes.size()) - 1;
  o.perm.clear();
  o.blocks.clear();
  for (int c = 0; c < Point_Deriv_Classes; ++c) {
    const int begin = static_cast<int>(o.perm.size());
    for (int q = 0; q < npar; ++q)
      if (codes[static_cast<std::size_t>(q) + 1] == c) o.perm.push_back(q);
    // A class without parameters gets no block, so the kernel is not called on an empty range.
    if (static_cast<int>(o.perm.size()) == begin) continue;
    while (o.perm.size() % 8 != 0) o.perm.push_back(-1);
    o.blocks.push_back({begin, static_cast<int>(o.perm.size()), static_cast<std::uint8_t>(c)});
  }
  // A fresh id makes the rows permuted under the former order count as stale in ordered_row.
  o.id = ++class_order_ids;
  return o;
}

// Ring rows of stored derivatives in the class order of their phase (0 at
// the padding), each made again when its row was stored again or the
// order changed.
struct Ordered_Rows {
  // The distance between rows in data, which is the widest order met so far and may exceed the
  // width of the current one.
  std::size_t width = 0;
  std::vector<float> data;
  std::vector<std::uint64_t> stamp, order;
};
thread_local Ordered_Rows ordered_rows;

const float* ordered_row(int r, const Class_Order& o) {
  auto& t = ordered_rows;
  const auto row = static_cast<std::size_t>(r);
  const std::size_t width = o.perm.size();
  // A wider order changes the distance between rows, so the old contents are useless: all stamps
  // return to 0 and each row is permuted again when next asked for.
  if (t.width < width || t.stamp.size() <= row) {
    const std::size_t rows = std::max(row, static_cast<std::size_t>(std::max(tables::Run_Dimensions.MaxOVERL, 0))) + 1;
    t.width = std::max(t.width, width);
    t.data.assign(rows * t.width, 0.0f);
    t.stamp.assign(rows, 0);
    t.order.assign(rows, 0);
  }
  float* out = t.data.data() + row * t.width;
  const std::uint64_t stamp = Stored_Row_Stamp(r);
  // Stamp 0 is also the mark of an empty row here, so it cannot prove a match and forces a new
  // copy.
  if (stamp == 0 || t.stamp[row] != stamp || t.order[row] != o.id) {
    const float* ds = Stored_Derivatives(r);
    // Padding positions get 0 so that whole lanes can be summed without adding anything for them.
    for (std::size_t j = 0; j < width; ++j) out[j] = o.perm[j] >= 0 ? ds[o.perm[j]] : 0.0f;
    t.stamp[row] = stamp;
    t.order[row] = o.id;
  }
  return out;
}

// Scratch sums in class order, with padding, before they are scattered back to parameter order.
thread_local std::vector<float> ordered_sum;

// Decides whether size derivatives are stored for profile 7; the point sum passes its negation on
// as nosize, so both stages must ask the same question.
bool size_model(int p) {
  return tables::Phase_Line_Tables(p).Size_Model != 0 || tables::Phase_Tables(p).Str >= 2;
}

void width_line(std::string_view what, float pos, int p, std::string_view fix) {
  runtime::Write_Formatted(Listing, "(A,F8.3,A,I4,A)", {what, pos, " for phase no. ", p, fix});
}

}  // namespace

// Works from the metric to the position, then the widths, the intensity and last the derivatives.
// The two flags are set here but not cleared, so they collect over many reflections until the
// caller resets them. An early return leaves the ring row as it was.
void Calc_Reflections_ED(int i, int n, bool& negative_gauss, bool& negative_lorentz) {
  auto& R = dimensions::Refinement_Arrays;
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  // The add calls below accumulate in DERIV, so a leftover from the previous reflection would end
  // up in this one's row.
  for (int q = 1; q <= npar; ++q) R.DERIV(q) = 0.0f;
  const auto rc = reflections::Decode_Reflection_Code(R.IREFS(i, n));
  const int p = rc.phase;
  if (p < 1 || p > tables::Max_Phases) return;
  if (tables::Phase_Pattern_Tables(p, n).Contribution == 0) return;
  const Profile_Phase ph{p, n};
  const auto& pat = tables::Pattern_Tables(n);
  const int npr = tables::Phase_Pattern_Tables(p, n).Npr;
  // With MaxOVERL 1000, reflection 999 takes row 1000, reflection 1000 takes row 1 and reflection
  // 1999 takes row 1000 again. The point sum steps through the same rule.
  const int r = i % tables::Run_Dimensions.MaxOVERL + 1;
  const int g = rc.nu;

  const Reflection_Indices ix = Effective_Indices(i, n, p, rc);
  const auto& G = ix.metric;
  const float Q2 = reflections::Form_Value(G, ix.h[0], ix.h[1], ix.h[2]);
  // Written as a negated test so that a NaN is caught as well as zero and negative values.
  if (!(Q2 > 0.0f) || !std::isfinite(Q2)) {
    Stop_Reflection("1/d^2 is not positive", p, n, ix.h);
    return;
  }
  // The position is linear in 1/d: Q2 0.25 and Dtt1eff 30 give s 0.5 and E0 15. TANN carries this
  // unshifted value to the point factors.
  const float s = std::sqrt(Q2), E0 = pat.Dtt1eff * s;
  R.TANN(r) = E0;

  Microstructure_Derivatives dst{}, dsz{}, dsh{};
  float V = 0, Ls = 0, Sh = 0;
  STRAIN(n, i, ix.h[0], ix.h[1], ix.h[2], p, V, Q2, G, &dst);
  Calc_Size_Broadening(n, i, g, ix.h[0], ix.h[1], ix.h[2], p, Ls, Q2, G, &dsz);
  Calc_Hkl_Shift(n, i, g, ix.h[0], ix.h[1], ix.h[2], p, s, Sh, Q2, G, &dsh);

  const float xi = ph.v(LorStr);
  float Lz = 0, gs = 0, Vp = V, hss = 0;
  // Profile 7 splits the strain between both widths by xi. With V 4 and xi 0.25, hss is 2, the
  // Lorentzian part gets 0.5 per unit of E0 and the Gaussian variance 0.5625 * 4 = 2.25 per unit
  // of E0 squared. Other profiles put all of V into the Gaussian.
  if (npr == 7) {
    hss = std::sqrt(std::fabs(V));
    R.HSS(r) = hss;
    Lz = Ls + ph.v(Y_ed);
    gs = xi * hss + ph.v(X_ed);
    Vp = (1.0f - xi) * (1.0f - xi) * V;
  }
  // The hkl shift moves the stored position only; the widths and derivatives below go on using E0.
  const float Er = E0 + Sh;
  R.REFS(i, 2, n) = Er;
  R.REFS(i, 4, n) = 1.0f / s;

  const float HG2 = Run_Value(R.GGI, i, n) + ph.v(Sig0) + ph.v(Z1) + ph.v(Sig1) * E0 + (ph.v(Sig2) + Vp) * E0 * E0;
  // Must come before the sign test: a NaN is not below zero and would pass on to the square root.
  if (!std::isfinite(HG2)) {
    Stop_Reflection("Gaussian width is not a number", p, n, ix.h);
    return;
  }
  if (HG2 < 0.0f) {
    // A tiny width instead of zero, because the point sum divides by H * H; 1.0e-20 is still
    // representable in single precision.
    R.HALFG(i, n) = 1.0e-10f;
    negative_gauss = true;
    width_line(" => Square of FWHM(G) < 0 at Energy: ", Er, p, " -> Fixing to HG=1.0e-10");
  } else {
    R.HALFG(i, n) = std::sqrt(HG2);
  }
  float H = R.HALFG(i, n);
  if (npr == 7) {
    float gam = gs * E0 + Run_Value(R.CCI, i, n) + Lz;
    if (!std::isfinite(gam)) {
      Stop_Reflection("Lorentzian width is not a number", p, n, ix.h);
      return;
    }
    if (gam < 0.0f) {
      gam = 1.0e-10f;
      negative_lorentz = true;
      width_line(" => Lorentzian FWHM < 0 at Energy: ", Er, p, " -> Fixing to HL=1.0e-10");
    }
    R.HALFL(i, n) = gam;
    float eta = 0.0f;
    // Replaces H, until now the Gaussian width, by the combined width and gives the mixing. Other
    // profiles keep the Gaussian width as H.
    peaks::Calc_TCH_Fwhm_Eta(R.HALFG(i, n), gam, H, eta);
    R.GAM(i, n) = eta;
  }
  R.REFS(i, 1, n) = H;

  float magnetic = 0.0f;
  float I = Profile_Structure_Factor(i, n, p, ix, magnetic);
  // FF takes the intensity as it stands before the orientation call; the point sum multiplies FF
  // by CORR itself.
  R.FF(i, n) = I;
  Set_Magnetic_Intensity(i, n, magnetic);
  reflections::Calc_PO_ED(n, i, p, Q2, Q2 / 4.0f, ix.h, G, I, npar > 0);
  if (!std::isfinite(I)) {
    Stop_Reflection("intensity is not a number", p, n, ix.h);
    return;
  }
  // Without refined parameters no ring row is stored, and the point sum asks for none.
  if (npar == 0) return;

  const float scale = ph.v(Scale);
  // The point sum multiplies this by Yk, which contains the scale, so it is divided out here: I 10
  // at scale 2 stores 5. A zero scale stores no derivative, as the division would fail.
  if (scale != 0.0f) ph.add(Scale, I / scale);
  Add_Shift_Derivatives(ph, I, dsh);
  // From here on each entry is the intensity times the derivative of the inner quantity, the
  // squared width, Lorentzian width, mixing or position. The slope of the profile in that quantity
  // differs from point to point and is applied in the sum.
  ph.add(Sig2, I * E0 * E0);
  ph.add(Sig1, I * E0);
  ph.add(Sig0, I);
  ph.add(Z1, I);
  for (int j = 0; j < 15; ++j) {
    const float dv = dst[static_cast<std::size_t>(j)];
    // The half comes from the root in hss, through which profile 7 feeds both widths; HSS and xi
    // go to the point factors for the rest. Elsewhere the strain enters the squared width directly
    // as V * E0 * E0.
    if (dv != 0.0f) ph.add(Strain1 + j, npr == 7 ? 0.5f * E0 * I * dv : E0 * E0 * I * dv);
  }
  if (npr == 7) {
    ph.add(LorStr, hss * E0 * I);
    ph.add(X_ed, I);
    ph.add(Y_ed, I);
    if (size_model(p))
      for (int j = 0; j < 9; ++j)
        if (dsz[static_cast<std::size_t>(j)] != 0.0f) ph.add(Size1 + j, I * dsz[static_cast<std::size_t>(j)]);
  } else {
    ph.add(X_ed, E0 * I);
    ph.add(EtaPV, I);
  }
  Add_Global_Derivative(G_Zero, n, I);
  Add_Global_Derivative(G_Dtt1, n, I * s);
  Add_Global_Derivative(G_Dtt2, n, I * Q2);
  // The slope of the position in 1/d^2, which carries the cell derivatives. Dtt1eff 30, s 0.5 and
  // Dtt2eff 0 give 30 times the intensity.
  const float M = I * (0.5f * pat.Dtt1eff / s + pat.Dtt2eff);
  Add_Metric_Derivatives(ph, ix, M, ix.vector == 0);
  Store_Derivatives(r, npar);
}

// Adds the intensities at once but only queues the derivative terms, because the fast way of
// summing them can be chosen only when all contributing reflections are known. The widths,
// positions and ring rows of the reflections in the window must be ready.
void Calc_Profile_Sum_ED(int& i, int n, float t) {
  auto& R = dimensions::Refinement_Arrays;
  auto& S = tables::Profile_Shape_State;
  const auto& pat = tables::Pattern_Tables(n);
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  const bool refine = !tables::Calculated_Pattern(pat.Job);
  float* deriv = npar > 0 ? &R.DERIV(1) : nullptr;
  std::fill(deriv, deriv + std::max(npar, 0), 0.0f);
  float Yb = 0.0f;
  S.Shape_Point_Pos = t;
  // The shape state is shared with the profile evaluator, so asymmetry left on by earlier work has
  // to be switched off for each point.
  S.Shape_Asym_On = false;
  S.Shape_Asym_Halves = false;
  S.Shape_Asym_1 = S.Shape_Asym_2 = 0.0f;
  const int first = pat.Point_First_Refl, last = pat.Point_Last_Refl;
  const int O = tables::Run_Dimensions.MaxOVERL;
  const float zero = tables::Global_Parameters.Value(G_Zero, n);
  const float dtt2 = pat.Dtt2eff;
  const float wdt2 = pat.Wdt * pat.Wdt;
  // What the reflections of one phase share, read again when the phase
  // changes from one reflection to the next.
  int cur = 0;
  tables::Phase_Pattern_Entry* ppt = nullptr;
  int npr = 0;
  float scale = 0, X = 0, eta_pv = 0;
  bool nosize = false;
  const Class_Runs* runs = nullptr;
  float xi = 0;
  std::size_t n_pending = 0;
  // The reference holds until the next call, which may move the queue, so an entry is filled
  // before another is taken.
  auto next_pending = [&]() -> Pending_Terms& {
    if (pending.size() <= n_pending) pending.resize(std::max<std::size_t>(2 * pending.size(), 64));
    return pending[n_pending++];
  };
  // k and its ring row r = mod(k, MaxOVERL) + 1, stepped together.
  for (int k = first, r = O > 0 && first > 0 ? first % O + 1 : 0; first != 0 && k <= last;
       ++k, r = r >= O ? 1 : r + 1) {
    const int p = reflections::Decode_Reflection_Code(R.IREFS(k, n)).phase;
    if (p < 1 || p > tables::Max_Phases) continue;
    if (p != cur) {
      cur = p;
      ppt = &tables::Phase_Pattern_Tables(p, n);
      const Profile_Phase ph{p, n};
      npr = ppt->Npr;
      scale = ph.v(Scale);
      X = ph.v(X_ed);
      eta_pv = ph.v(EtaPV);
      nosize = !size_model(p);
      xi = ph.v(LorStr);
      // Looked up again only when a reflection of the new phase really reaches the point.
      runs = nullptr;
    }
    // Such a reflection was skipped during preparation, so its stored values must not be read.
    if (ppt->Contribution == 0) continue;
    S.Shape_Phase = p;
    const float Er = R.REFS(k, 2, n);
    // X 0.001, position 50 and EtaPV 0.3 give a mixing of 0.35.
    if (npr == 5) ppt->Peak_Shape_Par = X * Er + eta_pv;
    const float H = R.REFS(k, 1, n), d = R.REFS(k, 4, n);
    S.Shape_Fwhm = H;
    const float eta = npr == 7 ? R.GAM(k, n) : 0.0f;
    Row_Terms& row = row_of(r);
    const Row_Terms& gm = geometry(row, H, Er, d, eta, zero, dtt2, npr == 7);
    const float T0 = gm.T0;
    const float Delta = t - T0;
    S.Shape_Delta = Delta;
    S.Shape_Peak_Pos = T0;
    if (npr == 7) ppt->Peak_Shape_Par = eta;
    const float x = Delta * Delta / gm.H2;
    // Compares squares and so needs no root. With Wdt 5 and H 0.2 a reflection counts up to 1.0
    // from its centre.
    if (x > wdt2) continue;
    float Omega = 0.0f;
    PV_Terms pv5;
    if (npr == 7) {
      // The profile evaluator's profile 7 with the asymmetry off, from the
      // row's constants.
      S.Shape_Dlog = 0.0f;
      peaks::PV_Peak_Point(gm.pv, t, T0, S.Shape_D_Pos, S.Shape_D_Fwhm, S.Shape_D_Eta, Omega);
      S.Shape_D_Asym_1 = S.Shape_D_Asym_2 = 0.0f;
    } else if (npr == 5) {
      // The profile evaluator's profile 5, its mixing derivative kept.
      S.Shape_Dlog = 0.0f;
      pv5 = Calc_pV_Terms(ppt->Peak_Shape_Par, x);
      if (pv5.value != 0.0f) S.Shape_Dlog = pv5.deriv_x2 / pv5.value;
      Omega = pv5.value / H;
    } else {
      Omega = Calc_Profile_Value_Shift(n, npr, x, T0);
    }
    // Yk leaves out the intensity, because the stored derivatives already contain it; only the sum
    // Yb multiplies by FF.
    const float Yk = scale * Omega * R.REFS(k, 3, n);
    Yb += R.FF(k, n) * Yk * R.CORR(k, n);
    if (!refine || npar <= 0) continue;
    if (npr == 7) {
      // Calc_Point_Derivs of the reflection with the asymmetry off.
      const float A = 1.0f;
      // The reflection is already in Yb by now; only its negligible derivatives are dropped.
      if (Omega * A <= 1.0e-6f) continue;
      const float HG = R.HALFG(k, n);
      Pending_Terms& e = next_pending();
      e.slot = r;
      e.block = Special_Block(k, n, p);
      e.tch = true;
      e.nosize = nosize;
      // The factors are formed now, not when the queue is worked off, since the next reflection
      // overwrites the Shape_D values.
      e.f = Point_Deriv_Factors_Of(p, HG, tch_terms(row, HG, R.HALFL(k, n)), R.HSS(r), R.TANN(r), xi, Yk, Omega, 0.0f,
                                   0.0f, A, false, 0.0f, 0.0f,
                                   {S.Shape_D_Pos, S.Shape_D_Fwhm, S.Shape_D_Eta, 0.0f, 0.0f});
      continue;
    }
    const float D = S.Shape_Dlog;
    std::array<float, N_Cls> f{};
    f[Def] = 1.0f;
    // These are relative slopes of Omega in the squared width, position and mixing. At the centre
    // x and Delta are 0, so with H 0.2 the width factor is -1/0.08 = -12.5 and the position factor
    // 0.
    f[Wid] = (2.0f * D * x - 1.0f) / (2.0f * H * H);
    f[Pos] = 2.0f * D * Delta / (H * H);
    f[Eta] = npr == 5 && Omega != 0.0f ? pv5.deriv_eta / (H * Omega) : 0.0f;
    if (runs == nullptr) runs = &class_runs_of(p, n, npar);
    Pending_Terms& e = next_pending();
    e.slot = r;
    e.block = 0;
    e.tch = false;
    e.runs = runs;
    e.f.p = p;
    for (int c = 0; c < N_Cls; ++c) e.f.g[static_cast<std::size_t>(c)] = Yk * f[static_cast<std::size_t>(c)];
  }
  // All of one phase and none special: the sums in the phase's class order,
  // parameter by parameter the same terms in the same order.
  bool ordered = n_pending > 0;
  // One entry of another phase or kind, or with a nonzero block, sends the whole point to the loop
  // further down.
  for (std::size_t j = 0; j < n_pending && ordered; ++j)
    ordered = pending[j].f.p == pending[0].f.p && pending[j].block == 0 && pending[j].tch == pending[0].tch;
  if (ordered) {
    const int p = pending[0].f.p;
    const bool tch = pending[0].tch;
    // nosize depends on the phase alone, so the first entry speaks for all of them.
    const Class_Order& o =
        class_order(tch ? 0 : 1, p, tch ? Point_Deriv_Codes(n, p, pending[0].nosize) : class_codes_of(p, n, npar));
    const std::size_t width = o.perm.size();
    if (ordered_sum.size() < width) ordered_sum.resize(width);
    float* acc = ordered_sum.data();
    std::fill(acc, acc + width, 0.0f);
    for (std::size_t j = 0; j < n_pending; ++j) {
      const Pending_Terms& e = pending[j];
      Add_Class_Blocks(acc, ordered_row(e.slot, o), o.blocks.data(), static_cast<int>(o.blocks.size()),
                       e.f.g.data());
    }
    // Plain assignment is enough, as deriv was cleared at the start and nothing has been added
    // yet. Padding must be skipped, since its index -1 would write in front of the array.
    for (std::size_t j = 0; j < width; ++j)
      if (o.perm[j] >= 0) deriv[o.perm[j]] = acc[j];
    // Empties the queue so that the loop below does not add the same terms again.
    n_pending = 0;
  }
  // The general way, entry by entry in reflection order, with each entry bringing its own phase,
  // codes and factors.
  for (std::size_t j = 0; j < n_pending; ++j) {
    const Pending_Terms& e = pending[j];
    if (e.tch) {
      Add_Point_Derivs(n, e.slot, e.block, e.nosize, e.f);
    } else {
      Add_Class_Runs(deriv, Stored_Derivatives(e.slot), *e.runs, e.f.g.data());
    }
  }
  // Reached also when no reflection is in range, with Yb and the derivatives at 0.
  Finish_Profile_Point(i, n, t, Yb);
}

void Calc_Pattern_ED(int n, bool& negative_gauss, bool& negative_lorentz) {
  Run_Profile_Points(n, Pattern_Routines{Calc_Reflections_ED, Calc_Profile_Sum_ED}, negative_gauss, negative_lorentz);
}

}  // namespace qv::cycle
