/*
 * Writes the size and strain analysis of a pattern's reflections to the text unit Mic_Unit: an
 * explanatory header for a phase, then a row per reflection. For a reflection, the instrumental
 * widths are first removed from the observed ones, and a negative remainder ends the work with a
 * short "Resolution limited" row. Otherwise the size and strain widths are rebuilt from the phase
 * parameters, not from that remainder, and turned into an apparent size and a maximum strain.
 * Those two are added to running sums owned by the caller, which must set them to zero before the
 * first reflection.
 */
#include "refinement/pattern_files/microstructure.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/profile_kernels.h"
#include "refinement/cycle/size_broadening.h"
#include "refinement/cycle/strain.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reciprocal_form.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_stamps.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "library/peaks/tch_widths.h"

namespace qv::pattern_files {
namespace {

constexpr float Pi = 3.14159265f;
constexpr float Root_Pi_Ln2 = 2.1289341f;  // sqrt(pi / ln 2)
// Phase slots: U, the six reciprocal-metric parameters, X, Y, the
// anisotropic Lorentzian fraction z and the isotropic Gaussian size IG.
constexpr int U_Slot = 3, Metric_Slot = 6, X_Slot = 15, Y_Slot = 16, Z_Slot = 33, IG_Slot = 34;

void line(std::string_view text) { runtime::Write_Formatted(Mic_Unit, "(A)", {text}); }
void line2(std::string_view a, std::string_view b) { runtime::Write_Formatted(Mic_Unit, "(A,A)", {a, b}); }

// Integral breadth of a pseudo-Voigt of full width H and Lorentzian fraction eta. It runs from
// 1.0645 H for a pure Gaussian (eta 0) to 1.5708 H for a pure Lorentzian (eta 1); H 0.2 with eta
// 0.5 gives about 0.254. The result has the unit of H.
float breadth(float H, float eta) { return 0.5f * H / (eta / Pi + (1.0f - eta) / Root_Pi_Ln2); }

}  // namespace

void Write_Microstructure_Header(int phase, int pattern) {
  const int uni = tables::Pattern_Tables(pattern).Uni;
  if (uni == 1) {
    line("!   Microstructural analysis not available at present for T.O.F.");
    return;
  }
  // Uni 1 has already left with its one-line notice; any other nonzero Uni writes nothing at all.
  if (uni != 0) return;
  line("!  MICRO-STRUCTURAL ANALYSIS FROM QUORVANE (still under development!)");
  line("!  ==================================================================");
  runtime::Write_Formatted(Mic_Unit, "(2(A,I3),1X,A30)",
                           {"!  Pattern No:", pattern, " Phase No: ", phase, tables::Phase_Tables(phase).Name});
  // The code in all its 512 characters and the 70-character date text.
  line2("!  Code of PCR-file: ", tables::Run_File_Names.File_Code().view());
  line2("!  Date and Time   : ", run_services::Date_Time_Line.view());
  line("!  Micro-structural analysis based in the parameters used in the input control file PCR");
  line2("!  The values are given for each individual reflection in order to take into account",
        " eventual anisotropic broadening");
  line2("!  In some cases the comment \"<- Resolution limited\" appears, this means that the ",
        "reflection is not broadened");
  for (const char* t :
       {"!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk",
        "!  If negative values for HG^2 or HL are calculated, the resolution may be wrong", "!   ",
        "!  A summary of Micro-structural model is given at the end of the file.",
        "!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable",
        "!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000",
        "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
        "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)",
        "!  The strain here correspond to 1/4 of the apparent strain defined by Stokes and Wilson",
        "!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ",
        "!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ", "!",
        "!  An apparent size equal to 99999 means no size broadening", "!  The following items are output:",
        "!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ",
        "!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ",
        "!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ", "!      ",
        "!     \"beta\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)  ",
        "!     For internal calculations we use beta_TCH  (see below)  ", "!      "})
    line(t);
  line2("!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed",
        " pseudo-Voigt profile ");
  for (const char* t :
       {"!      ", "!     The apparent sizes/strains are calculated for each reflection using the formula:  ", "!      ",
        "!      App-size (Angstroms) =  1/(Beta-size)",
        "!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)", "!      ",
        "!      (Beta-size) is obtained from the size parameters contributing to the FWHM:",
        "!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)",
        "!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ",
        "!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ",
        "!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ",
        "!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ", "!      ",
        "!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated",
        "!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))", "!      ",
        "!      The standard deviations appearing in the global average apparent size and strain is",
        "!      calculated using the different reciprocal lattice directions. ",
        "!      It is a measure of the degree of anisotropy, not of the estimated error!", "!      "})
    line(t);
  // These titles must follow the field order and widths of the row formats at the end of
  // Write_Microstructure_File.
  line2("!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo",
        "  App-size Max-strain    h     k     l     twtet/TOF       HpVo     eta     Icalc     Iobs   Beta_TCH");
}

// Handles reflection r of pattern n. The sums are only added to, while the two flags are set
// afresh on each call: 1 means that this reflection gave nothing to the matching sum, so the
// caller can leave it out of the count when averaging.
void Write_Microstructure_File(int n, int r, float Icalc, float Iobs, double& size_sum, double& strain_sum,
                               double& size_sq_sum, double& strain_sq_sum, int& no_size, int& no_strain) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  no_size = no_strain = 0;
  const auto rc = reflections::Decode_Reflection_Code(R.IREFS(r, n));
  // The clamped phase keeps the table lookups below in range; use p, not rc.phase, as an index.
  const int p = std::clamp(rc.phase, 1, tables::Max_Phases);
  auto pv = [&](int slot) { return tables::Phase_Parameters.Value(p, slot, n); };
  const reflections::Reciprocal_Form G =
      reflections::Make_Reciprocal_Form(pv(Metric_Slot), pv(Metric_Slot + 1), pv(Metric_Slot + 2),
                                        pv(Metric_Slot + 3), pv(Metric_Slot + 4), pv(Metric_Slot + 5));
  const int ivk = R.IHKL.allocated() ? R.IHKL(r, n) : 0;
  const float HpVo = R.REFS(r, 1, n), tth = R.REFS(r, 2, n), d = R.REFS(r, 4, n), eta = R.GAM(r, n);
  float HGo = R.HALFG(r, n);
  const float HLo = R.HALFL(r, n);
  // A zero d gives s 0 instead of a division by zero.
  const float s = d != 0.0f ? 1.0f / d : 0.0f, s2 = s * s;
  float betaVo = breadth(HpVo, eta);
  float HGi = 0.0f, HLi = 0.0f;
  if (P.Uni == 0) {
    // GGI holds a squared Gaussian width, hence the root, while CCI is a Lorentzian width used as
    // it stands. Without these arrays the instrument counts as having no width.
    HGi = R.GGI.allocated() ? std::sqrt(std::fabs(R.GGI(r, n))) : 0.0f;
    HLi = R.CCI.allocated() ? R.CCI(r, n) : 0.0f;
  } else if (P.Uni == 1) {
    const auto& I = tables::IRF_Tables(n);
    // For Uni 1 the stored Gaussian value is a variance; 2.35482 is 2 sqrt(2 ln 2), which turns a
    // standard deviation into a full width. A variance of 4 gives 4.70964.
    HGo = 2.35482f * std::sqrt(std::fabs(HGo));
    HGi = 2.35482f * std::sqrt(std::fabs((I.Sig2_i * d * d + I.Sig1_i) * d * d + I.Sig0_i));
    HLi = I.Gamma1_i * d + I.Gamma0_i + I.Gamma2_i * d * d;
  }
  // Gaussian widths subtract as squares, Lorentzian ones directly. Observed 0.13 and instrumental
  // 0.12 leave HG2 0.0025 and HG 0.05. HG2 keeps its sign for the test below; the absolute value
  // only keeps the root real.
  const float HG2 = HGo * HGo - HGi * HGi, HL = HLo - HLi, HG = std::sqrt(std::fabs(HG2));
  float Htch = 0.0f, eta_tch = 0.0f;
  peaks::Calc_TCH_Fwhm_Eta(HG, HL, Htch, eta_tch);
  float beta_tch = breadth(Htch, eta_tch);
  const bool satellite = tables::Phase_Tables(p).Nvk != 0 && ivk != 0;
  float hr = static_cast<float>(rc.h), kr = static_cast<float>(rc.k), lr = static_cast<float>(rc.l);
  // A satellite's indices are shifted by its propagation vector, so h 1 with a component of 0.5
  // becomes 1.5. The size and strain models get these real indices, and the final row prints them
  // with decimals.
  if (satellite) {
    const auto& vk = tables::Phase_Line_Tables(p).Vk[static_cast<std::size_t>(
        std::clamp(std::abs(ivk), 1, tables::Max_Vectors_Per_Phase))];
    hr += vk[0];
    kr += vk[1];
    lr += vk[2];
  }
  // An observed width below the instrumental one leaves nothing to analyse. The row shows the
  // signed HG2 and HL, and both flags are raised so that the sums stay untouched.
  if (HG2 < 0.0f || HL < 0.0f) {
    runtime::Write_Formatted(Mic_Unit, "(7F8.4,3I6,I6,A)",
                             {s, HGo, HGi, HLo, HLi, HG2, HL, rc.h, rc.k, rc.l, ivk, " <- Resolution limited"});
    no_size = no_strain = 1;
    return;
  }
  float DST2 = 0.0f, FSz = 0.0f;
  cycle::STRAIN(n, r, hr, kr, lr, p, DST2, s2, G);
  cycle::Calc_Size_Broadening(n, r, 1, hr, kr, lr, p, FSz, s2, G);
  // The angular formulas from here on hold for Uni 0 only.
  if (P.Uni != 0) return;
  // The reflection's own broadening terms, when it has them.
  float own[5] = {0, 0, 0, 0, 0};
  cycle::Special_Terms(r, n, p, own);
  const float G_sp = own[3], L_sp = own[4];
  // Halves the scattering angle and converts it from degrees, 57.29578 being the degrees in a
  // radian. An angle of 60 gives c 0.866 and t 0.577.
  const float th = 0.5f * tth / 57.29578f, c = std::cos(th), t = std::tan(th);
  const float z = pv(Z_Slot);
  // Size widths grow with 1/cos and strain widths with tan. The fraction z shares the anisotropic
  // strain between the two shapes: with z 0.25 and DST2 0.04, the Gaussian part adds 0.0225 to U
  // and the Lorentzian part adds 0.05 to X.
  const float Hgz = std::sqrt(std::fabs(pv(IG_Slot))) / c;
  const float Hlz = (L_sp + FSz + pv(Y_Slot)) / c;
  const float Hgs = std::sqrt(std::fabs(pv(U_Slot) + G_sp + (1.0f - z) * (1.0f - z) * DST2)) * t;
  const float Hls = (pv(X_Slot) + z * std::sqrt(std::fabs(DST2))) * t;
  float Hs = 0.0f, es = 0.0f, Hz = 0.0f, ez = 0.0f;
  // When both parts are practically zero the combination is skipped, and the width stays 0, which
  // gives a zero breadth further down.
  if (std::fabs(Hls) + std::fabs(Hgs) >= 1.0e-6f) peaks::Calc_TCH_Fwhm_Eta(Hgs, Hls, Hs, es);
  if (std::fabs(Hlz) + std::fabs(Hgz) >= 1.0e-6f) peaks::Calc_TCH_Fwhm_Eta(Hgz, Hlz, Hz, ez);
  const float lambda = P.Lambda1;
  // Turns a breadth in degrees of 2-theta into reciprocal angstroms. With c 0.866 and lambda 1.54,
  // f is about 0.00981, so a breadth of 0.2 becomes 0.00196.
  const float f = (Pi / 180.0f) * c / lambda;
  // The factor joins the Gaussian breadth ratio 1.0645 with the change from degrees to radians;
  // 0.027415568 below does the same for the Lorentzian ratio 1.5708.
  const float a = 0.018578455f * HGo, b = 0.018578455f * HGi;
  float betaG = std::sqrt(std::fabs(a * a - b * b)) * c / lambda;
  float betaL = HL * 0.027415568f * c / lambda;
  betaVo *= f;
  beta_tch *= f;
  float beta = betaL;
  // Combines both breadths into one, k being their ratio over sqrt(pi). Equal breadths give k
  // 0.564 and a total of about 1.73 betaG, less than their plain sum. With almost no Gaussian part
  // the ratio would blow up, so betaL is kept as the total.
  if (betaG > 1.0e-8f) {
    const float k = std::fabs(betaL / (1.7724539f * betaG));
    beta = betaG / ((-0.88622695f - 0.234f * std::exp(-2.176f * k)) * k + 0.5f * std::sqrt(Pi * k * k + 4.0f));
  }
  const float beta_strain = Hs > 0.0f ? f * breadth(Hs, es) : 0.0f;
  const float beta_size = Hz > 0.0f ? f * breadth(Hz, ez) : 0.0f;
  float app_size = 99999.0f, max_strain = 0.0f;
  // Below this limit the size would exceed 100000 angstroms, so 99999 is printed as "no
  // broadening" and kept out of the sums. A size breadth of 0.00196 gives about 510.
  if (beta_size < 1.0e-5f) {
    no_size = 1;
  } else {
    app_size = 1.0f / beta_size;
    size_sum += app_size;
    size_sq_sum += static_cast<double>(app_size) * app_size;
  }
  if (beta_strain < 1.0e-5f) {
    no_strain = 1;
  } else {
    // Half the breadth times d, scaled by 10000: a breadth of 0.002 with d 2 gives 20. The sum of
    // squares kept beside the plain sum allows a spread to be computed without storing the single
    // values.
    max_strain = 0.5f * beta_strain * d * 10000.0f;
    strain_sum += max_strain;
    strain_sq_sum += static_cast<double>(max_strain) * max_strain;
  }
  // Scaling for print, done last because the formulas above need the unscaled breadths.
  betaG *= 1000.0f;
  betaL *= 1000.0f;
  beta *= 1000.0f;
  betaVo *= 1000.0f;
  beta_tch *= 1000.0f;
  // The two rows differ only in the index fields, three of F6.2 against three of I6, so the
  // columns stay aligned.
  if (satellite)
    runtime::Write_Formatted(Mic_Unit, "(9F10.4,F10.2,F10.4,3F6.2,2X,3F8.4,2F10.2,F10.4)",
                             {s, HGo, HGi, HLo, HLi, betaG, betaL, beta, betaVo, app_size, max_strain, hr, kr, lr, tth,
                              HpVo, eta, Icalc, Iobs, beta_tch});
  else
    runtime::Write_Formatted(Mic_Unit, "(9F10.4,F10.2,F10.4,3I6,2X,3F8.4,2F10.2,F10.4)",
                             {s, HGo, HGi, HLo, HLi, betaG, betaL, beta, betaVo, app_size, max_strain, rc.h, rc.k,
                              rc.l, tth, HpVo, eta, Icalc, Iobs, beta_tch});
}

}  // namespace qv::pattern_files
