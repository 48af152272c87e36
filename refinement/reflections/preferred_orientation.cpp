/*
 * Multiplies a reflection's intensity by its combined correction and, when asked, turns the
 * kernel's derivatives into those of the corrected intensity. The three entry routines, one per
 * kind of pattern, share a path: work out the orientation factor, form the product with the other
 * factors, store it, then add the derivatives of the correction's own parameters. That order
 * matters, because storing rescales the whole of DERIV and the added terms are computed from the
 * already corrected intensity. Equivalent reflections come from the phase's space group, and the
 * time-of-flight absorption needs the coefficients set beforehand for the bank.
 */
#include "refinement/reflections/preferred_orientation.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/reflections/intensity_corrections.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::reflections {
namespace {

// Phase-parameter slots.
constexpr int Bov_Slot = 2, Pref1_Slot = 12, Pref2_Slot = 13;
constexpr int MD_First_Slot = 85;  // G1 of direction d at 85 + 2(d-1), its fraction one above
constexpr int Ext_TOF_Slot = 17, Abs1_Slot = 41, Abs2_Slot = 42;
// Global slots.
constexpr int P0_Slot = 10, Cp_Slot = 11, Tau_Slot = 12, Ratio_Slot = 13, Bank_Slot = 9;

constexpr float Half_Pi2 = 2.4674013f;  // (pi/2)^2
constexpr int Max_Dirs = tables::Max_March_Dollase_Axes;

float pv(int p, int s, int n) { return tables::Phase_Parameters.Value(p, s, n); }
void add_phase(int p, int s, int n, float d) {
  dimensions::add_slot_derivative(tables::Phase_Parameters.Number(p, s, n), tables::Phase_Parameters.Code(p, s, n), d);
}
void add_global(int s, int n, float d) {
  dimensions::add_slot_derivative(tables::Global_Parameters.Number(s, n), tables::Global_Parameters.Code(s, n), d);
}
int npar() { return tables::Job_Controls.Number_Of_Refined_Parameters; }

// Callers do not count on this ending the run: they carry on with a defined state or return early
// if it comes back.
void stop_line(std::string_view text) { run_services::Stop_Warning_Box(text, 1); }

void stop_named(std::string_view what, int p, int n, const float h[3]) {
  stop_line(runtime::Format_Text("(a,a,i3,a,i3,a,3f8.3)",
                                 {" => ", what, p, " in pattern", n, " at hkl:", h[0], h[1], h[2]}));
}

// cos^2 of the angle between h and s (squared length ss) in the form G.
float cos2_angle(const Reciprocal_Form& G, const float h[3], const std::array<float, 3>& s, float ss, float Q2) {
  const float den = Q2 * ss;
  // The negated test catches a zero length and a NaN alike, and the direction is then treated as
  // perpendicular. Otherwise the squared product over the squared lengths gives the cosine: a
  // product of 1 with Q2 = 4 and ss = 1 gives 0.25, or 60 degrees.
  if (!(den > 0.0f)) return 0.0f;
  const float c = Form_Product(G, h[0], h[1], h[2], s);
  return c * c / den;
}

struct MD_Term {
  float m = 0.0f, dm = 0.0f;  // t^-3/2 and its derivative with respect to G1
};

// G1 must be above 0, which the callers check. G1 = 1 gives t = 1 and m = 1, no preferred
// orientation. With G1 = 2 and cos2 = 1, t = 4, m = 0.125 and dm = -1.5 * 0.125 / 4 * 4 = -0.1875.
MD_Term md_term(float G1, float cos2) {
  // The absolute value absorbs rounding that takes cos2 slightly above 1.
  const float sn = std::fabs(1.0f - cos2);
  const float t = G1 * G1 * cos2 + sn / G1;
  MD_Term r;
  r.m = 1.0f / (t * std::sqrt(t));
  r.dm = -1.5f * r.m / t * (2.0f * G1 * cos2 - sn / (G1 * G1));
  return r;
}

// The number of equivalent reflections the average runs over.
int equivalents(int p, bool own_operators) {
  const auto& g = tables::Phase_Tables(p).Space_Group;
  const int nr = g.Num_Reduced_Ops;
  int N = nr * g.Centrosymmetry;
  // A Centrosymmetry of 0 counts as a factor of 2: with 4 reduced operators N becomes 8. A phase
  // with its own operators uses the 4 alone.
  if (N == 0) N = 2 * nr;
  if (own_operators) N = nr;
  // At least 1, because md_average divides by N, and at most the number of stored operators,
  // because it indexes them.
  return std::clamp(N, 1, std::max(1, static_cast<int>(g.Ops.size())));
}

// The March-Dollase average over N equivalents of h (nphi > 0: each term the
// mean over the azimuth at sin(theta) = x).
MD_Term md_average(int p, float G1, const std::array<float, 3>& s, float ss, const float h[3],
                   const Reciprocal_Form& G, float Q2, int N, int nphi, float x) {
  const auto& ops = tables::Phase_Tables(p).Space_Group.Ops;
  MD_Term sum;
  for (int o = 0; o < N; ++o) {
    float hp[3] = {h[0], h[1], h[2]};
    // With no operators stored, N is 1 and h itself is used. Otherwise h is multiplied as a row
    // vector from the left, so the sum runs over the rows of the rotation.
    if (!ops.empty()) {
      const auto& op = ops[static_cast<std::size_t>(o)];
      for (int i = 1; i <= 3; ++i)
        hp[i - 1] = h[0] * static_cast<float>(op.Rotation(1, i)) + h[1] * static_cast<float>(op.Rotation(2, i)) +
                    h[2] * static_cast<float>(op.Rotation(3, i));
    }
    const float cos2 = cos2_angle(G, hp, s, ss, Q2);
    if (nphi <= 0) {
      const MD_Term t = md_term(G1, cos2);
      sum.m += t.m;
      sum.dm += t.dm;
    } else {
      MD_Term az;
      const float x2 = x * x;
      for (int m = 1; m <= nphi; ++m) {
        // The steps m = 1..nphi cover the full circle once, ending at 2 pi and leaving out 0, so
        // no azimuth is counted twice.
        const float phi = 6.2831855f * static_cast<float>(m) / static_cast<float>(nphi);
        const float sp = std::sin(phi);
        // Replaces cos2 by its value at this azimuth before the term is taken. The average must be
        // over the terms and not over cos2, since the term is not linear in it.
        const MD_Term t = md_term(G1, cos2 * x2 + std::fabs(1.0f - cos2) * std::fabs(1.0f - x2) * sp * sp);
        az.m += t.m;
        az.dm += t.dm;
      }
      sum.m += az.m / static_cast<float>(nphi);
      sum.dm += az.dm / static_cast<float>(nphi);
    }
  }
  sum.m /= static_cast<float>(N);
  sum.dm /= static_cast<float>(N);
  return sum;
}

// The preferred-orientation factor and its derivatives.
struct PO_Result {
  float PO = 1.0f;
  // Stays false when no model was evaluated; PO is then 1 and no orientation derivatives are
  // added.
  bool active = false;
  float dG1 = 0.0f, dG2 = 0.0f;
  // Zero means the single-axis pair dG1 and dG2 holds the derivatives; above zero, the arrays per
  // direction do.
  int nd = 0;
  std::array<float, Max_Dirs + 1> dG1_i{}, df_i{};
};

float exp_alpha2(float cos2, float limit) {
  // Near cos2 = 0 the quotient below would divide by zero, so the limit for a right angle is
  // returned. Otherwise the angle comes from its tangent: cos2 = 0.5 gives pi/4, squared about
  // 0.617.
  if (std::fabs(cos2) < limit) return Half_Pi2;
  const float a = std::atan(std::sqrt(std::fabs((1.0f - cos2) / cos2)));
  return a * a;
}

// The factor may be left out only if both parameters are zero and neither is refined. A refined
// parameter that stands at zero still needs its derivative, or it could not move.
bool skip_po(int p, int n) {
  auto& P = tables::Phase_Parameters;
  return std::fabs(pv(p, Pref1_Slot, n)) < 1.0e-7f && P.Number(p, Pref1_Slot, n) == 0 &&
         std::fabs(pv(p, Pref2_Slot, n)) < 1.0e-7f && P.Number(p, Pref2_Slot, n) == 0;
}

// Models 0 to 3 (nphi_model: model 3 integrates over the azimuth); `ok`
// false after a stop that returned.
PO_Result po_factor(int n, int p, int nor, float Q2, const float h[3], const Reciprocal_Form& G, float x,
                    int N, float alpha_limit, bool& ok) {
  PO_Result r;
  ok = true;
  const auto& pp = tables::Phase_Pattern_Tables(p, n);
  const auto& ppl = tables::Phase_Line_Tables(p, n);
  const float G1 = pv(p, Pref1_Slot, n), G2 = pv(p, Pref2_Slot, n);
  if (nor == 0) {
    const float a2 = exp_alpha2(cos2_angle(G, h, pp.Pr, ppl.Pref_Length2, Q2), alpha_limit);
    const float E = std::exp(G1 * a2);
    // G2 is the fraction without preferred orientation, and G2 = 1 gives PO = 1 whatever G1 is.
    // The two lines below are the derivatives of this expression.
    r.PO = G2 + (1.0f - G2) * E;
    r.dG1 = a2 * (1.0f - G2) * E;
    r.dG2 = 1.0f - E;
  } else if (nor == 1) {
    // Written as a negated test so that a NaN is refused too.
    if (!(G1 > 0.0f)) {
      stop_named("March-Dollase G1 <= 0 for phase", p, n, h);
      ok = false;
      return r;
    }
    const MD_Term M = md_average(p, G1, pp.Pr, ppl.Pref_Length2, h, G, Q2, N, 0, x);
    r.PO = G2 + (1.0f - G2) * M.m;
    r.dG1 = (1.0f - G2) * M.dm;
    r.dG2 = 1.0f - M.m;
  } else {
    const int nd = std::clamp(ppl.naxes, 0, Max_Dirs);
    r.nd = nd;
    std::array<float, Max_Dirs + 1> f{}, M{};
    float others = 0.0f;
    for (int d = 1; d < nd; ++d) {
      f[static_cast<std::size_t>(d)] = pv(p, MD_First_Slot + 2 * (d - 1) + 1, n);
      others += f[static_cast<std::size_t>(d)];
    }
    // The last fraction is not a parameter but what the others leave over: 0.5 and 0.3 for two
    // directions give the third 0.2. Nothing here limits it to positive values.
    if (nd >= 1) f[static_cast<std::size_t>(nd)] = 1.0f - others;
    r.PO = 0.0f;
    // Zero steps select the plain term in md_average; model 3 needs at least one step because the
    // sum is divided by the count.
    const int nphi = nor == 3 ? std::max(1, ppl.N_Int_steps) : 0;
    for (int d = 1; d <= nd; ++d) {
      const auto dd = static_cast<std::size_t>(d);
      const float G1d = pv(p, MD_First_Slot + 2 * (d - 1), n);
      if (!(G1d > 0.0f)) {
        stop_named("March-Dollase G1 <= 0 (one direction) for phase", p, n, h);
        ok = false;
        return PO_Result{};
      }
      const MD_Term t = md_average(p, G1d, ppl.Pref_Hkl[dd], ppl.Pref_Hkl_Length2[dd], h, G, Q2, N, nphi, x);
      M[dd] = t.m;
      r.PO += f[dd] * t.m;
      r.dG1_i[dd] = f[dd] * t.dm;
    }
    // Raising one fraction lowers the last by the same amount, so the derivative is the difference
    // of the two averages.
    for (int d = 1; d < nd; ++d) r.df_i[static_cast<std::size_t>(d)] = M[static_cast<std::size_t>(d)] - M[static_cast<std::size_t>(nd)];
    // With no directions the sum is empty and would wipe out the intensity, so the factor is set
    // back to 1.
    if (nd == 0) r.PO = 1.0f;
  }
  r.active = true;
  return r;
}

void add_po_derivatives(int p, int n, const PO_Result& r, float I) {
  if (!r.active || r.PO == 0.0f) return;
  const float u = I / r.PO;
  if (r.nd == 0) {
    add_phase(p, Pref1_Slot, n, r.dG1 * u);
    add_phase(p, Pref2_Slot, n, r.dG2 * u);
    return;
  }
  for (int d = 1; d <= r.nd; ++d) {
    add_phase(p, MD_First_Slot + 2 * (d - 1), n, r.dG1_i[static_cast<std::size_t>(d)] * u);
    // The last direction has no fraction of its own to refine, so its derivative is already spread
    // over the others.
    if (d < r.nd) add_phase(p, MD_First_Slot + 2 * (d - 1) + 1, n, r.df_i[static_cast<std::size_t>(d)] * u);
  }
}

// CORR = C, I *= C and DERIV(1..NPAR) *= C; false (nothing stored) when C
// is not a finite number.
bool store(int n, int j, int p, const float h[3], float C, float& I, bool derivatives) {
  if (!std::isfinite(C)) {
    stop_named("Intensity correction is not a number for phase", p, n, h);
    return false;
  }
  auto& R = dimensions::Refinement_Arrays;
  if (R.CORR.allocated()) R.CORR(j, n) = C;
  I *= C;
  if (derivatives && npar() > 0)
    for (int q = 1; q <= npar(); ++q) R.DERIV(q) *= C;
  return true;
}

}  // namespace

