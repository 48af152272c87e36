/*
 * Prepares one reflection for the profile sum, from its packed code to its position, widths,
 * squared structure factor and derivative vector. Calc_Reflections_General runs in a fixed order,
 * since the position and widths need the strain, size and shift terms, and the derivative table
 * needs the corrected intensity K. Derivatives gather in DERIV, which is cleared at entry, added
 * to by the later steps and copied at the end to DERSTO and to a contiguous per-thread ring. Both
 * copies use slot i % MaxOVERL + 1, so reflection i + MaxOVERL overwrites reflection i. Structure
 * factors come from a registered kernel if there is one for the phase's Jbt, otherwise from the
 * built-in branches.
 */
#include "refinement/cycle/reflections_general.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/edit_format.h"
#include "refinement/cycle/hkl_shift.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/profile_kernels.h"
#include "refinement/cycle/size_broadening.h"
#include "refinement/cycle/strain.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/reflections/preferred_orientation.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"
#include "library/peaks/tch_widths.h"

namespace qv::cycle {
namespace {

constexpr int Listing = 7;
constexpr float Two_Theta_Deg = 114.59155f;  // 2 theta in degrees from theta in radians

// Phase-parameter slots.
enum Slot : int {
  // Slot numbers count from 1, and several names mark only the first slot of a run addressed by
  // offset: Cell_A + 0..5, Strain1 + 0..14, Size1 + 0..8 and Quadratic_Shift + 0..20. Inserting or
  // renumbering a slot inside such a run breaks the offsets used below.
  Scale = 1, U = 3, V = 4, W = 5, Cell_A = 6, Asy1 = 14, X_tan = 15, Y_cos = 16, Shape1 = 17, Strain1 = 18,
  LorStr = 33, GauSiz = 34, Asy2 = 35, Asy3 = 36, Asy4 = 37, Shift1 = 38, S_L = 41, D_L = 42, U_Lam2 = 43,
  Ur = 46, Vr = 47, Wr = 48, Etar0 = 49, Xr = 50, Size1 = 51, Quadratic_Shift = 64, Zero_ph = 95,
  SyCos_ph = 96, SySin_ph = 97
};
// Global slots.
constexpr int G_Zero = 1, G_SyCos = 2, G_SySin = 3, G_Lambda = 9;

// Indexed by pattern number from 1. A pattern's vector stays empty until Set_Magnetic_Intensity
// first sizes it.
std::array<std::vector<float>, tables::Max_Patterns + 1> magnetic;

// DERSTO keeps a slot's entries MaxOVERL floats apart; the point loop reads
// them from this contiguous copy instead.
struct Slot_Ring {
  // Slot sigma counts from 1 and holds np floats in a row; with np = 5, slot 3 starts at float 10.
  // A change of either dimension clears all slots and may move the storage, so pointers taken
  // earlier must not be kept across it.
  int npar = 0, slots = 0;
  std::vector<float> data;
  float* slot(int sigma, int np, int nslots) {
    if (np != npar || nslots != slots) {
      npar = np;
      slots = nslots;
      data.assign(static_cast<std::size_t>(np) * static_cast<std::size_t>(nslots), 0.0f);
    }
    return data.data() + static_cast<std::size_t>(sigma - 1) * static_cast<std::size_t>(np);
  }
};
// Each thread has its own ring, so Slot_Derivatives finds only vectors prepared by the thread that
// calls it.
thread_local Slot_Ring ring;

// An entry is free when its kernel is null. The Jbt cannot mark this, because 0 is a valid phase
// type.
struct Registered_Kernel {
  int jbt = 0;
  Structure_Kernel kernel = nullptr;
};
std::array<Registered_Kernel, 16> kernels{};

// The null test keeps free entries, whose jbt is 0, from matching a search for Jbt 0 ahead of a
// real entry.
Structure_Kernel registered(int jbt) {
  for (const auto& k : kernels)
    if (k.kernel != nullptr && k.jbt == jbt) return k.kernel;
  return nullptr;
}

// Binds a phase and a pattern so that a slot number is enough to read a value or add a derivative.
// The slot's parameter number and code go along with each derivative.
struct Phase_View {
  int p, n;
  float v(int s) const { return tables::Phase_Parameters.Value(p, s, n); }
  void add(int s, float d) const {
    auto& P = tables::Phase_Parameters;
    dimensions::add_slot_derivative(P.Number(p, s, n), P.Code(p, s, n), d);
  }
};

void add_global(int s, int n, float d) {
  auto& G = tables::Global_Parameters;
  dimensions::add_slot_derivative(G.Number(s, n), G.Code(s, n), d);
}

// Atoms of all phases share one running list, so the offset is the sum of the earlier phases' Nat.
// With 4 and 6 atoms in phases 1 and 2, phase 3 has offset 10.
int atoms_before(int p) {
  int off = 0;
  for (int q = 1; q < p; ++q) off += tables::Phase_Tables(q).Nat;
  return off;
}

// Must accept the same types as the structure-factor branches in Calc_Reflections_General; a type
// accepted here but not handled there would pass the set-up check and then stop the program during
// a cycle.
bool kernel_known(int jbt) {
  return jbt == 0 || std::abs(jbt) == 2 || std::abs(jbt) == 3 || registered(jbt) != nullptr;
}

void stop_phase(std::string_view what, int p, int n, const float h[3]) {
  run_services::Stop_Warning_Box(
      runtime::Format_Text("(a,a,a,i3,a,i3,a,3f8.3)", {" => ", what, " for phase", p, " in pattern", n, " at hkl:",
                                                       h[0], h[1], h[2]}),
      1);
}

void width_line(std::string_view what, float pos, int p, std::string_view fix) {
  runtime::Write_Formatted(Listing, "(A,F8.3,A,I4,A)", {what, pos, " for phase no. ", p, fix});
}

}  // namespace

float Magnetic_Intensity(int i, int n) {
  const auto& m = magnetic[static_cast<std::size_t>(n)];
  return i >= 1 && static_cast<std::size_t>(i) <= m.size() ? m[static_cast<std::size_t>(i - 1)] : 0.0f;
}

// A changed MaxREFLX resizes the pattern's vector and sets its earlier values to zero. An index
// outside 1..MaxREFLX is ignored.
void Set_Magnetic_Intensity(int i, int n, float value) {
  auto& m = magnetic[static_cast<std::size_t>(n)];
  const auto need = static_cast<std::size_t>(std::max(tables::Run_Dimensions.MaxREFLX, 0));
  if (m.size() != need) m.assign(need, 0.0f);
  if (i >= 1 && static_cast<std::size_t>(i) <= m.size()) m[static_cast<std::size_t>(i - 1)] = value;
}

Structure_Kernel Registered_Structure_Kernel(int jbt) { return registered(jbt); }

void Reset_Structure_Kernels() { kernels.fill(Registered_Kernel{}); }

// The first loop replaces an existing entry, so a Jbt occurs at most once in the table. Storing
// nullptr there frees the entry for another type.
void Register_Structure_Kernel(int jbt, Structure_Kernel kernel) {
  for (auto& k : kernels)
    if (k.kernel != nullptr && k.jbt == jbt) {
      k.kernel = kernel;
      return;
    }
  if (kernel == nullptr) return;
  for (auto& k : kernels)
    if (k.kernel == nullptr) {
      k = {jbt, kernel};
      return;
    }
}

// The stride is the parameter count of the last ring.slot call on this thread, and the pointer is
// valid only until the ring is next resized.
const float* Slot_Derivatives(int sigma) {
  return ring.data.data() + static_cast<std::size_t>(sigma - 1) * static_cast<std::size_t>(ring.npar);
}

bool Check_General_Mode_Phases(int n, std::string& why) {
  for (int p = 1; p <= std::min(tables::Job_Controls.Nph, tables::Max_Phases); ++p) {
    if (tables::Phase_Pattern_Tables(p, n).Contribution == 0) continue;
    const int jbt = tables::Phase_Tables(p).Jbt;
    if (!kernel_known(jbt)) {
      why = runtime::Format_Text("(a,i3,a,i0,a,i3)", {" => Phase", p, ": Jbt = ", jbt,
                                                       " has no structure-factor kernel in this program; pattern", n});
      return false;
    }
  }
  return true;
}

// The early exits leave the ring slot as it was, with the vector of an earlier reflection still in
// it. With no refined parameters the routine stops after the intensity corrections and stores no
// derivatives.
void Calc_Reflections_General(int i, int n, bool& negative_gauss, bool& negative_lorentz) {
  auto& R = dimensions::Refinement_Arrays;
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  // Later steps add to DERIV, including registered kernels, so it must be zero before the first of
  // them runs.
  for (int q = 1; q <= npar; ++q) R.DERIV(q) = 0.0f;
  const reflections::Reflection_Code rc = reflections::Decode_Reflection_Code(R.IREFS(i, n));
  const int p = rc.phase;
  if (p < 1 || p > tables::Max_Phases) return;
  if (tables::Phase_Pattern_Tables(p, n).Contribution == 0) return;
  const Phase_View ph{p, n};
  const auto& pat = tables::Pattern_Tables(n);
  const auto& ppt = tables::Phase_Pattern_Tables(p, n);
  const int npr = ppt.Npr;
  const int lam_index = rc.nu == 2 ? 2 : 1;

  // Indices and Bragg angle.
  float hr[3] = {static_cast<float>(rc.h), static_cast<float>(rc.k), static_cast<float>(rc.l)};
  // The sign of IHKL says whether the vector is added or subtracted and its size says which one:
  // -2 gives hkl minus Vk[2], and 0 leaves the integer indices alone.
  int kv = R.IHKL.allocated() ? R.IHKL(i, n) : 0;
  float ksign = 1.0f;
  if (kv != 0) {
    ksign = kv < 0 ? -1.0f : 1.0f;
    const auto& vk = tables::Phase_Line_Tables(p).Vk[static_cast<std::size_t>(std::min(std::abs(kv), tables::Max_Vectors_Per_Phase))];
    for (int j = 0; j < 3; ++j) hr[j] += ksign * vk[static_cast<std::size_t>(j)];
  }
  const float A = ph.v(Cell_A), B = ph.v(Cell_A + 1), C = ph.v(Cell_A + 2), D = ph.v(Cell_A + 3),
              E = ph.v(Cell_A + 4), F = ph.v(Cell_A + 5);
  const auto G = reflections::Make_Reciprocal_Form(A, B, C, D, E, F);
  Reflection_Work.h = rc.h;
  Reflection_Work.k = rc.k;
  Reflection_Work.l = rc.l;
  std::copy(hr, hr + 3, Reflection_Work.hr);
  Reflection_Work.metric = G;
  // This is 1/d^2, so sin^2 theta = s2 lambda^2 / 4. For d = 2 and lambda = 1.5, s2 = 0.25 and
  // sin2 = 0.140625, hence sin theta = 0.375.
  const float s2 = reflections::Form_Value(G, hr[0], hr[1], hr[2]);
  const float lambda = lam_index == 2 ? pat.Lambda2 : pat.Lambda1;
  const float sin2 = s2 * lambda * lambda / 4.0f;
  // The negated comparisons also reject a value that is not a number. A zero s2 must stop here
  // because 1/sqrt(s2) is stored below.
  if (!(sin2 <= 1.0f) || !(s2 > 0.0f)) return;

  const float cos2 = 1.0f - sin2;
  const float tan2 = sin2 / cos2;
  const float t = std::sqrt(tan2);
  const float theta = std::atan(t);
  const float sn = std::sqrt(sin2), cs = std::sqrt(cos2);
  const float sin2t = 2.0f * sn * cs, cos2t = cos2 - sin2;
  const float tan2t = sin2t / cos2t;
  const int sigma = i % tables::Run_Dimensions.MaxOVERL + 1;
  R.TANN(sigma) = t;
  R.TANN2(sigma) = tan2t;
  // The second wavelength reads its own U, V and W only when this flag is 1. The chosen base slot
  // is kept in uvw so that the width derivatives go to the slots the width was formed from.
  const bool own2 = lam_index == 2 && pat.Ratio_Was_Negative == 1;
  const int uvw = own2 ? U_Lam2 : U;
  const float Uw = ph.v(uvw), Vw = ph.v(uvw + 1), Ww = ph.v(uvw + 2);
  float special[5];
  // The five terms go, in order, into the squared Gaussian width, the Lorentzian width, the
  // position, the tan^2 coefficient and the 1/cos coefficient. The last two are used by profile 7
  // only. A nonzero block is the base slot of their parameters.
  const int block = Special_Terms(i, n, p, special);
  const float dhg2 = special[0], dhlo = special[1], shft = special[2], dus1 = special[3], dyg2 = special[4];

  // Strain, size and shift.
  Microstructure_Derivatives dst{}, dsz{}, dsh{};
  float D_ST = 0, Sigma = 0, Delta = 0;
  STRAIN(n, i, hr[0], hr[1], hr[2], p, D_ST, s2, G, &dst);
  Calc_Size_Broadening(n, i, lam_index, hr[0], hr[1], hr[2], p, Sigma, s2, G, &dsz);
  Calc_Hkl_Shift(n, i, lam_index, hr[0], hr[1], hr[2], p, t, Delta, s2, G, &dsh);

  const float xi = ph.v(LorStr);
  // Other profiles put the whole strain term into U. Profile 7 splits it by xi: with D_ST = 0.04
  // and xi = 0.25 the Gaussian share is 0.5625 * 0.04 = 0.0225 of squared width, and the
  // Lorentzian share is 0.25 * 0.2 = 0.05 of width.
  float Up = Uw + D_ST, Yp = 0, Ls = 0, hss = 0;
  if (npr == 7) {
    hss = std::sqrt(std::fabs(D_ST));
    R.HSS(sigma) = hss;
    Ls = hss * xi + ph.v(X_tan);
    Yp = dyg2 + Sigma + ph.v(Y_cos);
    Up = Uw + dus1 + (1.0f - xi) * (1.0f - xi) * D_ST;
  }
  const float pos = shft + Delta + theta * Two_Theta_Deg;
  R.REFS(i, 2, n) = pos;
  R.REFS(i, 4, n) = 1.0f / std::sqrt(s2);
  const bool asym = pat.AsyLim >= pos;
  const float IG = ph.v(GauSiz);
  // The same factor is used for the SyCos derivatives below; the two must stay alike.
  const float c_sy = pat.Job_Ilo_Switch ? cos2t : cs;
  // Serves only to decide on which side of 90 degrees the extra 1/tan^2 terms of profile 11 act.
  const float tth_star = tables::Global_Parameters.Value(G_SyCos, n) * c_sy +
                         tables::Global_Parameters.Value(G_SySin, n) * sin2t + pos;

  // The U, V, W polynomial is nested: with Up = 0.1, V = -0.05, W = 0.02 and t = 0.4 it gives 0.02
  // + (-0.05 + 0.04) * 0.4 = 0.016, a width of about 0.126.
  float HG2 = Ww + (R.GGI.allocated() ? R.GGI(i, n) : 0.0f) + dhg2 + IG / cos2 + (Vw + Up * t) * t;
  if (npr == 11 && tth_star <= 90.0f) HG2 += ph.v(S_L) / tan2;
  // Tested before the sign, because a value that is not a number compares false with 0 and would
  // reach the square root.
  if (!std::isfinite(HG2)) stop_phase("Gaussian width is not a number", p, n, hr);
  if (HG2 < 0.0f) {
    negative_gauss = true;
    R.HALFG(i, n) = 1.0e-10f;
    width_line(" => Square of FWHM(G) < 0 at 2theta: ", pos, p, " -> Fixing to HG=1.0e-10");
  } else {
    R.HALFG(i, n) = std::sqrt(HG2);
  }
  float H = R.HALFG(i, n);
  if (npr == 7) {
    const float HL = dhlo + (R.CCI.allocated() ? R.CCI(i, n) : 0.0f) + Yp / cs + t * Ls;
    if (!std::isfinite(HL)) stop_phase("Lorentzian width is not a number", p, n, hr);
    if (HL < 0.0f) {
      negative_lorentz = true;
      R.HALFL(i, n) = 1.0e-10f;
      width_line(" => Lorentzian FWHM < 0 at 2theta: ", pos, p, " -> Fixing to HL=1.0e-10");
    } else {
      R.HALFL(i, n) = HL;
    }
    float eta = 0;
    // Joins the Gaussian and Lorentzian widths into one total width and a mixing fraction. From
    // here on H is the total width, which is what REFS(i, 1, n) receives for profile 7.
    peaks::Calc_TCH_Fwhm_Eta(R.HALFG(i, n), R.HALFL(i, n), H, eta);
    R.GAM(i, n) = eta;
  }
  if (npr == 11) {
    float R2 = IG / cos2 + ph.v(Wr) + ((D_ST + ph.v(Ur)) * t + ph.v(Vr)) * t;
    if (tth_star > 90.0f) R2 += ph.v(D_L) / tan2;
    // Profile 11 keeps its second width in HALFL. A negative square is replaced here without a
    // listing line or a flag.
    R.HALFL(i, n) = R2 < 0.0f ? 1.0e-10f : std::sqrt(R2);
  }
  R.REFS(i, 1, n) = H;

  // Squared structure factor.
  const int jbt = tables::Phase_Tables(p).Jbt;
  float F2 = 0.0f, magnetic = 0.0f;
  // Looked up first, so a kernel registered for Jbt 0, 2 or 3 takes precedence over the built-in
  // branch.
  if (const Structure_Kernel k = registered(jbt)) {
    k(n, i, p, hr, s2 / 4.0f, F2, magnetic);
  } else if (jbt == 0) {
    const auto& sym = tables::Phase_Symmetry_Tables(p);
    structure_factors::Calc_SF_Jbt0({n, i, p, sym.Nsym, tables::Phase_Tables(p).Nat, atoms_before(p), sym.Cen, hr,
                                     s2 / 4.0f}, F2);
  } else if (std::abs(jbt) == 2 || std::abs(jbt) == 3) {
    // For these types FF is an input, so the store below writes the same value back.
    F2 = R.FF(i, n);
  } else {
    run_services::Stop_Warning_Box(
        runtime::Format_Text("(a,i3,a,i0,a)", {" => Phase", p, ": Jbt = ", jbt,
                                               " has no structure-factor kernel in this program"}),
        1);
    return;
  }
  R.FF(i, n) = F2;
  // Stored even when zero, so that no value from an earlier cycle remains.
  Set_Magnetic_Intensity(i, n, magnetic);

  // Intensity corrections; K = F^2 CORR.
  float K = F2;
  reflections::Calc_PO(n, lam_index, i, p, s2, s2 / 4.0f, hr, G, sn, K, npar > 0);
  if (npar == 0) return;

  // The derivative table: K times the derivative of the quantity each
  // parameter moves.
  const float M = Two_Theta_Deg * (lambda * lambda / 4.0f) * K / (sn * cs);
  const float scale = ph.v(Scale);
  if (scale != 0.0f) ph.add(Scale, K / scale);
  if (tables::Phase_Tables(p).Sol != 0) {
    // Shift1..3, then the shift block (quadratic and quartic slots).
    const int mods = tables::Phase_Line_Tables(p).ModS;
    if (std::abs(mods) == 1 || mods == 2) {
      ph.add(Shift1, K * dsh[0]);
    } else {
      for (int j = 0; j < 21; ++j)
        if (dsh[static_cast<std::size_t>(j)] != 0.0f) {
          // Laue forms pack quadratic then quartic names; the condition rows
          // use the quadratic slots from the first one on.
          int slot = Quadratic_Shift + j;
          // The quartic names start at slot 70 however many quadratic ones a Laue form has. For
          // ModS = 102, q = 4, so j = 3 goes to slot 67 and j = 5 to slot 71. The count table
          // covers ModS 101 to 114.
          if (mods >= 101 || mods == -102) {
            static constexpr int nq[] = {6, 4, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1};
            const int q = mods == -102 ? 4 : nq[mods - 101];
            slot = j < q ? Quadratic_Shift + j : Quadratic_Shift + 6 + (j - q);
          }
          ph.add(slot, K * dsh[static_cast<std::size_t>(j)]);
        }
    }
  }
  const float hh = hr[0], kk = hr[1], ll = hr[2];
  ph.add(Cell_A, M * hh * hh);
  ph.add(Cell_A + 1, M * kk * kk);
  ph.add(Cell_A + 2, M * ll * ll);
  ph.add(Cell_A + 3, M * kk * ll);
  ph.add(Cell_A + 4, M * hh * ll);
  ph.add(Cell_A + 5, M * hh * kk);
  // These follow the polynomial of the squared Gaussian width: tan^2 for U, tan for V and 1 for W.
  ph.add(uvw, K * tan2);
  ph.add(uvw + 1, K * t);
  ph.add(uvw + 2, K);
  ph.add(GauSiz, K / cos2);
  for (int j = 0; j < 15; ++j) {
    const float d = dst[static_cast<std::size_t>(j)];
    if (d != 0.0f) ph.add(Strain1 + j, npr == 7 ? 0.5f * K * t * d : K * tan2 * d);
  }
  const float H1 = R.REFS(i, 1, n);
  switch (npr) {
    case 7:
      ph.add(LorStr, hss * K * t);
      ph.add(X_tan, K);
      ph.add(Y_cos, K / cs);
      for (int j = 0; j < 9; ++j)
        if (dsz[static_cast<std::size_t>(j)] != 0.0f) ph.add(Size1 + j, K * dsz[static_cast<std::size_t>(j)] / cs);
      if (asym) {
        ph.add(S_L, K);
        ph.add(D_L, K);
      }
      break;
    case 4:
      ph.add(X_tan, K);
      ph.add(Y_cos, K);
      ph.add(Shape1, K);
      ph.add(S_L, K);
      ph.add(D_L, K);
      break;
    case 5:
    case 12:
      ph.add(LorStr, K * H1);
      ph.add(X_tan, K * pos);
      ph.add(Shape1, K);
      if (npr == 12 && asym) {
        ph.add(S_L, K);
        ph.add(D_L, K);
      }
      break;
    case 6:
      // The factors are 100/pos and its square, so at 50 degrees they are 2 and 4.
      ph.add(X_tan, 100.0f * K / pos);
      ph.add(Y_cos, 10000.0f * K / (pos * pos));
      ph.add(Shape1, K);
      break;
    case 11:
      ph.add(Shape1, K);
      ph.add(Ur, K * tan2);
      ph.add(Vr, K * t);
      ph.add(Wr, K);
      ph.add(Etar0, K);
      ph.add(X_tan, K * pos);  // eta of each side moves with X 2theta
      ph.add(Xr, K * pos);
      ph.add(S_L, K / tan2);
      ph.add(D_L, K / tan2);
      break;
    default:
      ph.add(Shape1, K);
      break;
  }
  // Offsets 1 to 5 are the parameters of the squared Gaussian, Lorentzian, shift, tan^2 and 1/cos
  // terms, each with the factor its term has above.
  if (block != 0) {
    ph.add(block + 1, K);
    ph.add(block + 3, K);
    if (npr == 7) {
      ph.add(block + 2, K);
      ph.add(block + 4, K * tan2);
      ph.add(block + 5, K / cs);
    }
  }
  add_global(G_Zero, n, K);
  add_global(G_SyCos, n, K * c_sy);
  add_global(G_SySin, n, K * sin2t);
  // From sin theta = lambda / 2d, the position changes by 114.59 tan theta / lambda. Dividing by
  // Lambda1 also suits the second wavelength as long as its ratio to the first is fixed.
  if (pat.Lambda1 != 0.0f) add_global(G_Lambda, n, Two_Theta_Deg * K * t / pat.Lambda1);
  if (ppt.Ph_Shift != 0) {
    ph.add(Zero_ph, K);
    ph.add(SyCos_ph, K * c_sy);
    ph.add(SySin_ph, K * sin2t);
  }
  if (asym) {
    ph.add(Asy1, -K / t);
    ph.add(Asy2, -K / t);
    ph.add(Asy3, -K / tan2t);
    ph.add(Asy4, -K / tan2t);
  }
  // DERSTO has the slot as its fast index, so consecutive parameters of one slot lie extent(1)
  // floats apart. The copy comes last because DERIV is complete only now.
  float* dersto = &R.DERSTO(sigma, 1);
  const int O = R.DERSTO.extent(1);
  float* own = ring.slot(sigma, npar, tables::Run_Dimensions.MaxOVERL);
  const float* deriv = &R.DERIV(1);
  for (int q = 0; q < npar; ++q) {
    dersto[static_cast<std::size_t>(q) * static_cast<std::size_t>(O)] = deriv[q];
    own[q] = deriv[q];
  }
}

}  // namespace qv::cycle
