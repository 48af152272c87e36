/*
 * Computes time-of-flight powder patterns in two stages that share the run arrays. The reflection
 * stage turns one reflection into a position, widths, exponential constants and an intensity, and
 * keeps its derivative vector in one row of a ring. The point stage then sums the reflections that
 * reach a point, evaluates the peak shape and multiplies each stored derivative by a factor that
 * depends on the point. To keep that second step cheap, refined parameters are sorted into classes
 * that share one factor. A reflection therefore has to be prepared before any point uses it, and
 * both stages must agree on the ring row, on the Lorentzian threshold and on which position terms
 * each one adds.
 */
#include "refinement/cycle/tof_profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "library/peaks/cw_peak_shapes.h"
#include "library/peaks/erfc_e1.h"
#include "library/peaks/peak_shapes_state.h"
#include "library/peaks/tof_peak_shapes.h"
#include "platform/runtime/edit_format.h"
#include "refinement/cycle/class_tables.h"
#include "refinement/cycle/cycle_driver.h"
#include "refinement/cycle/hkl_shift.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/point_end.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/cycle/profile_kernels.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/cycle/size_broadening.h"
#include "refinement/cycle/strain.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/preferred_orientation.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"
#include "library/peaks/tch_widths.h"

namespace qv::cycle {
namespace {

constexpr int Listing = 7;

// Phase-parameter slots of a time-of-flight phase.
enum Slot : int {
  // Several slots start a block of consecutive ones: Cell_A covers 6, Strain1 15, Shift1 3, Size1
  // 9 and Shift_Block 21. A new slot must not fall inside these ranges.
  Scale = 1, Sig2 = 3, Sig1 = 4, Sig0 = 5, Cell_A = 6, Alph0 = 14, Strain1 = 18, LorStr = 33, Z1 = 34,
  Beta0 = 35, Alph1 = 36, Beta1 = 37, Shift1 = 38, Gam2 = 46, Gam1 = 47, Gam0 = 48, LStr = 49, Size1 = 51,
  Alph0t = 60, Beta0t = 61, Alph1t = 62, Beta1t = 63, Shift_Block = 64
};
// Global slots.
enum Global : int { G_Zero = 1, G_Dtt1 = 2, G_Dtt2 = 3, G_Zerot = 4, G_Dtt1t = 5, G_Dtt2t = 6, G_Xcross = 7,
                    G_Width = 8, G_2Theta = 9 };

float gv(int slot, int n) { return tables::Global_Parameters.Value(slot, n); }

// The point factor classes, first match wins.
enum Cls : std::uint8_t { Def, Sigma, Gamma, Pos, Alpha, Beta, Kappa, StrainS, Xi, N_Cls, Unset = 255 };

std::array<Class_Tables, tables::Max_Patterns + 1> class_tables;

// Fills c, indexed by refined parameter number from 1 to npar, with the class whose point factor
// that parameter needs. The order of the calls below is the priority: if one number is shared by
// Sig1 and Gam1, it stays Sigma because the variance slots are set first.
void build_classes(int p, int n, std::vector<std::uint8_t>& c, int npar) {
  c.assign(static_cast<std::size_t>(npar) + 1, Unset);
  auto& PP = tables::Phase_Parameters;
  auto set = [&](int number, Cls k) {
    // Number 0 means there is nothing to classify here, and a number already classed keeps its
    // first class.
    if (number >= 1 && number <= npar && c[static_cast<std::size_t>(number)] == Unset)
      c[static_cast<std::size_t>(number)] = k;
  };
  auto ph = [&](int slot, Cls k) { set(PP.Number(p, slot, n), k); };
  auto gl = [&](int slot, Cls k) { set(tables::Global_Parameters.Number(slot, n), k); };
  const int npr = tables::Phase_Pattern_Tables(p, n).Npr;
  for (int s : {int(Sig2), int(Sig1), int(Sig0)}) ph(s, Sigma);
  for (int s = Strain1; s < Strain1 + 15; ++s) ph(s, StrainS);
  ph(Z1, Sigma);
  for (int s : {int(Gam2), int(Gam1), int(Gam0), int(LStr)}) ph(s, Gamma);
  ph(LorStr, Xi);
  for (int s = Size1; s < Size1 + 9; ++s) ph(s, Gamma);
  for (int s : {int(G_Zero), int(G_Dtt1), int(G_Dtt2)}) gl(s, Pos);
  for (int s = Shift1; s < Shift1 + 3; ++s) ph(s, Pos);
  ph(Alph0, Alpha);
  ph(Alph1, Alpha);
  ph(Beta0, Beta);
  // For profile 13 this slot holds kappa, which has its own shape derivative, so it cannot share
  // the beta factor.
  ph(Beta1, npr == 13 ? Kappa : Beta);
  if (npr == 10) {
    ph(Alph0t, Alpha);
    ph(Alph1t, Alpha);
    ph(Beta0t, Beta);
    ph(Beta1t, Beta);
    for (int s : {int(G_Zerot), int(G_Dtt1t), int(G_Dtt2t), int(G_Xcross), int(G_Width)}) gl(s, Pos);
  }
  // Cell parameters, propagation vectors and the shift block move the peak through d or directly,
  // so they take the position factor.
  for (int s = Cell_A; s < Cell_A + 6; ++s) ph(s, Pos);
  const auto& line = tables::Phase_Line_Tables(p);
  const int nvk = std::min(std::abs(tables::Phase_Tables(p).Nvk), tables::Max_Vectors_Per_Phase);
  for (int v = 1; v <= nvk; ++v)
    for (int j = 0; j < 3; ++j) set(line.Vk_Number[static_cast<std::size_t>(v)][static_cast<std::size_t>(j)], Pos);
  if (line.ModS != 0)
    for (int s = Shift_Block; s < Shift_Block + 21; ++s) ph(s, Pos);
  // What is left, such as the scale, changes only the intensity and takes the factor 1. The
  // special-reflection corrections also land here unless they share a number with a classed slot;
  // the point sum corrects them separately.
  for (auto& k : c)
    if (k == Unset) k = Def;
}

// The codes of a phase as runs of one class: the point sum scales each run
// by one factor.
std::array<std::array<Class_Runs, tables::Max_Phases + 1>, tables::Max_Patterns + 1> class_runs;

// Made together with the codes, so the runs always describe them.
const std::vector<std::uint8_t>& classes(int p, int n, int npar) {
  // The runs are filled inside this callback, so runs_of is meaningful only after classes has been
  // called for the same phase and pattern.
  return Phase_Classes(class_tables[static_cast<std::size_t>(n)], p, npar, [&](std::vector<std::uint8_t>& c) {
    build_classes(p, n, c, npar);
    Make_Class_Runs(c, class_runs[static_cast<std::size_t>(n)][static_cast<std::size_t>(p)]);
  });
}

const Class_Runs& runs_of(int p, int n) {
  return class_runs[static_cast<std::size_t>(n)][static_cast<std::size_t>(p)];
}

// The TCH width derivatives of each reflection, kept with the widths they
// were formed from: a reflection reaches hundreds of points, and a change of
// any width forms them again.
struct TCH_Memo {
  // NAN compares unequal to everything, so a fresh entry fails the match and is computed on first
  // use.
  float s2 = NAN, gam = NAN, H = NAN;
  float dHG = 1, dHL = 0, deH = 0, deL = 0;
};
std::array<std::vector<TCH_Memo>, tables::Max_Patterns + 1> tch_memo;

// Returns the width derivatives of reflection k, recomputing them only if s2, gam or H differs
// from the stored values. The reference points into a vector that may grow on a later call, so it
// should not be held across calls.
const TCH_Memo& tch_derivatives(int k, int n, float s2, float gam, float H) {
  auto& memo = tch_memo[static_cast<std::size_t>(n)];
  if (static_cast<std::size_t>(k) >= memo.size())
    memo.resize(static_cast<std::size_t>(std::max(k, tables::Run_Dimensions.MaxREFLX)) + 1);
  TCH_Memo& m = memo[static_cast<std::size_t>(k)];
  // Written as a negated equality so that NAN in the stored widths counts as a mismatch.
  if (!(m.s2 == s2 && m.gam == gam && m.H == H)) {
    float des2 = 0.0f;
    Calc_TCH_Derivatives_Var(s2, gam, H, m.dHG, m.dHL, des2, m.deL, m.deH);
    m.s2 = s2;
    m.gam = gam;
    m.H = H;
  }
  return m;
}

void width_line(std::string_view what, float value, int p, float pos, std::string_view fix) {
  runtime::Write_Formatted(Listing, "(A,F8.3,A,I4,A,F14.4,A)", {what, value, " for phase no. ", p, " at TOF:", pos, fix});
}

}  // namespace

// Differentiates H^5 = HG^5 + c1 HG^4 g + c2 HG^3 g^2 + c3 HG^2 g^3 + c4 HG g^4 + g^5 and the
// cubic for eta in q = g/H. H must be the width belonging to s2 and g, and must be above zero
// because it is a divisor. Check: with s2 = 0, H equals g and q = 1, so dH_dHL is 1 and deta_dHL
// is 0.
void Calc_TCH_Derivatives_Var(float s2, float g, float H, float& dH_dHG, float& dH_dHL, float& deta_ds2,
                              float& deta_dHL, float& deta_dH) {
  constexpr float c1 = 2.69269f, c2 = 2.42843f, c3 = 4.47163f, c4 = 0.07842f;
  constexpr float e1 = 1.36603f, e2 = -0.47719f, e3 = 0.11116f;
  // 5.5451775 is 8 ln 2, the ratio of squared FWHM to variance.
  const float HG = std::sqrt(5.5451775f * std::max(s2, 0.0f));
  const float H4 = 5.0f * H * H * H * H;
  const float G2 = HG * HG, G3 = G2 * HG, G4 = G3 * HG, L2 = g * g, L3 = L2 * g, L4 = L3 * g;
  dH_dHG = (5.0f * G4 + 4.0f * c1 * G3 * g + 3.0f * c2 * G2 * L2 + 2.0f * c3 * HG * L3 + c4 * L4) / H4;
  dH_dHL = (c1 * G4 + 2.0f * c2 * G3 * g + 3.0f * c3 * G2 * L2 + 4.0f * c4 * HG * L3 + 5.0f * L4) / H4;
  const float q = g / H;
  const float etap = e1 + 2.0f * e2 * q + 3.0f * e3 * q * q;
  // This is the partial derivative at fixed g, whereas deta_dHL below also includes the change of
  // H with g. The point sum relies on that difference: it multiplies deta_dH by dH/dHG for the
  // variance, but uses deta_dHL as it stands.
  deta_dH = -etap * q / H;
  deta_dHL = etap * (1.0f - q * dH_dHL) / H;
  // 2.7725887 / HG is dHG/ds2, which has no finite value at HG = 0; zero is returned there.
  deta_ds2 = HG > 0.0f ? -etap * q * 2.7725887f * dH_dHG / (H * HG) : 0.0f;
}

// Stops at the first phase that cannot be calculated and describes it in why, which is left
// untouched when the result is true. Phases that do not contribute to the pattern are not tested.
bool Check_Tof_ED_Phases(int n, std::string& why) {
  const int uni = tables::Pattern_Tables(n).Uni;
  for (int p = 1; p <= std::min(tables::Job_Controls.Nph, tables::Max_Phases); ++p) {
    const auto& ppt = tables::Phase_Pattern_Tables(p, n);
    if (ppt.Contribution == 0) continue;
    const int npr = ppt.Npr;
    const bool shape = uni == 1 ? (npr == 7 || npr == 9 || npr == 10 || npr == 13) : (npr == 5 || npr == 7);
    if (!shape) {
      why = runtime::Format_Text("(a,i3,a,i0,a,a,a,i3)",
                                 {" => Phase", p, ": profile function ", npr, " has no shape for ",
                                  uni == 1 ? "time-of-flight" : "energy-dispersive", " data; pattern", n});
      return false;
    }
    const int jbt = tables::Phase_Tables(p).Jbt;
    if (!Profile_Kernel_Known(jbt)) {
      why = runtime::Format_Text("(a,i3,a,i0,a,i3)", {" => Phase", p, ": Jbt = ", jbt,
                                                       " has no structure-factor kernel in this program; pattern", n});
      return false;
    }
  }
  return true;
}

// Works in DERIV as a scratch vector: it is cleared, filled through the add calls and copied to
// the ring row at the end. The derivatives kept are those of position, variance, Lorentzian width
// and so on, times the intensity; the shape part is left to the point sum.
void Calc_Reflections_Tof(int i, int n, bool& negative_gauss, bool& negative_lorentz) {
  auto& R = dimensions::Refinement_Arrays;
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  for (int q = 1; q <= npar; ++q) R.DERIV(q) = 0.0f;
  const auto rc = reflections::Decode_Reflection_Code(R.IREFS(i, n));
  const int p = rc.phase;
  if (p < 1 || p > tables::Max_Phases) return;
  const Profile_Phase ph{p, n};
  const auto& pat = tables::Pattern_Tables(n);
  const auto& irf = tables::IRF_Tables(n);
  const int npr = tables::Phase_Pattern_Tables(p, n).Npr;
  // Ring row, which the point sum finds with the same formula. With MaxOVERL = 100, reflections
  // 150 and 250 both use row 51, so reflections needed at the same time must lie less than
  // MaxOVERL apart.
  const int r = i % tables::Run_Dimensions.MaxOVERL + 1;

  // Special reflection: its five corrections.
  const int block = Special_Block(i, n, p);
  float P[6] = {0, 0, 0, 0, 0, 0};
  if (block != 0)
    for (int j = 1; j <= 5; ++j) P[j] = ph.v(block + j);

  const float S2 = ph.v(Sig2) + irf.Sig2_i, S1 = ph.v(Sig1) + irf.Sig1_i, S0 = ph.v(Sig0) + irf.Sig0_i;
  const float G2 = ph.v(Gam2) + irf.Gamma2_i, G1 = ph.v(Gam1) + irf.Gamma1_i, G0 = ph.v(Gam0) + irf.Gamma0_i;
  float a0 = 0, a1 = 0, b0 = 0, b1 = 0, a0t = 0, b0t = 0, a1t = 0, b1t = 0;
  // Profile 7 has no exponential terms, so its constants stay zero.
  if (npr >= 8) {
    a0 = ph.v(Alph0) + irf.Alpha0_i;
    a1 = ph.v(Alph1) + irf.Alpha1_i;
    b0 = ph.v(Beta0) + irf.Beta0_i;
    b1 = ph.v(Beta1) + irf.Beta1_i;
    a0t = ph.v(Alph0t) + irf.Alpha0t_i;
    b0t = ph.v(Beta0t) + irf.Beta0t_i;
    a1t = ph.v(Alph1t) + irf.Alpha1t_i;
    b1t = ph.v(Beta1t) + irf.Beta1t_i;
  }

  Reflection_Indices ix = Effective_Indices(i, n, p, rc);
  const auto& G = ix.metric;
  const float Q2 = reflections::Form_Value(G, ix.h[0], ix.h[1], ix.h[2]);
  // The negated test also catches NaN, which would pass a plain Q2 <= 0.
  if (!(Q2 > 0.0f) || !std::isfinite(Q2)) {
    Stop_Reflection("1/d^2 is not positive", p, n, ix.h);
    return;
  }
  const float q = std::sqrt(Q2), d = 1.0f / q, d2 = d * d, d4 = d2 * d2;
  const float lambda = gv(G_2Theta, n) * d;

  // Layer broadening along the layer axis.
  float X = 0.0f;
  const int ax = tables::Phase_Tables(p).Layer_Axis;
  if (ax >= 1 && ax <= 3) {
    // Zero-based positions of the two indices across the layer axis: for axis 3 they are 0 and 1.
    // If both round to zero, the reflection lies along the axis and gets no layer broadening.
    const int o1 = ax % 3, o2 = (ax + 1) % 3;
    if (std::lround(ix.h[o1]) != 0 || std::lround(ix.h[o2]) != 0) {
      const float c = tables::Phase_Tables(p).Layer_Cell_Length;
      X = ix.h[ax - 1] * c * c / q;
    }
  }
  const float BX = pat.Dtt1eff * d2 * X;

  Microstructure_Derivatives dst{}, dsz{}, dsh{};
  float V = 0, Ls = 0, Sh = 0;
  STRAIN(n, i, ix.h[0], ix.h[1], ix.h[2], p, V, Q2, G, &dst);
  Calc_Size_Broadening(n, i, 1, ix.h[0], ix.h[1], ix.h[2], p, Ls, Q2, G, &dsz);
  Calc_Hkl_Shift(n, i, 1, ix.h[0], ix.h[1], ix.h[2], p, d, Sh, Q2, G, &dsh);
  // Strain variance turned into a FWHM. It goes to the ring because the point sum needs it for the
  // strain and LorStr factors.
  const float Hs = 2.35482f * std::sqrt(std::fabs(V));
  R.HSS(r) = Hs;

  // Position, alpha and beta.
  float alpha = 0, beta = 0, ne = 0, nt = 0, Te = 0, Tt = 0, Ep = 0, Wc = 0, xc = 0, u13 = 0;
  const float SLI = Run_Value(R.SL_I, i, n), ALFI = Run_Value(R.ALFI, i, n), BETI = Run_Value(R.BETI, i, n);
  switch (npr) {
    case 10: {
      Wc = gv(G_Width, n) + irf.wcross_i;
      xc = gv(G_Xcross, n) + irf.xcross_i;
      // ne and nt weight two laws for position and constants and add up to 1. At q = xc, z is 0
      // and each is about one half; with Wc positive, a larger q makes z negative and moves the
      // weight to ne.
      const float z = Wc * (xc - q);
      ne = 0.5f * peaks::Erfc_Approx(z);
      nt = 1.0f - ne;
      Te = gv(G_Zero, n) + irf.Zero_i + pat.Dtt1eff * d;
      Tt = gv(G_Zerot, n) + irf.Zerot_i + (gv(G_Dtt1t, n) + irf.Dtt1t_i) * d - (gv(G_Dtt2t, n) + irf.Dtt2t_i) * q;
      Ep = peaks::Erfc_Slope(z);
      alpha = 1.0f / (nt * (a0t - a1t * q) + ne * (a0 + a1 * d));
      beta = 1.0f / (nt * (b0t - b1t * q) + ne * (b0 + b1 * d));
      // This position already contains the zero terms, unlike the other profiles, whose zero and
      // Dtt2eff terms are added in the point sum.
      R.REFS(i, 2, n) = P[3] + Sh + ne * Te + nt * Tt;
      break;
    }
    case 9:
      // q is 1/d, so at d = 2 this gives a0 + a1/2 and the next line b0 + b1/16, before the
      // per-reflection offsets.
      alpha = a0 + a1 * q + ALFI;
      beta = b0 + b1 / d4 + BETI;
      R.REFS(i, 2, n) = Sh + SLI + P[3] + pat.Dtt1eff * d;
      break;
    case 13:
      u13 = 1.0f / (a0 + a1 * lambda);
      alpha = u13 + ALFI;
      beta = 1.0f / b0 + BETI;
      R.REFS(i, 2, n) = Sh + SLI + P[3] + pat.Dtt1eff * d;
      break;
    case 7:
      R.REFS(i, 2, n) = Sh + SLI + P[3] + pat.Dtt1eff * d;
      break;
    default:
      break;
  }
  // The point sum reads columns 1, 2, 4, 5 and 6 as H, position, d, alpha and beta. Column 3 is a
  // factor it also uses but which is not set here.
  R.REFS(i, 4, n) = d;
  R.REFS(i, 5, n) = alpha;
  R.REFS(i, 6, n) = beta;

  // Widths.
  const float xi = ph.v(LorStr);
  // Gaussian variance as a polynomial in d^2: S1 goes with d^2, S2 and Z1 with d^4. The layer
  // width is squared and divided by 8 ln 2 to become a variance. xi splits the strain: 0 puts it
  // all here, 1 all in the Lorentzian width below.
  float s2 = P[1] + Run_Value(R.GGI, i, n) + S0 + BX * BX / 5.5451775f +
             d2 * (P[4] + S1 + (S2 + ph.v(Z1)) * d2 + (1.0f - xi) * (1.0f - xi) * V);
  float gam = P[2] + G0 + d * (G1 + ph.v(LStr) + xi * Hs) + d2 * (G2 + P[5] + Ls) + Run_Value(R.CCI, i, n);
  // Has to precede the sign tests, since NaN < 0 is false and would slip through them.
  if (!std::isfinite(s2) || !std::isfinite(gam) || !std::isfinite(alpha) || !std::isfinite(beta)) {
    Stop_Reflection("width or exponential constant is not a number", p, n, ix.h);
    return;
  }
  if (s2 < 0.0f) {
    width_line(" => Square of Gaussian-FWHM <0 :", s2, p, R.REFS(i, 2, n), " Fixing to HG=1.0e-10");
    negative_gauss = true;
    // A small positive variance keeps the square root below real and avoids a division by zero in
    // the derivatives.
    s2 = 1.0e-10f;
  }
  if (gam < 0.0f) {
    width_line(" => Lorentzian-FWHM <0 :", gam, p, R.REFS(i, 2, n), " Fixing to HL=1.0e-10");
    negative_lorentz = true;
    gam = 1.0e-10f;
  }
  R.HALFG(i, n) = s2;
  R.HALFL(i, n) = gam;
  const float HG = 2.35482f * std::sqrt(s2);
  float H = HG, eta = 0.0f;
  // Same threshold as in the point sum. At or below it the peak is purely Gaussian, with H = HG
  // and eta = 0.
  if (gam > 0.001f) peaks::Calc_TCH_Fwhm_Eta(HG, gam, H, eta);
  R.REFS(i, 1, n) = H;
  R.GAM(i, n) = eta;

  // Intensity.
  float magnetic = 0.0f;
  float I = Profile_Structure_Factor(i, n, p, ix, magnetic);
  R.FF(i, n) = I;
  Set_Magnetic_Intensity(i, n, magnetic);
  reflections::Calc_PO_TOF(n, i, p, Q2, Q2 / 4.0f, ix.h, G, I, npar > 0);
  if (!std::isfinite(I)) {
    Stop_Reflection("intensity is not a number", p, n, ix.h);
    return;
  }
  if (npar == 0) return;

  // Sign of the position derivatives: the exponential shapes are called with t - T0, which falls
  // as the position rises, while profile 7 passes t and T0 separately.
  const float s = npr == 7 ? 1.0f : -1.0f;
  const float scale = ph.v(Scale);
  // The point sum multiplies by the scale again, so dividing here leaves the plain intensity: with
  // scale 2 the row holds I/2. The test avoids a division by zero.
  if (scale != 0.0f) ph.add(Scale, I / scale);
  if (npr == 10) {
    // Change of position when z changes, as weight moves between Te and Tt. The chain rule then
    // adds Wc for the crossover position and xc - q for the width.
    const float F = 0.5f * Ep * (Te - Tt);
    Add_Global_Derivative(G_Zero, n, -I * ne);
    Add_Global_Derivative(G_Dtt1, n, -I * ne * d);
    Add_Global_Derivative(G_Zerot, n, -I * nt);
    Add_Global_Derivative(G_Dtt1t, n, -I * nt * d);
    Add_Global_Derivative(G_Dtt2t, n, I * nt * q);
    Add_Global_Derivative(G_Xcross, n, -I * Wc * F);
    Add_Global_Derivative(G_Width, n, -I * (xc - q) * F);
    // alpha and beta are reciprocals, so each derivative is minus the square times that of the
    // denominator. Alph1t and Beta1t enter with a minus sign, which makes their rows positive.
    const float A2 = alpha * alpha, B2 = beta * beta;
    ph.add(Alph0, -A2 * ne * I);
    ph.add(Beta0, -B2 * ne * I);
    ph.add(Alph1, -A2 * ne * d * I);
    ph.add(Beta1, -B2 * ne * d * I);
    ph.add(Alph0t, -A2 * nt * I);
    ph.add(Beta0t, -B2 * nt * I);
    ph.add(Alph1t, A2 * nt * I * q);
    ph.add(Beta1t, B2 * nt * I * q);
  } else {
    Add_Global_Derivative(G_Zero, n, s * I);
    Add_Global_Derivative(G_Dtt1, n, s * I * d);
    // Dtt2 enters the position only for the profiles of this branch, where the point sum adds its
    // d^2 term.
    Add_Global_Derivative(G_Dtt2, n, s * I * d2);
    if (npr == 9) {
      ph.add(Alph0, I);
      ph.add(Beta0, I);
      ph.add(Alph1, I * q);
      ph.add(Beta1, I / d4);
    } else if (npr == 13) {
      const float A2 = alpha * alpha, B2 = beta * beta;
      ph.add(Alph0, -A2 * I);
      ph.add(Beta0, -B2 * I);
      ph.add(Alph1, -lambda * A2 * I);
      ph.add(Beta1, I);  // kappa: its own shape factor
    }
  }
  // These rows hold just the power of d each correction is multiplied by; the point sum supplies
  // the matching variance, Lorentzian or position factor.
  if (block != 0) {
    ph.add(block + 1, I);
    ph.add(block + 2, I);
    ph.add(block + 3, s * I);
    ph.add(block + 4, I * d2);
    ph.add(block + 5, I * d2);
  }
  if (tables::Phase_Line_Tables(p).ModS != 0) Add_Shift_Derivatives(ph, s * I, dsh);
  // M is the derivative of position with respect to Q2, times the intensity and the sign above. As
  // d = Q2^(-1/2), dd/dQ2 is -d^3/2; at d = 2 the position changes by -4 Dtt1eff - 16 Dtt2eff per
  // unit of Q2.
  float M = 0.0f;
  switch (npr) {
    case 9:
    case 13: M = I * d2 * d * (0.5f * pat.Dtt1eff + pat.Dtt2eff * d); break;
    case 7: M = -I * d2 * d * (0.5f * pat.Dtt1eff + pat.Dtt2eff * d); break;
    case 10: {
      const float F = 0.5f * Ep * (Te - Tt);
      // Both laws contribute with their weights. The last term is the shift of the weights
      // themselves, since z depends on q.
      M = I * 0.5f * d2 * d *
          (ne * pat.Dtt1eff + nt * ((gv(G_Dtt1t, n) + irf.Dtt1t_i) + (gv(G_Dtt2t, n) + irf.Dtt2t_i) * q * q) +
           Wc * F * q * q);
      break;
    }
    default: break;
  }
  Add_Metric_Derivatives(ph, ix, M, true);
  ph.add(Sig2, I * d4);
  ph.add(Sig1, I * d2);
  ph.add(Sig0, I);
  ph.add(Z1, I * d4);
  // The strain rows carry one power of d only; the remaining d of the variance term is in the
  // StrainS factor, because the Lorentzian part needs just one.
  for (int j = 0; j < 15; ++j)
    if (dst[static_cast<std::size_t>(j)] != 0.0f) ph.add(Strain1 + j, I * d * dst[static_cast<std::size_t>(j)]);
  ph.add(Gam2, I * d2);
  ph.add(Gam1, I * d);
  ph.add(Gam0, I);
  ph.add(LStr, I * d);
  ph.add(LorStr, I * d);
  for (int j = 0; j < 9; ++j)
    if (dsz[static_cast<std::size_t>(j)] != 0.0f) ph.add(Size1 + j, I * d2 * dsz[static_cast<std::size_t>(j)]);
  // Must come last: DERIV is reused by the next reflection and by the point sum.
  Store_Derivatives(r, npar);
}

// Adds up the calculated intensity at t and builds the point's derivative vector directly in
// DERIV, then hands both on to Finish_Profile_Point. A point without reflections still goes
// through that last call, with a sum of zero.
void Calc_Profile_Sum_Tof(int& i, int n, float t) {
  auto& R = dimensions::Refinement_Arrays;
  const auto& pat = tables::Pattern_Tables(n);
  const auto& irf = tables::IRF_Tables(n);
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  const bool refine = !tables::Calculated_Pattern(pat.Job);
  float* deriv = npar > 0 ? &R.DERIV(1) : nullptr;
  std::fill(deriv, deriv + std::max(npar, 0), 0.0f);
  float Yb = 0.0f;
  const int first = pat.Point_First_Refl, last = pat.Point_Last_Refl;
  const int O = tables::Run_Dimensions.MaxOVERL;
  const float zero = gv(G_Zero, n) + irf.Zero_i;
  // A first index of 0 means no reflection reaches this point, so the loop does not start.
  for (int k = first; first != 0 && k <= last; ++k) {
    const auto rc = reflections::Decode_Reflection_Code(R.IREFS(k, n));
    const int p = rc.phase;
    if (p < 1 || p > tables::Max_Phases || tables::Phase_Pattern_Tables(p, n).Contribution == 0) continue;
    const Profile_Phase ph{p, n};
    const int npr = tables::Phase_Pattern_Tables(p, n).Npr;
    const int r = k % O + 1;
    const float H = R.REFS(k, 1, n), d = R.REFS(k, 4, n), alpha = R.REFS(k, 5, n), beta = R.REFS(k, 6, n);
    const float s2 = R.HALFG(k, n), gam = R.HALFL(k, n), eta = R.GAM(k, n);
    const bool lorentz = gam > 0.001f;
    // Shared state, set anew for each reflection ahead of the shape call so that it never carries
    // over from the previous one.
    peaks::Peak_Shapes.Tof_Lorentz_Active = lorentz;
    // Pure Gaussian values: H follows HG one to one and eta is fixed. A Lorentzian width at or
    // below the threshold thus gets a zero factor in this point.
    float dHG = 1.0f, dHL = 0.0f, deH = 0.0f, deL = 0.0f;
    if (refine && lorentz) {
      const TCH_Memo& m = tch_derivatives(k, n, s2, gam, H);
      dHG = m.dHG;
      dHL = m.dHL;
      deL = m.deL;
      deH = m.deH;
    }
    float T0 = R.REFS(k, 2, n);
    // Added here rather than when the reflection is prepared; profile 10 has its zero terms in the
    // stored position and would count them twice.
    if (npr != 10) T0 += zero + pat.Dtt2eff * d * d;
    // Shape derivatives by slot, as used below: 0 alpha, 1 beta, 2 position, 4 H, 5 eta, 6 kappa.
    // Slots a shape does not fill stay zero, so profile 7 has no alpha or beta contribution.
    std::array<float, 7> rec{};
    float Omega = 0.0f;
    switch (npr) {
      case 9:
      case 10:
        peaks::Tof_Exp_Pv_Peak(t - T0, alpha, beta, H, eta, Omega, lib::Vector_View<float>(rec.data(), 6));
        break;
      case 13: {
        const float kappa = ph.v(Beta1) + irf.Beta1_i;
        peaks::Tof_Moderator_Peak(t - T0, d, alpha, beta, H, eta, kappa, gv(G_2Theta, n), Omega,
                                  lib::Vector_View<float>(rec.data(), 7));
        break;
      }
      case 7: {
        float da1 = 0, da2 = 0;
        peaks::Asym_PV_Peak(eta, H, 0.0f, 0.0f, t, T0, rec[2], rec[4], rec[5], da1, da2, Omega, false, false);
        break;
      }
      default:
        break;
    }
    const float Yk = ph.v(Scale) * R.REFS(k, 3, n) * Omega;
    Yb += R.FF(k, n) * R.CORR(k, n) * Yk;
    // A negligible peak still counts in the sum but adds no derivatives, which also keeps Omega
    // from being a tiny divisor below.
    if (!refine || npar <= 0 || Omega <= 1.0e-10f) continue;

    std::array<float, N_Cls> f{};
    f[Def] = 1.0f;
    // Factors are relative to Omega because Yk already contains it: with Omega 0.5 and a slope of
    // 0.1 the factor is 0.2, and multiplying by Yk brings back 0.1 times the scale and correction.
    f[Pos] = rec[2] / Omega;
    f[Alpha] = rec[0] / Omega;
    f[Beta] = rec[1] / Omega;
    f[Kappa] = npr == 13 ? rec[6] / Omega : 0.0f;
    f[Gamma] = (rec[5] * deL + rec[4] * dHL) / Omega;
    const float sig = std::sqrt(s2);
    // 1.17741 / sig is dHG/ds2. H reaches the shape both directly and through eta, hence the two
    // terms in the bracket.
    f[Sigma] = sig > 0.0f ? (1.17741f / sig) * dHG * (deH * rec[5] + rec[4]) / Omega : 0.0f;
    const float Hs = R.HSS(r), xi = ph.v(LorStr);
    // Without strain broadening both factors stay zero, avoiding a division by Hs. Otherwise each
    // joins a Lorentzian and a Gaussian part, weighted by how xi splits the strain.
    if (Hs >= 1.0e-10f) {
      f[StrainS] = xi * 2.7725887f * f[Gamma] / Hs + f[Sigma] * (1.0f - xi) * (1.0f - xi) * d;
      const float v = Hs / 2.35482f;
      f[Xi] = Hs * f[Gamma] - 2.0f * (1.0f - xi) * f[Sigma] * v * v * d;
    }
    std::array<float, N_Cls> g;
    for (int c = 0; c < N_Cls; ++c) g[static_cast<std::size_t>(c)] = Yk * f[static_cast<std::size_t>(c)];
    // Called before runs_of so that the runs exist for this phase and pattern.
    const auto& cls = classes(p, n, npar);
    const float* ds = Stored_Derivatives(r);
    Add_Class_Runs(deriv, ds, runs_of(p, n), g);
    const int block = Special_Block(k, n, p);
    if (block != 0) {
      // Factor each of the five corrections really needs, in the order of the block.
      static constexpr Cls own[5] = {Sigma, Gamma, Pos, Sigma, Gamma};
      for (int j = 0; j < 5; ++j) {
        const int L = tables::Phase_Parameters.Number(p, block + 1 + j, n);
        if (L < 1 || L > npar) continue;
        const auto c = cls[static_cast<std::size_t>(L)];
        const bool sig_row = c == Sigma && [&] {
          for (int s : {int(Sig2), int(Sig1), int(Sig0)})
            if (tables::Phase_Parameters.Number(p, s, n) == L) return true;
          return false;
        }();
        if (sig_row) continue;  // the variance rows are tested before the block
        // Add_Class_Runs has already added this row with the factor of its class, so only the
        // difference is added: a row classed Def ends up with g[own[j]] in place of g[Def].
        deriv[L - 1] += ds[L - 1] * (g[own[j]] - g[c]);
      }
    }
  }
  if (npar > 0 && !refine) std::fill(deriv, deriv + npar, 0.0f);
  Finish_Profile_Point(i, n, t, Yb);
}

// Passes the two stages to the common point loop, which runs them for the pattern.
void Calc_Pattern_Tof(int n, bool& negative_gauss, bool& negative_lorentz) {
  Run_Profile_Points(n, Pattern_Routines{Calc_Reflections_Tof, Calc_Profile_Sum_Tof}, negative_gauss, negative_lorentz);
}

}  // namespace qv::cycle