float Second_Wavelength_Weight(int n) {
  const auto& gp = tables::Global_Parameters;
  return gp.Number(Ratio_Slot, n) != 0 ? gp.Value(Ratio_Slot, n) : tables::Pattern_Tables(n).Ratio;
}

void Calc_PO(int n, int k, int j, int p, float Q2, float s2, const float h[3], const Reciprocal_Form& G,
             float x, float& I, bool derivatives) {
  const auto& pat = tables::Pattern_Tables(n);
  const int nor = pat.Nor;
  if (nor < 0 || nor > 3) stop_line(" Illegal value of NORI  ");
  PO_Result po;
  // Models 2 and 3 are evaluated even when the first two slots are zero, because their parameters
  // live in the slots from 85 on. An illegal model leaves PO at 1 should the stop return.
  if (nor >= 0 && nor <= 3 && !(skip_po(p, n) && nor < 2)) {
    const auto& ph = tables::Phase_Tables(p);
    const bool own = ph.Isy != 0 && ph.Spg_Symbol_Kind == 2;
    bool ok = true;
    po = po_factor(n, p, nor, Q2, h, G, x, equivalents(p, own), 1.0e-8f, ok);
    if (!ok) return;
  }
  // s2 is 1 / (4 d^2), so a factor of 1 at d = 1 A gives exp(-0.5), about 0.61.
  const float TB = std::exp(-2.0f * pv(p, Bov_Slot, n) * s2);
  const bool micro = (pat.MORE == 1 || pat.MORE == 3) &&
                     (pat.Ilo == 0 || pat.Ilo == 3 || pat.Ilo == -1 || pat.Ilo == -2) && (pat.Job == 0 || pat.Job == 2);
  float SR = 1.0f, a = 0.0f, sx = 1.0f;
  const auto& gp = tables::Global_Parameters;
  if (micro) {
    sx = std::sqrt(x);
    a = gp.Value(Tau_Slot, n) / sx;
    // The loss has a constant part and one that varies with angle through a. At x = 0, a is not
    // finite, and store then refuses the product.
    SR = 1.0f - gp.Value(P0_Slot, n) - gp.Value(Cp_Slot, n) * a * (1.0f - a);
  }
  const float w = k == 2 ? Second_Wavelength_Weight(n) : 1.0f;
  const float C = TB * po.PO * SR * w;
  if (!store(n, j, p, h, C, I, derivatives)) return;
  if (!derivatives || npar() <= 0) return;
  add_phase(p, Bov_Slot, n, -2.0f * s2 * I);
  add_po_derivatives(p, n, po, I);
  if (k == 2 && w != 0.0f) add_global(Ratio_Slot, n, I / w);
  if (micro && SR != 0.0f) {
    add_global(P0_Slot, n, -I / SR);
    add_global(Cp_Slot, n, -a * (1.0f - a) * I / SR);
    // Derivative of a (1 - a) by a, which is 1 - 2a, times 1 / sx for the step from the parameter
    // to a.
    add_global(Tau_Slot, n, -gp.Value(Cp_Slot, n) * (1.0f - 2.0f * a) / sx * I / SR);
  }
}

void Calc_PO_TOF(int n, int j, int p, float Q2, float s2, const float h[3], const Reciprocal_Form& G, float& I,
                 bool derivatives) {
  const auto& pat = tables::Pattern_Tables(n);
  const int nor = pat.Nor;
  // Model 3 has its own message, and neither it nor an illegal model reaches po_factor; PO then
  // stays 1.
  if (nor == 3) stop_line(" Illegal value of NORI for TOF ");
  else if (nor < 0 || nor > 3) stop_line(" Illegal value of NORI  ");
  PO_Result po;
  if (nor >= 0 && nor <= 2 && !(skip_po(p, n) && nor < 2)) {
    bool ok = true;
    // The sin(theta) argument is passed as 0 because it matters only to the azimuthal model, which
    // cannot get here.
    po = po_factor(n, p, nor, Q2, h, G, 0.0f, equivalents(p, false), 1.0e-8f, ok);
    if (!ok) return;
  }
  const float TB = std::exp(-2.0f * pv(p, Bov_Slot, n) * s2);
  auto& R = dimensions::Refinement_Arrays;
  const float G9 = tables::Global_Parameters.Value(Bank_Slot, n);
  const float d = R.REFS.allocated() ? R.REFS(j, 4, n) : (Q2 > 0.0f ? 1.0f / std::sqrt(Q2) : 0.0f);
  const float lam = G9 * d;
  const float A1 = pv(p, Abs1_Slot, n), A2 = pv(p, Abs2_Slot, n);
  const auto& c = Abscor_Coeffs;
  float T = 1.0f, dA1 = 0.0f, dA2 = 0.0f;  // d ln T / d A
  switch (pat.Iabscor) {
    case 1: {
      // T = (1 - exp(-2x)) / (2x). For x = 0.5 this is about 0.632 and its logarithmic derivative
      // (0.368 / 0.632 - 1) / 0.5 is about -0.84.
      const float xx = A1 * lam + A2;
      if (xx > 0.001f) {
        // expm1: 1 - exp(-2x) loses its digits near the switch at x = 0.001.
        const float e2 = std::exp(-2.0f * xx);
        T = -std::expm1(-2.0f * xx) / (2.0f * xx);
        dA2 = (e2 / T - 1.0f) / xx;
      } else {
        // Series of the same expression for small x, 1 - x + 2x^2/3, which also covers x = 0 where
        // the closed form is 0/0.
        T = 1.0f - xx * (1.0f - 2.0f * xx / 3.0f);
        dA2 = (4.0f * xx / 3.0f - 1.0f) / T;
      }
      // x is A1 lam + A2, so the derivative by A1 is lam times the one by A2.
      dA1 = lam * dA2;
      break;
    }
    case 2: {
      const float xx = A1 * lam;
      T = std::exp(-(c[1] + c[2] * xx) * xx);
      dA1 = -lam * (c[1] + 2.0f * c[2] * xx);
      break;
    }
    case 3:
      T = std::exp(-A1 * lam);
      dA1 = -lam;
      break;
    case 4: {
      const float xx = A1 * lam;
      // Same switch at 3 as in the constant-wavelength cylinder case. At xx = 3, b is 1 and the
      // second form gives c[7].
      if (xx < 3.0f) {
        T = std::exp(-xx * (c[3] + xx * (c[4] + xx * (c[5] + xx * c[6]))));
        dA1 = -lam * (c[3] + 2.0f * c[4] * xx + 3.0f * c[5] * xx * xx + 4.0f * c[6] * xx * xx * xx);
      } else {
        const float b = 1.0f + c[8] * (xx - 3.0f);
        T = c[10] + (c[7] - c[10]) / std::pow(b, c[9]);
        dA1 = -lam * c[8] * c[9] * (c[7] - c[10]) / (T * std::pow(b, c[9] + 1.0f));
      }
      break;
    }
    default:
      break;
  }
  const float Ex = pv(p, Ext_TOF_Slot, n);
  float E = 1.0f, dEx = 0.0f;  // d ln E / d Ex
  // With Ex at or below zero E stays 1, and no extinction derivative is added at the end either.
  if (Ex > 0.0f) {
    const float Vc = tables::Phase_Cell[static_cast<std::size_t>(p)].Volume;
    const float F = R.FF.allocated() ? R.FF(j, n) : 0.0f;
    const float r = Vc > 0.0f ? lam / Vc : 0.0f;
    const float dy = F * r * r;  // dy / dEx
    const float y = Ex * dy;
    const float EB = 1.0f / std::sqrt(1.0f + y);
    float EL, dEL;
    // The series in y serves below 1 and the expansion in 1/y above, as neither form holds over
    // the whole range. dEL is the derivative of whichever form was taken.
    if (y < 1.0f) {
      EL = 1.0f - y / 2.0f + y * y / 4.0f - 5.0f * y * y * y / 48.0f;
      dEL = -0.5f + y / 2.0f - 15.0f * y * y / 48.0f;
    } else {
      const float q = std::sqrt(2.0f / (3.1415927f * y));
      const float S = 1.0f - 1.0f / (8.0f * y) - 3.0f / (128.0f * y * y) - 15.0f / (1024.0f * y * y * y);
      const float dS = 1.0f / (8.0f * y * y) + 6.0f / (128.0f * y * y * y) + 45.0f / (1024.0f * y * y * y * y);
      EL = q * S;
      dEL = -0.5f * q / y * S + q * dS;
    }
    // G9 is 2 sin(theta), so f is sin^2(theta): it weights EB, and the remaining cos^2(theta)
    // weights EL.
    const float f = G9 * G9 / 4.0f;
    E = EL + (EB - EL) * f;
    const float dEB = -0.5f * EB * EB * EB;
    // Chain rule through y, divided by E to make it logarithmic, so that the final step needs only
    // the corrected intensity.
    dEx = (dEL + (dEB - dEL) * f) * dy / E;
  }
  const float C = T * po.PO * TB * E;
  if (!store(n, j, p, h, C, I, derivatives)) return;
  if (!derivatives || npar() <= 0) return;
  add_phase(p, Bov_Slot, n, -2.0f * s2 * I);
  add_po_derivatives(p, n, po, I);
  // Slots are touched only for the absorption models that use them; the second one belongs to
  // model 1 alone.
  if (pat.Iabscor >= 1 && pat.Iabscor <= 4) add_phase(p, Abs1_Slot, n, dA1 * I);
  if (pat.Iabscor == 1) add_phase(p, Abs2_Slot, n, dA2 * I);
  if (Ex > 0.0f) add_phase(p, Ext_TOF_Slot, n, dEx * I);
}

void Calc_PO_ED(int n, int j, int p, float Q2, float s2, const float h[3], const Reciprocal_Form& G, float& I,
                bool derivatives) {
  const int nor = tables::Pattern_Tables(n).Nor;
  PO_Result po;
  // Comes before the test of the model, so with both parameters zero and unrefined no message
  // about Nor is given.
  if (!skip_po(p, n)) {
    if (nor == 2) {
      stop_line(" P.Orient. Model not available ");
    } else if (nor != 0 && nor != 1) {
      stop_line(" Illegal value of NORI  ");
    } else {
      bool ok = true;
      // N = 1 takes the reflection by itself instead of averaging over its equivalents. With a
      // single term the rotation used is that of the first stored operator.
      po = po_factor(n, p, nor, Q2, h, G, 0.0f, 1, 1.0e-7f, ok);
      if (!ok) return;
    }
  }
  const float C = std::exp(-2.0f * pv(p, Bov_Slot, n) * s2) * po.PO;
  if (!store(n, j, p, h, C, I, derivatives)) return;
  if (!derivatives || npar() <= 0) return;
  add_phase(p, Bov_Slot, n, -2.0f * s2 * I);
  add_po_derivatives(p, n, po, I);
}

// Follows the conditions of the calculation, so it refuses what po_factor would stop on: model 1
// is passed over when skip_po holds, and the direction count is clamped in the same way. The first
// failure ends the check, and `why` is left untouched on success.
bool Check_March_Dollase(int p, int n, std::string& why) {
  const int nor = tables::Pattern_Tables(n).Nor;
  auto fail = [&](std::string_view what) {
    why = runtime::Format_Text("(a,a,a,i3,a,i3)", {" => March-Dollase ", what, " <= 0 for phase", p, " in pattern", n});
    return false;
  };
  if (nor == 1 && !skip_po(p, n) && !(pv(p, Pref1_Slot, n) > 0.0f)) return fail("G1");
  if (nor == 2 || nor == 3) {
    const int nd = std::clamp(tables::Phase_Line_Tables(p, n).naxes, 0, Max_Dirs);
    for (int d = 1; d <= nd; ++d)
      if (!(pv(p, MD_First_Slot + 2 * (d - 1), n) > 0.0f))
        return fail(runtime::Format_Text("(a,i1)", {"G1 of direction ", d}));
  }
  return true;
}

}  // namespace qv::reflections
