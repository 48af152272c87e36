/*
 * Goes through the reflections of one phase in one pattern after the refinement, works out their
 * intensities and writes them to the output files. Write_Phase_Reflections picks the phase's
 * entries from the reflection list shared by the pattern's phases, has Calc_Reflection_Intensity
 * turn each into a Reflection_Values, and hands that value to the line writers and the array
 * stores. The calculation also sets the shared profile-shape state and the phase's shape
 * parameter, which the profile functions work from, so two reflections cannot be calculated
 * interleaved. Units 7, 9, 10 and 11 must be open beforehand, while unit 16 is opened and closed
 * here for a phase. The sums over the phase end in row i, column k of Phase_Summary_Tables.
 */
#include "refinement/results/reflection_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "library/math/array_utilities.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/output_files.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/results/final_output.h"
#include "refinement/results/listing_lines.h"
#include "refinement/results/microstructure_file.h"
#include "refinement/results/tof_irf_file.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_state.h"

namespace qv::results {
namespace {

using runtime::Out_Item;

constexpr int Out = 7, Fourier_Unit = 9, Hkl_Unit = 10, Sav_Unit = 11, Int_Unit = 16;
// These three index the pattern-wide parameters, read as G.Value(slot, i). The groups below index
// the phase parameters, read as PP.Value(k, slot, i), so slot 1 is the zero shift here and the
// scale there.
constexpr int Zero_Slot = 1, SyCos_Slot = 2, SySin_Slot = 3;
// X_Slot and Y_Slot change role with the profile: X is a term linear in position for Npr 5, 11 and
// 12, a 1/T term for Npr 6 and the high-side weight for Npr 4.
constexpr int Scale_Slot = 1, X_Slot = 15, Y_Slot = 16, Shape1_Slot = 17, LorStr_Slot = 33;
// P4_Slot has two uses: an asymmetry coefficient for angle data, and the term added to Beta1_i for
// time of flight.
constexpr int P1_Slot = 14, P2_Slot = 35, P3_Slot = 36, P4_Slot = 37;
constexpr int SL_Slot = 41, DL_Slot = 42, Etar0_Slot = 49, Xr_Slot = 50;
constexpr int Zero_ph_Slot = 95, SyCos_ph_Slot = 96, SySin_ph_Slot = 97;

// Number of entries store_compact has made for the phase written last. Write_Phase_Reflections
// resets it at its start, so Compact_Entry_Count must be read before the next phase is written.
int compact_count = 0;

int write(int unit, std::string_view fmt, std::initializer_list<Out_Item> items) {
  return runtime::Write_Formatted(unit, fmt, items);
}

// Jobs -1, 0, 1 and 4 count as refinements; others, such as 2, 3 or -4, are pattern calculations
// without apportioned observed intensities.
bool refinement_job(int i) {
  const int job = tables::Pattern_Tables(i).Job;
  return std::abs(job) < 2 || job == 4;
}

// Index of the point nearest to x on a constant step, 0 below the pattern and npts + 1 above it;
// callers must clamp. The 1.5 is one for counting from 1 and a half for rounding: with Thmin 10
// and Step 0.02, x = 10.04 gives 2 + 1.5 = 3.5, hence point 3.
int point_index(float x, const tables::Pattern_Entry& P, int n, int npts) {
  const auto& R = dimensions::Refinement_Arrays;
  if (P.Step_Const && P.Step > 0.0f) {
    const double h = (static_cast<double>(x) - P.Thmin) / P.Step + 1.5;
    // The negated test also catches a NaN, which must not reach the cast to int; the next line
    // keeps out values too large for it.
    if (!(h > 0.0)) return 0;
    if (h >= npts + 1.0) return npts + 1;
    return static_cast<int>(h);
  }
  // Without a constant step the place has to be searched for among the abscissae of column n.
  return math::Bisect_Locate(lib::Vector_View<const float>(&R.TXV(1, n), npts), npts, x);
}

// The step of point p; the last point takes the step before it, so that no
// abscissa beyond the pattern is read.
float point_step(int p, int n, int npts, const tables::Pattern_Entry& P) {
  const auto& X = dimensions::Refinement_Arrays.TXV;
  if (p < npts) return X(p + 1, n) - X(p, n);
  if (npts >= 2) return X(npts, n) - X(npts - 1, n);
  // A single point has no neighbour to subtract, so the pattern's nominal step is used.
  return P.Step;
}

// Division for output columns: a zero divisor, an overflow or a NaN gives 0, so neither inf nor
// NaN is printed or added to a sum.
float ratio(float a, float b) {
  if (b == 0.0f) return 0.0f;
  const float v = a / b;
  return std::isfinite(v) ? v : 0.0f;
}

// The sign is dropped before the root, so -4 gives 2; an infinite or NaN argument gives 0.
float root_abs(float v) {
  const float r = std::sqrt(std::fabs(v));
  return std::isfinite(r) ? r : 0.0f;
}

// The magnetic part of FF: what the phase's kernel kept apart for the
// reflection in the last calculation (every magnetic kernel gives it), or
// else what a kernel left behind the background of the pattern.
float magnetic_part(int j, int i) {
  // A kept value of exactly 0 cannot be told from none kept, so it too leads to the second source.
  const float kept = cycle::Magnetic_Intensity(j, i);
  if (kept != 0.0f) return kept;
  const auto& R = dimensions::Refinement_Arrays;
  const auto& D = tables::Run_Dimensions;
  // The second source is the last MaxREFLX places of the background column: with MaxPOINT 1000 and
  // MaxREFLX 200, reflection 3 is at 803. The test below returns 0 if the array is missing or the
  // place falls outside it.
  const int at = D.MaxPOINT - D.MaxREFLX + j;
  if (!R.BK.allocated() || at < 1 || at > R.BK.extent(1)) return 0.0f;
  return R.BK(at, i);
}

// Exactly n characters, cut or filled with blanks, so that the fixed columns after the name stay
// in place.
std::string phase_name(int k, std::size_t n) {
  std::string s(tables::Phase_Tables(k).Name.view().substr(0, n));
  s.resize(n, ' ');
  return s;
}

std::string group_symbol(int k) {
  return std::string(runtime::Trim_Right(tables::Phase_Tables(k).Spg_Symbol.view()));
}

// A negative Nvk also counts as having vectors here, whereas the loops that list the vectors clamp
// it to 0 and write none.
bool has_vectors(int k) { return tables::Phase_Tables(k).Nvk != 0; }

float temperature(int i) { return observed_data::Pattern_Data(i).Sample_Temperature; }
int temperature_flag(int i) { return temperature(i) != 0.0f ? 1 : 0; }

// Call this directly after opening a file: a failed open is known from the shared error flag, not
// from a return value.
void stop_on_open_failure() {
  if (tables::Run_Error_State.Run_Error_Flag)
    run_services::Stop_Warning_Box(tables::Run_Error_State.Run_Error_Text.view(), 1);
}

// ---- The .out reflection list ------------------------------------------------

enum class Layout { N1, N2, N3, N4, S1, S2, S3, O1, O2, O3 };

// The profile number selects the family: N for 7, 9, 10 and 13, S for 11, O for the rest. Within a
// family propagation vectors take precedence over a magnetic phase: Npr 7 with Jbt 10 gives N1
// without vectors, but N4 with them.
Layout layout_of(int i, int k) {
  const auto& ph = tables::Phase_Tables(k);
  const int npr = tables::Phase_Pattern_Tables(k, i).Npr;
  const bool kv = has_vectors(k);
  const bool nm = std::abs(ph.Jbt) == 10;
  if (npr == 7 || npr == 9 || npr == 10 || npr == 13) {
    if (kv) return Layout::N4;
    // Jbt -6 gets the magnetic layout in this family alone; with Npr 11 or the other profiles it
    // falls to S2 or O2.
    if (nm || ph.Jbt == -6) return Layout::N1;
    return tables::Pattern_Tables(i).Uni == 1 ? Layout::N3 : Layout::N2;
  }
  if (npr == 11) return kv ? Layout::S3 : nm ? Layout::S1 : Layout::S2;
  if (kv) return Layout::O1;
  return nm ? Layout::O3 : Layout::O2;
}

// The titles have to stay in step with the formats in write_list_line; a column changed in one
// needs the same change in the other.
void write_list_header(Layout L) {
  switch (L) {
    // The legend is needed because the Code column holds the nuclear/magnetic code here and not
    // the wavelength number. S1 and O3 also write that code, without the legend.
    case Layout::N1:
      write(Out, "(/,A)",
            {"    Code=0 -> pure nuclear, Code=1 -> pure magnetic, Code=2 -> nuclear and magnetic "});
      write(Out, "(3A,/)",
            {"   No.  Code     H   K   L  Mult     Hw     2theta/TOF",
             "      Icalc       Imag       Iobs      Sigma     HwG       HwL     ", " ETA        d-hkl    CORR"});
      break;
    case Layout::N2:
      write(Out, "(/,A,A,/)",
            {"   No.  Code     H   K   L  Mult     Hw         2theta",
             "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl        CORR"});
      break;
    case Layout::N3:
      write(Out, "(/,A,A,/)",
            {"   No.  Code     H   K   L  Mult     Hw     2theta/TOF",
             "      Icalc       Iobs      Sigma    HwG     HwL     ETA     d-hkl  TOF_alpha  TOF_beta     CORR"});
      break;
    case Layout::N4:
      write(Out, "(/,3A,/)",
            {"   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF",
             "      Icalc       Iobs      Sigma     HwG       HwL       ETA  ",
             "     H1        H2        H3        d-hkl     CORR"});
      break;
    case Layout::S1:
      write(Out, "(/,3A,/)",
            {"   No.  Code     H   K   L  Mult    Hw    2theta/TOF",
             "      Icalc       Imag       Iobs      Sigma    HwL     HwR     ", "ETAL     ETAR      d-hkl     CORR"});
      break;
    case Layout::S2:
      write(Out, "(/,3A,/)",
            {"   No.  Code     H   K   L  Mult    Hw    2theta/TOF",
             "      Icalc       Iobs      Sigma    HwL     HwR     ETAL", "    ETAR       d-hkl     CORR"});
      break;
    case Layout::S3:
      write(Out, "(/,3A,/)",
            {"   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF",
             "      Icalc       Iobs      Sigma    HwL     HwR     ETAL",
             "     ETAR     H1      H2      H3      d-hkl     CORR"});
      break;
    case Layout::O1:
      write(Out, "(/,2A,/)",
            {"   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    ",
             "2theta/TOF     Icalc       Iobs      Sigma      H1     H2    H3      d-hkl     CORR"});
      break;
    case Layout::O2:
      write(Out, "(/,2A,/)",
            {"   No.  Code     H   K   L  Mult      Hw      ETA/M    ",
             "2theta/TOF     Icalc       Iobs      Sigma     StrFactor^2    d-hkl       CORR"});
      break;
    case Layout::O3:
      write(Out, "(/,2A,/)",
            {"   No.  Code     H   K   L  Mult      Hw      ETA/M    ",
             "2theta/TOF     Icalc       Imag       Iobs      Sigma      d-hkl     CORR"});
      break;
  }
}

// Writes one reflection under the titles of the same layout. The tof flag changes only the formats
// of N1 and N4, where time-of-flight widths get three decimals and the others six.
void write_list_line(Layout L, int no, const Reflection_Values& v, bool tof) {
  const int c = v.code;
  // The intensity and sigma columns, whole whatever their size.
  auto I1 = [](float x) { return Whole_Fixed(x, 11, 1); };
  // Sigma keeps three decimals against one for the intensities, in the same width of 11.
  auto I3 = [](float x) { return Whole_Fixed(x, 11, 3); };
  switch (L) {
    case Layout::N1:
      if (tof)
        write(Out, "(1X,I6,I4,3X,3I4,I6,F10.3,F12.3,4A,3F8.3,F10.6,F14.6)",
              {no, v.nucmag, v.h, v.k, v.l, v.mult, v.H, v.tth, I1(v.icalc), I1(v.imag), I1(v.iobs), I3(v.sigma), v.HwG, v.HwL, v.eta,
               v.d, v.corr});
      else
        write(Out, "(1X,I6,I4,3X,3I4,I6,F10.6,F12.3,4A,4F10.6,F14.6)",
              {no, v.nucmag, v.h, v.k, v.l, v.mult, v.H, v.tth, I1(v.icalc), I1(v.imag), I1(v.iobs), I3(v.sigma), v.HwG, v.HwL, v.eta,
               v.d, v.corr});
      break;
    case Layout::N2:
      // The last column is corr times r3 here; the other layouts that write corr write it alone.
      write(Out, "(1X,I6,I4,3X,3I4,I6,F10.6,F12.3,3A,3F10.6,F10.6,F14.6)",
            {no, c, v.h, v.k, v.l, v.mult, v.H, v.tth, I1(v.icalc), I1(v.iobs), I3(v.sigma), v.HwG, v.HwL, v.eta, v.d,
             v.corr * v.r3});
      break;
    case Layout::N3:
      write(Out, "(1X,I6,I4,3X,3I4,I6,F10.3,F12.3,3A,3F8.3,3F10.6)",
            {no, c, v.h, v.k, v.l, v.mult, v.H, v.tth, I1(v.icalc), I1(v.iobs), I3(v.sigma), v.HwG, v.HwL, v.eta, v.d, v.alpha,
             v.beta});
      break;
    case Layout::N4:
      if (tof)
        write(Out, "(1X,I6,I4,3X,3I4,I5,I6,F8.3,F12.3,3A,3F8.3,3F8.4,F10.6,F14.6)",
              {no, c, v.h, v.k, v.l, v.ivk, v.mult, v.H, v.tth, I1(v.icalc), I1(v.iobs), I3(v.sigma), v.HwG, v.HwL, v.eta, v.kh,
               v.kk, v.kl, v.d, v.corr});
      else
        write(Out, "(1X,I6,I4,3X,3I4,I5,I6,F10.6,F12.3,3A,3F10.6,3F10.4,F10.6,F14.6)",
              {no, c, v.h, v.k, v.l, v.ivk, v.mult, v.H, v.tth, I1(v.icalc), I1(v.iobs), I3(v.sigma), v.HwG, v.HwL, v.eta, v.kh,
               v.kk, v.kl, v.d, v.corr});
      break;
    case Layout::S1:
      write(Out, "(1X,I6,I4,3X,3I4,I6,F8.3,F12.3,4A,4F8.3,F10.6,F14.6)",
            {no, v.nucmag, v.h, v.k, v.l, v.mult, v.H, v.tth, I1(v.icalc), I1(v.imag), I1(v.iobs), I3(v.sigma), v.H, v.HwR, v.eta,
             v.etaR, v.d, v.corr});
      break;
    case Layout::S2:
      // Hw is the mean of the left and right widths, which follow separately: 0.10 and 0.14 are
      // listed as 0.12.
      write(Out, "(1X,I6,I4,3X,3I4,I6,F8.3,F12.3,3A,4F8.3,F10.6,F14.6)",
            {no, c, v.h, v.k, v.l, v.mult, 0.5f * (v.H + v.HwR), v.tth, I1(v.icalc), I1(v.iobs), I3(v.sigma), v.H, v.HwR, v.eta,
             v.etaR, v.d, v.corr});
      break;
    case Layout::S3:
      write(Out, "(1X,I6,I4,3X,3I4,I5,I6,F8.4,F12.3,3A,4F8.4,3F8.4,F10.6,F14.6)",
            {no, c, v.h, v.k, v.l, v.ivk, v.mult, 0.5f * (v.H + v.HwR), v.tth, I1(v.icalc), I1(v.iobs), I3(v.sigma), v.H, v.HwR,
             v.eta, v.etaR, v.kh, v.kk, v.kl, v.d, v.corr});
      break;
    case Layout::O1:
      write(Out, "(1X,I6,I4,3X,3I4,I5,I6,2F10.6,F12.3,3A,3F8.4,F10.6,F14.6)",
            {no, c, v.h, v.k, v.l, v.ivk, v.mult, v.H, v.eta, v.tth, I1(v.icalc), I1(v.iobs), I3(v.sigma), v.kh, v.kk, v.kl, v.d,
             v.corr});
      break;
    case Layout::O2:
      write(Out, "(1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,3A,F16.4,F10.6,F14.6)",
            {no, c, v.h, v.k, v.l, v.mult, v.H, v.eta, v.tth, I1(v.icalc), I1(v.iobs), I3(v.sigma), v.ff, v.d, v.corr});
      break;
    case Layout::O3:
      write(Out, "(1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,4A,F10.6,F14.6)",
            {no, v.nucmag, v.h, v.k, v.l, v.mult, v.H, v.eta, v.tth, I1(v.icalc), I1(v.imag), I1(v.iobs), I3(v.sigma), v.d, v.corr});
      break;
  }
}

// ---- Unit 9 ------------------------------------------------------------------

void write_fourier_line(int i, int k, const Reflection_Values& v, int mem_unit) {
  // Writes one reflection on unit 9 in the format chosen by Fou. F is the calculated amplitude, Fp
  // the observed one and sF its error, all divided by the phase's divisor; fc, fo and sfobs are
  // the undivided values used by formats 1, 2 and 7.
  const int fou = tables::Pattern_Tables(i).Fou;
  const auto& R = dimensions::Refinement_Arrays;
  const int jbt = std::abs(tables::Phase_Tables(k).Jbt);
  // A divisor of 0 counts as not set and leaves the amplitudes unscaled.
  const float D = Fourier_Divisor[static_cast<std::size_t>(k)] != 0.0f ? Fourier_Divisor[static_cast<std::size_t>(k)] : 1.0f;
  float A = 0, B = 0, F = 0, Fp = 0, sF = 0;
  // For Jbt 2 and 3 of either sign the amplitude comes from the intensity and not from real and
  // imaginary parts: ff 400, f 1 and a divisor of 2 give F = 20 / 2 = 10. A and B stay 0 and Fp
  // equals F.
  if (jbt == 2 || jbt == 3) {
    F = root_abs(ratio(v.ff, v.f)) / D;
    Fp = F;
  } else {
    A = R.ASFA(v.j, i) / D;
    B = R.BSFA(v.j, i) / D;
    F = std::sqrt(A * A + B * B);
    // f is sqrt(Sc / Ir), the calculated over the observed amplitude, so dividing by it gives the
    // observed one: F = 10, Sc = 1 and Ir = 1.21 give f = 0.909 and Fp = 11.
    Fp = ratio(F, v.f);
    sF = v.intensity_error * F;
  }
  // A reflection with neither amplitude nor error gets an error of 1, so it does not appear as a
  // zero known exactly.
  if (sF < 0.01f && Fp < 0.01f) sF = 1.0f;
  // Formats 1 and -1 write the phase in radians, formats 4, -4 and -6 in degrees; format 6 uses
  // the radians for its cosine and sine.
  const float phi = R.FHASEN(v.j, i), phid = phi * 57.29578f;
  // In a pattern calculation there is nothing observed, and both the calculated and observed
  // columns take ff itself, not its root.
  const bool calc = !refinement_job(i);
  const float fc = calc ? v.ff : v.fcalc, fo = calc ? v.ff : v.fobs;
  switch (fou) {
    case 1: write(Fourier_Unit, "(3I5,4F10.4)", {v.h, v.k, v.l, fc, phi, fo, v.sfobs}); break;
    case -1: write(Fourier_Unit, "(3I5,4F10.4)", {v.h, v.k, v.l, F, phi, Fp, sF}); break;
    case 2:
    case 7: write(Fourier_Unit, "(3I4,2F8.2)", {v.h, v.k, v.l, fo, v.sfobs}); break;
    case -2: write(Fourier_Unit, "(3I4,2F8.2)", {v.h, v.k, v.l, Fp, sF}); break;
    case 3:
    case -3:
      // By Bragg's law 0.5 / d is sin(theta)/lambda: d = 2 gives 0.25.
      write(Fourier_Unit, "(3I4,3F12.4,F8.5)", {v.h, v.k, v.l, A, B, Fp, v.d != 0.0f ? 0.5f / v.d : 0.0f});
      break;
    case 4:
    case -4:
    case -6: write(Fourier_Unit, "(3I4,3F12.4)", {v.h, v.k, v.l, Fp, F, phid}); break;
    case 6:
      // The same line goes to unit 9 and, if Write_MEM_Input gave a positive unit, to the MEM
      // file, whose announced count relies on one line per call.
      write(Fourier_Unit, "(3I4,3F12.4)", {v.h, v.k, v.l, Fp * std::cos(phi), Fp * std::sin(phi), sF});
      if (mem_unit > 0)
        write(mem_unit, "(3I4,3F12.4)", {v.h, v.k, v.l, Fp * std::cos(phi), Fp * std::sin(phi), sF});
      break;
    default: break;
  }
}

// ---- Unit 10 -----------------------------------------------------------------

void write_hkl_header(int i, int k) {
  // Writes the lines that precede a phase's reflections on unit 10. Hkl -2 has a column title and
  // nothing else; the other formats start with the phase, its number of reflections, its space
  // group and its cell.
  const auto& P = tables::Pattern_Tables(i);
  const int hkl = P.Hkl;
  if (hkl == -2) {
    write(Hkl_Unit, "(A)", {">  h   k   l          Fwhm         F2 "});
    return;
  }
  write(Hkl_Unit, "(A,I3,1X,A15,1X,I6,A,I8,F8.2,A)",
        {">Phase no.: ", k, phase_name(k, 15), tables::Phase_Pattern_Tables(k, i).Nref, " reflections, N&T: ",
         temperature_flag(i), temperature(i), "    (The # of eff. reflections may be lower)"});
  const auto& c = tables::Cycle_Cell_Tables.Stored_Cell(k, i);
  write(Hkl_Unit, "(A,6F12.5)",
        {"!  SPGR: " + group_symbol(k) + ";  CELL: ", c[0], c[1], c[2], c[3], c[4], c[5]});
  const int nvk = tables::Phase_Tables(k).Nvk;
  // Lists the propagation vectors in the format given. The count is clamped because Vk has places
  // for Max_Vectors_Per_Phase vectors, numbered from 1.
  auto vectors = [&](std::string_view fmt) {
    for (int v = 1; v <= std::clamp(nvk, 0, tables::Max_Vectors_Per_Phase); ++v) {
      const auto& q = tables::Phase_Line_Tables(k).Vk[static_cast<std::size_t>(v)];
      write(Hkl_Unit, fmt, {v, q[0], q[1], q[2]});
    }
  };
  switch (hkl) {
    case 1:
      // A refinement and a calculation write different columns for Hkl 1, so the title follows the
      // same test as write_hkl_line.
      write(Hkl_Unit, "(A)",
            {refinement_job(i)
                 ? " Code h   k   l  Mult     D(A)      2T         HW          Iobs       Icalc     io-ic"
                 : "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )"});
      break;
    case 2: write(Hkl_Unit, "(A)", {"   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2"}); break;
    case 3:
    case -3:
      write(Hkl_Unit, "(A)", {"   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code"});
      break;
    case 4:
      // Format 4 opens with a Fortran format text and the wavelength in place of column names; the
      // number of vectors and the vectors follow if there are any.
      if (nvk == 0) {
        write(Hkl_Unit, "(A)", {"(3i4,2f12.4,i4,3f8.4)"});
        write(Hkl_Unit, "(F8.4,A)", {P.Lambda1, "   0   0"});
      } else {
        write(Hkl_Unit, "(A)", {"(4i4,2f12.4,i4,3f8.0)"});
        write(Hkl_Unit, "(F8.4,A)", {P.Lambda1, "   0   0"});
        write(Hkl_Unit, "(I4)", {nvk});
        vectors("(I3,3F10.5)");
      }
      break;
    case 5:
      if (nvk == 0) {
        write(Hkl_Unit, "(A,F15.4)",
              {"   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:",
               tables::Phase_Tables(k).ATZ});
      } else {
        write(Hkl_Unit, "(A)",
              {"   h   k   l ivk Mult     S.Factor        2T             D(A)        Q(A-1)         F^2"});
        write(Hkl_Unit, "(A,I3)", {" Number of propagation vectors:", nvk});
        vectors("(I3,2X,3F10.5)");
      }
      break;
    default: break;
  }
}

// Writes one reflection on unit 10. A refinement with Hkl 1 writes the reflections of every
// wavelength; all the other cases write those of the first wavelength alone.
void write_hkl_line(int i, int k, const Reflection_Values& v, float scale) {
  const auto& P = tables::Pattern_Tables(i);
  const auto& R = dimensions::Refinement_Arrays;
  const bool kv = has_vectors(k);
  const bool first = v.code == 1;
  // Q is 2 pi / d, so d = 2 gives 3.1416; a zero d-spacing is written as 0.
  const float q = v.d != 0.0f ? 6.2831855f / v.d : 0.0f;
  const float sf = root_abs(v.ff);
  // Takes sigma back to the scale of F squared by removing the reflection's factor, the scale and
  // the correction in turn: 60 with factors 2, 0.5 and 3 gives 20. A zero factor gives 0.
  const float sf2 = ratio(ratio(ratio(v.sigma, R.REFS(v.j, 3, i)), scale), v.corr);
  switch (P.Hkl) {
    case 1:
      if (refinement_job(i)) {
        if (!kv) {
          if (P.Uni == 1)
            write(Hkl_Unit, "(I3,3I4,I6,F10.6,2F10.3,3F9.1)",
                  {v.code, v.h, v.k, v.l, v.mult, v.d, v.tth, v.H, v.iobs, v.icalc, v.iobs - v.icalc});
          else
            write(Hkl_Unit, "(I3,3I4,I6,F10.6,F10.3,F10.6,3F12.1)",
                  {v.code, v.h, v.k, v.l, v.mult, v.d, v.tth, v.H, v.iobs, v.icalc, v.iobs - v.icalc});
        } else if (P.Uni == 1) {
          // With vectors the line has the vector number in place of the wavelength code, and the
          // indices with the vector added, which need decimals.
          write(Hkl_Unit, "(I3,3F8.4,I8,F9.5,2F10.3,2F9.2)",
                {v.ivk, v.kh, v.kk, v.kl, v.mult, v.d, v.tth, v.H, v.iobs, v.icalc});
        } else {
          write(Hkl_Unit, "(I3,3F8.4,I8,F9.5,F10.3,F10.6,2F9.2)",
                {v.ivk, v.kh, v.kk, v.kl, v.mult, v.d, v.tth, v.H, v.iobs, v.icalc});
        }
      } else if (first) {
        write(Hkl_Unit, "(3I4,I5,F13.2,F12.4,F12.4,2F10.6)", {v.h, v.k, v.l, v.mult, v.icalc, sf, v.tth, v.d, q});
      }
      break;
    case 2:
      if (first)
        write(Hkl_Unit, "(3I4,I8,F10.5,F10.4,F10.5,F12.3,F12.3)",
              {v.h, v.k, v.l, v.mult, v.d != 0.0f ? 0.5f / v.d : 0.0f, v.tth, v.H, v.ff, sf2});
      break;
    case -2:
      if (first) write(Hkl_Unit, "(3I4,F15.6,F15.4)", {v.h, v.k, v.l, v.H, v.ff});
      break;
    case 3:
    case -3:
      if (first)
        write(Hkl_Unit, "(3I4,I8,3F12.4,F16.4,I5)",
              {v.h, v.k, v.l, v.mult, R.ASFA(v.j, i), R.BSFA(v.j, i), v.tth, v.icalc, static_cast<int>(R.ICOD(v.j, i))});
      break;
    case 4:
      if (!first) break;
      if (kv)
        write(Hkl_Unit, "(4I4,2F14.4,A)", {v.h, v.k, v.l, v.ivk, v.ff, sf2, "   1"});
      else
        write(Hkl_Unit, "(3I4,2F14.4,A)", {v.h, v.k, v.l, v.ff, sf2, "   1"});
      break;
    case 5:
      if (!first) break;
      if (kv)
        write(Hkl_Unit, "(4I4,I5,F14.5,F14.4,2F14.5,F14.5)", {v.h, v.k, v.l, v.ivk, v.mult, sf, v.tth, v.d, q, v.ff});
      else
        write(Hkl_Unit, "(3I4,I5,F14.5,F14.4,2F14.6,F14.5)", {v.h, v.k, v.l, v.mult, sf, v.tth, v.d, q, v.ff});
      break;
    default: break;
  }
}

// ---- Unit 16 and .sav ------------------------------------------------------------

void open_intensity_file(int i, int k) {
  // The 10 is an argument of Open_Run_File and not the unit: the lines below go to unit 16.
  run_services::Open_Run_File(10, i, k);
  stop_on_open_failure();
  const auto& c = tables::Cycle_Cell_Tables.Stored_Cell(k, i);
  write(Int_Unit, "(2(A,I3),1X,A20,A,F9.6,A,6F10.4)",
        {" Pattern#", i, " Phase No: ", k, phase_name(k, 20), " Lambda: ", tables::Pattern_Tables(i).Lambda1,
         " CELL: ", c[0], c[1], c[2], c[3], c[4], c[5]});
  write(Int_Unit, "(2I8,F8.2,3A)",
        {tables::Phase_Pattern_Tables(k, i).Nref, temperature_flag(i), temperature(i), "  SPGr: ", group_symbol(k),
         "  <-- The number of effective reflections may be lower"});
  const int nvk = tables::Phase_Tables(k).Nvk;
  if (nvk != 0) {
    write(Int_Unit, "(A,I3)", {" Number of propagation vectors:", nvk});
    for (int v = 1; v <= std::clamp(nvk, 0, tables::Max_Vectors_Per_Phase); ++v) {
      const auto& q = tables::Phase_Line_Tables(k).Vk[static_cast<std::size_t>(v)];
      write(Int_Unit, "(I3,2X,3F10.5)", {v, q[0], q[1], q[2]});
    }
  }
}

void write_intensity_lines(int i, int k, const Reflection_Values& v) {
  const auto& P = tables::Pattern_Tables(i);
  // Floors keep zeros out of the file: a reflection without intensity is written as 0.001 with an
  // error of 0.002, so dividing by the error stays possible.
  const float val = std::max(v.blend, 0.001f), err = std::max(v.blend_error, 0.002f);
  if (has_vectors(k))
    write(Int_Unit, "(4I4,I5,2F15.3,2(1X,F12.4))", {v.h, v.k, v.l, v.ivk, v.mult, val, err, v.tth, v.H});
  else
    write(Int_Unit, "(3I4,I5,2F15.3,2(1X,F12.4))", {v.h, v.k, v.l, v.mult, val, err, v.tth, v.H});
  // The lower limit needs its own test, because in_range checks the upper end of the pattern and
  // the excluded regions but not Thmin.
  if (tables::Job_Controls.Rpa == 2 && v.tth >= P.Thmin && v.tth <= P.Thmax)
    write(Sav_Unit, "(4I4,F14.3,F12.4,F12.6)", {v.h, v.k, v.l, v.mult, std::max(v.iobs, 0.001f), v.tth, v.d});
}

// ---- Stores ----------------------------------------------------------------------

void store_compact(int i, int k, const Reflection_Values& v, float scale) {
  // Keeps the phase's first-wavelength reflections without gaps at the head of the pattern's
  // columns: the reflection number in FHASEN, the value in FOBS and its error in SIGM. Only Jvi 11
  // and 12, of either sign, ask for this.
  auto& R = dimensions::Refinement_Arrays;
  const auto& ph = tables::Phase_Tables(k);
  const int jvi = ph.Jvi;
  if (std::abs(jvi) != 11 && std::abs(jvi) != 12) return;
  // Once the column is full, further reflections are left out and the count stays at the last one
  // stored.
  if (compact_count >= R.FOBS.extent(1)) return;
  const int n = ++compact_count;
  // This overwrites FHASEN from the front. At most one entry is made per reflection, so n never
  // passes j, and the values of later reflections are still whole when write_fourier_line reads
  // them in this pass. A float holds j exactly up to 16777216.
  R.FHASEN(n, i) = static_cast<float>(v.j);
  float fo = 0, sg = 0;
  if (tables::Phase_Pattern_Tables(k, i).Jtyp == -1) {
    // The floors on the value and its error also keep the root and the division below away from
    // zero.
    fo = std::max(ratio(v.ff, v.f), 1.0e-4f);
    sg = std::max(ratio(ratio(ratio(v.sigma, R.REFS(v.j, 3, i)), scale), v.corr), 2.0e-4f);
    // The amplitude is the root, and its error is half the error over the root: 100 with 4 becomes
    // 10 with 0.2. The value before the root is needed for both.
    if (jvi == -11) {
      const float before = fo;
      fo = std::sqrt(before);
      sg = 0.5f * sg / std::sqrt(before);
    }
    // The whole group of equivalent reflections is stored: 50 with 2 at multiplicity 8 becomes 400
    // with 16.
    if (std::abs(jvi) == 12) {
      fo *= static_cast<float>(v.mult);
      sg *= static_cast<float>(v.mult);
    }
  } else {
    // For other Jtyp the full intensity is stored, still with scale and corrections, and sigma is
    // taken as it stands.
    fo = std::max(ratio(v.icalc_full, v.f), 1.0e-4f);
    sg = std::max(v.sigma, 2.0e-4f);
  }
  R.FOBS(n, i) = fo;
  R.SIGM(n, i) = sg;
}

}  // namespace

int Compact_Entry_Count() { return compact_count; }

void Write_Phase_Banner(int i, int k) {
  const std::string rule(110, '-');
  write(Out, "(/,1X,A)", {rule});
  write(Out, "(2(A,I3),A,A30)", {" Pattern#", i, " Phase No: ", k, " Phase name: ", phase_name(k, 30)});
  write(Out, "(1X,A)", {rule});
}

// Works out reflection j of the pattern's list, which must belong to phase k; the caller checks
// that. If the peak lies above Thmax or in an excluded region the result returns early with
// in_range false: widths, position and raw factors are filled, but neither indices nor
// intensities.
Reflection_Values Calc_Reflection_Intensity(int i, int k, int j) {
  auto& R = dimensions::Refinement_Arrays;
  auto& S = tables::Profile_Shape_State;
  auto& G = tables::Global_Parameters;
  auto& PP = tables::Phase_Parameters;
  const auto& P = tables::Pattern_Tables(i);
  auto& pn = tables::Phase_Pattern_Tables(k, i);
  const auto& ph = tables::Phase_Tables(k);
  auto pv = [&](int slot) { return PP.Value(k, slot, i); };
  const int npr = pn.Npr;
  const int npts = P.Npts;
  S.Shape_Phase = k;
  Reflection_Values v;
  v.j = j;
  // Widths.
  const float H = R.REFS(j, 1, i), T = R.REFS(j, 2, i);
  v.H = H;
  v.tth = T;
  v.d = R.REFS(j, 4, i);
  v.alpha = R.REFS(j, 5, i);
  v.beta = R.REFS(j, 6, i);
  v.corr = R.CORR(j, i);
  v.ff = R.FF(j, i);
  v.mult = R.MLT(j, i);
  S.Shape_Fwhm = H;
  // L and Rr are how far the peak reaches to its left and right: a width of 0.1 with Wdt 10 gives
  // 1.0 on each side.
  float L = P.Wdt * H, Rr = L, H2 = H;
  // The split profile has its own right-hand width and shape, so its reach and the test in the
  // point loop differ on the two sides.
  if (npr == 11) {
    H2 = R.HALFL(j, i);
    v.HwR = H2;
    Rr = P.Wdt * H2;
    pn.Peak_Shape_Par_Right = pv(Xr_Slot) * T + pv(Etar0_Slot);
    v.etaR = pn.Peak_Shape_Par_Right;
    S.Shape_Fwhm_Right = H2;
  } else if (npr == 12 || (npr == 7 && P.Uni == 0)) {
    // The asymmetry is the phase's parameter plus the reflection's own term.
    S.Shape_Asym_1 = pv(SL_Slot) + R.SL_I(j, i);
    S.Shape_Asym_2 = pv(DL_Slot) + R.DL_I(j, i);
  }
  S.Shape_Asym_On = T <= P.AsyLim;
  // Peak shift by unit.
  float s = 0.0f;
  // For time of flight with Npr 10 the stored position is taken as final: neither the shift nor
  // the pattern's zero is added.
  bool add_zero = true;
  if (P.Uni == 1) {
    S.Shape_Asym_On = false;
    S.Shape_Tof_Dspacing = v.d;
    S.Shape_Tof_Fwhm = H;
    S.Shape_Tof_Eta = R.GAM(j, i);
    S.Shape_Tof_Kappa = tables::IRF_Tables(i).Beta1_i + pv(P4_Slot);
    if (npr == 10) {
      add_zero = false;
    } else {
      s = P.Dtt2eff * v.d * v.d + tables::IRF_Tables(i).Zero_i;
    }
    // Npr 7 has no exponential sides, so alpha and beta are cleared, lest values of an earlier
    // reflection remain, and the reach stays Wdt times H.
    if (npr == 7) {
      S.Shape_Tof_Alpha = S.Shape_Tof_Beta = 0.0f;
    } else {
      S.Shape_Tof_Alpha = v.alpha;
      S.Shape_Tof_Beta = v.beta;
      // The exponential sides lengthen the reach: H = 20, alpha = 0.1 and Wdt = 5 give (20 +
      // 13.86) * 5 = 169.3. An alpha or beta that is not positive adds nothing and is not divided
      // by. Npr 13 uses the left reach on both sides.
      L = (H + (v.alpha > 0.0f ? 1.3862943f / v.alpha : 0.0f)) * P.Wdt;
      Rr = npr == 13 ? L : (H + (v.beta > 0.0f ? 1.3862943f / v.beta : 0.0f)) * P.Wdt;
    }
  } else if (P.Uni == 2) {
    S.Shape_Asym_On = false;
    // For this unit the shift is quadratic in 1/d, and the field named for the d-spacing holds
    // 1/d.
    const float e = v.d != 0.0f ? 1.0f / v.d : 0.0f;
    S.Shape_Tof_Dspacing = e;
    s = P.Dtt2eff * e * e;
  } else {
    // Angle data: the pattern's and the phase's coefficients are added before the trigonometric
    // factors. At T = 60 a cosine sum of 0.02 alone shifts the peak by 0.02 * cos 30 = 0.0173, or
    // by 0.01 if the switch selects the full angle.
    const float th = 0.5f * T / 57.2958f, tth = T / 57.2958f;
    const float c = P.Job_Ilo_Switch ? std::cos(tth) : std::cos(th);
    s = (G.Value(SySin_Slot, i) + pv(SySin_ph_Slot)) * std::sin(tth) + pv(Zero_ph_Slot) +
        (G.Value(SyCos_Slot, i) + pv(SyCos_ph_Slot)) * c;
  }
  // Position, range and excluded regions.
  v.P = T + s + (add_zero ? G.Value(Zero_Slot, i) : 0.0f);
  // The final position must be in the shared state before the profile functions are called.
  S.Shape_Peak_Pos = v.P;
  // A time-of-flight or energy-dispersive reflection is listed at the
  // position it is calculated at (Zero + DIFC d + DIFA d^2 for time of
  // flight), not at its first term alone.
  if (P.Uni == 1 || P.Uni == 2) v.tth = v.P;
  if (v.P > P.Thmax) return v;
  // Each excluded region is widened by this multiple of the reach. With m = 0.5, a reach of 1 and
  // a region from 30 to 31, peaks from 29.5 to 31.5 are dropped; m = 0 leaves the region as given.
  const float m = P.Dum_Pattern_Factor;
  for (int e = 1; e <= std::clamp(P.Nex, 0, tables::Max_Excluded_Regions); ++e) {
    const auto u = static_cast<std::size_t>(e);
    if (P.LowT[u] - m * L <= v.P && v.P <= P.HighT[u] + m * Rr) return v;
  }
  v.in_range = true;
  // Indices.
  const auto code = reflections::Decode_Reflection_Code(R.IREFS(j, i));
  v.h = code.h;
  v.k = code.k;
  v.l = code.l;
  v.code = code.nu;
  // IHKL has two meanings: the nuclear/magnetic code for Jbt 10, -10 and -6, and the number of the
  // propagation vector for a phase with vectors.
  const int ihkl = R.IHKL(j, i);
  v.kh = static_cast<float>(code.h);
  v.kk = static_cast<float>(code.k);
  v.kl = static_cast<float>(code.l);
  if (std::abs(ph.Jbt) == 10 || ph.Jbt == -6) v.nucmag = ihkl;
  if (has_vectors(k) && ihkl != 0) {
    v.ivk = ihkl;
    // A number outside the table still goes into ivk, but the indices stay whole since there is no
    // vector to add.
    if (ihkl >= 1 && ihkl <= tables::Max_Vectors_Per_Phase) {
      const auto& q = tables::Phase_Line_Tables(k).Vk[static_cast<std::size_t>(ihkl)];
      v.kh += q[0];
      v.kk += q[1];
      v.kl += q[2];
    }
  }
  // Window.
  int i1 = npts > 0 ? point_index(v.P - L, P, i, npts) : 1;
  int i2 = npts > 0 ? point_index(v.P + Rr, P, i, npts) : 0;
  // point_index returns 0 or npts + 1 beyond the ends. After clamping the loop stays within
  // 1..npts, and a pattern without points, or a peak whose whole reach is below it, leaves i2 = 0
  // and the loop empty.
  i1 = std::clamp(i1, 1, std::max(npts, 1));
  i2 = std::min(i2, npts);
  // Shape value.
  pn.Peak_Shape_Par = pv(Shape1_Slot);
  // The shape value starts as the phase parameter and is replaced where it varies with position or
  // width, or is kept per reflection. It must be in place before the profile is evaluated.
  if (npr == 5 || npr == 11 || npr == 12) {
    pn.Peak_Shape_Par = pv(Shape1_Slot) + pv(X_Slot) * T + pv(LorStr_Slot) * H;
  } else if (npr == 6) {
    pn.Peak_Shape_Par = T != 0.0f ? pv(Shape1_Slot) + 100.0f * pv(X_Slot) / T + 10000.0f * pv(Y_Slot) / (T * T)
                                  : pv(Shape1_Slot);
    cycle::Calc_Pearson_VII(i);
  } else if (npr == 7 || npr == 9 || npr == 10) {
    pn.Peak_Shape_Par = R.GAM(j, i);
    v.HwG = R.HALFG(j, i);
    v.HwL = R.HALFL(j, i);
  }
  // A time-of-flight reflection holds the Gaussian variance: its FWHM is
  // listed, in a calculation as in a refinement.
  if (P.Uni == 1) {
    // HALFG is a variance here; the factor is 8 ln 2, so a variance of 4 gives a width of
    // sqrt(22.18) = 4.71.
    v.gauss_variance = R.HALFG(j, i);
    v.HwG = std::sqrt(std::fabs(5.5451775f * v.gauss_variance));
  }
  v.eta = pn.Peak_Shape_Par;
  const float scale = pv(Scale_Slot);
  const float R3 = R.REFS(j, 3, i);
  v.r3 = R3;
  // The intensity of the whole peak, before it is weighted by the part of the profile that falls
  // on usable points. A negative product loses its sign.
  v.icalc_full = std::fabs(scale * R3 * v.ff * v.corr);
  if (!refinement_job(i)) {
    // Pattern calculations.
    v.icalc = scale * R3 * v.ff * v.corr;
    // With nothing observed, the calculated value stands in for the observed one, and sigma is
    // half its root: 400 gives 10. Setting f, Sc and Ir to 1 lets the writers divide by them
    // without effect.
    v.iobs = v.icalc;
    v.sfobs = root_abs(v.ff) / 2.0f;
    v.sigma = root_abs(v.icalc) / 2.0f;
    v.intensity_error = v.sigma;
    v.imag = std::abs(ph.Jbt) == 10 || ph.Jbt == -6 ? magnetic_part(j, i) * scale * R3 * v.corr : 0.0f;
    v.f = 1.0f;
    v.fobs = v.fcalc = root_abs(ratio(ratio(v.icalc, R3), scale));
    v.Sc = 1.0f;
    v.Ir = 1.0f;
  } else {
    // Apportioning of the observed counts.
    float tth = 1.0f, t2th = 1.0f;
    // From here tth and t2th are the tangents of theta and two theta. They divide the asymmetry
    // terms, and remain 1 for the other units, where asymmetry is off.
    if (P.Uni == 0) {
      tth = std::tan(0.5f * T / 57.29578f);
      t2th = std::tan(T / 57.29578f);
      if (npr == 4) {
        S.Shape_Weight_High = pv(X_Slot);
        S.Shape_Weight_Low = pv(DL_Slot) * tth + pv(Y_Slot);
        S.Shape_Split = pv(SL_Slot) * 57.29578f * tth;
      }
    }
    const float wdt2 = P.Wdt * P.Wdt;
    // Below a millionth of the pattern's maximum the calculated net value is too small to divide
    // by; such a point counts as fitting exactly and adds no variance.
    const float guard = 1.0e-6f * P.Yobs_Max;
    float Sc = 0.0f, Ir = 0.0f, V = 0.0f;
    // Each point's observed net value is shared among the overlapping peaks in proportion to their
    // calculated parts. Sc sums this peak's profile area, and Ir the same area weighted by
    // observed over calculated: an area of 0.2, a background of 30 and values of 130 observed and
    // 110 calculated give 0.2 to Sc and 0.2 * 100 / 80 = 0.25 to Ir.
    for (int p = i1; p <= i2; ++p) {
      // Points outside the ranges in use are skipped, so a peak cut by a range limit has an Sc
      // below 1.
      if (cycle::point_range(p, i).kind != cycle::Point_Range::Kind::Range) continue;
      const float x = R.TXV(p, i);
      const float step = point_step(p, i, npts, P);
      const float dx = x - v.P;
      const float w = (npr == 11 && dx > 0.0f) ? H2 : H;
      if (w == 0.0f) continue;
      const float t = dx * dx / (w * w);
      // The point must lie within Wdt widths of the peak, compared as squares; the negated form
      // drops a NaN as well.
      if (!(t <= wdt2)) continue;
      // The point's position and distance go into the shared state before the call, since only the
      // squared distance and the peak position are passed.
      S.Shape_Point_Pos = x;
      S.Shape_Delta = dx;
      float omega = cycle::Calc_Profile_Value_Shift(i, npr, t, v.P);
      if (S.Shape_Asym_On) {
        float g1 = 0, g2 = 0;
        cycle::Calc_Gauss_Deriv_Terms(dx / H, g1, g2);
        float a = 1.0f - (pv(P1_Slot) * g1 + pv(P2_Slot) * g2) / tth - (pv(P3_Slot) * g1 + pv(P4_Slot) * g2) / t2th;
        // Strong asymmetry could turn the profile negative; the small floor keeps the point's
        // share positive.
        if (!(a > 0.0f)) a = 1.0e-4f;
        omega *= a;
      }
      const float c = step * omega;
      Sc += c;
      const float b = cycle::Get_Background_Point(p, i);
      const float net = R.YC(p, i) - b;
      float q = 0.0f, r = 1.0f;
      if (std::fabs(net) >= guard && net != 0.0f) {
        q = c / net;
        r = (R.Y(p, i) - b) / net;
      }
      // Error of the ratio Ir from the variances of the points: the example of 0.2 over 80 gives q
      // = 0.0025, and a variance of 130 adds 0.00081.
      V += q * q * R.VAR(p, i);
      Ir += c * r;
    }
    // No usable point leaves Sc and Ir at 0. The floors allow later divisions, and f stays 1 if
    // the observed share is zero or negative.
    Sc = std::max(Sc, 1.0e-8f);
    float f = 1.0f;
    if (Ir > 1.0e-8f) {
      f = std::sqrt(Sc / Ir);
    } else {
      Ir = 1.0e-8f;
    }
    v.Sc = Sc;
    v.Ir = Ir;
    v.V = V;
    v.f = f;
    // Both intensities cover the same usable part of the peak: a full intensity of 1000 with Sc =
    // 0.6 and Ir = 0.66 gives 600 calculated and 660 observed.
    v.iobs = Ir * v.icalc_full;
    v.icalc = Sc * v.icalc_full;
    v.imag = std::abs(ph.Jbt) == 10 || ph.Jbt == -6 ? magnetic_part(j, i) * scale * Sc * R3 * v.corr : 0.0f;
    v.fobs = root_abs(ratio(ratio(v.iobs, R3), scale));
    v.fcalc = root_abs(ratio(ratio(v.icalc, R3), scale));
    const float delta = v.iobs - v.icalc;
    // Combines the misfit and the counting noise: Ir = 1, 1050 against 1000 and V = 0.0009 give
    // sqrt(2500 + 900) = 58.3.
    v.sigma = std::sqrt(Ir * Ir * delta * delta + std::fabs(V) * v.icalc * v.icalc);
    // Error of the amplitude as the growth of the root when the variance term is added: fcalc = 10
    // and a term of 21 give 11 - 10 = 1.
    v.sfobs = root_abs(v.fcalc * v.fcalc + ratio(ratio(std::fabs(V), R3), scale)) - v.fcalc;
    v.intensity_error = Ir > 1.0e-8f ? 0.5f * std::sqrt(std::fabs(V)) / (Ir * f) : std::sqrt(std::fabs(V));
  }
  // The blend of the intensity files of profile-matching phases.
  const float jb = static_cast<float>(ph.Jbt);
  // The weights add up to 1. Jbt 2 gives 1 and 0, hence the intensity; Jbt -2 gives 0 and 1, hence
  // the amplitude. The errors are combined by the same weights.
  const float w1 = 0.5f + 0.25f * jb, w2 = 0.5f - 0.25f * jb;
  v.blend = w1 * std::max(ratio(v.icalc_full, v.f), 1.0e-6f) + w2 * root_abs(ratio(v.ff, v.f));
  v.blend_error = w1 * v.sigma + w2 * v.sfobs;
  return v;
}

// Order matters in the loop: the writers of units 9 and 10 read BSFA(j, i) before the stores may
// replace it with the observed value, so the stores come last.
Phase_Sums Write_Phase_Reflections(int i, int k) {
  auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(i);
  const auto& J = tables::Job_Controls;
  const auto& ph = tables::Phase_Tables(k);
  auto& pn = tables::Phase_Pattern_Tables(k, i);
  const int jbt = std::abs(ph.Jbt);
  const bool profile_matching = jbt == 2;
  const bool res = P.Res != 0;
  Phase_Sums sums;
  compact_count = 0;
  tables::Profile_Shape_State.Shape_Phase = k;
  // Headers of the phase.
  if (profile_matching) open_intensity_file(i, k);
  Write_Phase_Banner(i, k);
  if (res) Write_Microstructure_Header(i, k);
  if (P.Fou != 0 && P.Fou != 7) write(Fourier_Unit, "(A,I3,1X,A30)", {" Phase no.: ", k, phase_name(k, 30)});
  // Hkl 0 and 10 write nothing on unit 10.
  const bool hkl_open = P.Hkl != 0 && P.Hkl != 10;
  if (hkl_open) write_hkl_header(i, k);
  if (std::abs(P.Fou) == 6) {
    // The MEM data set announces the number of reflection lines that follow:
    // Fou 6 writes one per first-wavelength reflection of the phase inside
    // the range, Fou -6 none.
    int nref1 = 0;
    if (P.Fou == 6) {
      // The list holds the reflections of all phases that are not excluded, so its length is the
      // sum of their counts, limited to the size of the array.
      int n_all = 0;
      for (int q = 1; q <= std::clamp(J.Nph, 0, tables::Max_Phases); ++q)
        if (!tables::Phase_Tables(q).Phase_Excluded) n_all += tables::Phase_Pattern_Tables(q, i).Nref;
      n_all = std::min(n_all, R.IREFS.allocated() ? R.IREFS.extent(1) : 0);
      for (int j = 1; j <= n_all; ++j) {
        const auto code = reflections::Decode_Reflection_Code(R.IREFS(j, i));
        // These tests must match those that lead to write_fourier_line below, or the announced
        // count will differ from the lines written. The full calculation is run because in_range
        // comes from it.
        if (code.phase == k && code.nu == 1 && Calc_Reflection_Intensity(i, k, j).in_range) ++nref1;
      }
    }
    tables::Integrated_Intensity_Tables(k, i).NREF1 = nref1;
  }
  int mem_unit = 0;
  if (std::abs(P.Fou) == 6) {
    Trace_Final_Output("Write_MEM_Input(" + std::to_string(k) + "," + std::to_string(i) + ")");
    integrated_intensities::Write_MEM_Input(k, i, mem_unit);
  }
  const Layout layout = layout_of(i, k);
  const bool n_layout = layout == Layout::N1 || layout == Layout::N2 || layout == Layout::N3 || layout == Layout::N4;
  const float scale = tables::Phase_Parameters.Value(k, Scale_Slot, i);
  int nall = 0;
  for (int q = 1; q <= std::clamp(J.Nph, 0, tables::Max_Phases); ++q)
    if (!tables::Phase_Tables(q).Phase_Excluded) nall += tables::Phase_Pattern_Tables(q, i).Nref;
  nall = std::min(nall, R.IREFS.allocated() ? R.IREFS.extent(1) : 0);
  for (int j = 1; j <= nall; ++j) {
    const auto code = reflections::Decode_Reflection_Code(R.IREFS(j, i));
    // Entries of the different phases share the list and are told apart by the decoded phase
    // number.
    if (code.phase != k) continue;
    const Reflection_Values v = Calc_Reflection_Intensity(i, k, j);
    if (!v.in_range) continue;
    if (refinement_job(i)) {
      const float delta = v.iobs - v.icalc;
      sums.iobs += v.iobs;
      sums.diff += std::fabs(delta);
      sums.fobs += v.fobs;
      sums.fdiff += std::fabs(v.fobs - v.fcalc);
      // A sigma near 0 is left out, as it would swamp the sum; a difference of 50 with a sigma of
      // 58.3 adds 0.74.
      if (v.sigma > 1.0e-6f) sums.chi2 += (delta / v.sigma) * (delta / v.sigma);
    }
    // Second-wavelength reflections are listed from Ioc 2 on. This affects the listing and what is
    // written beside it; the sums and the other files do not depend on it.
    const bool listed = P.Ioc != 0 && (v.code != 2 || P.Ioc >= 2);
    // Unit 9, first wavelength only.
    if (P.Fou != 0 && v.code == 1) write_fourier_line(i, k, v, mem_unit);
    // Unit 10.
    if (hkl_open) write_hkl_line(i, k, v, scale);
    // Unit 16 and .sav.
    if (profile_matching && v.code == 1) write_intensity_lines(i, k, v);
    // .out.
    if (listed) {
      const int no = ++sums.listed;
      if ((no - 1) % 60 == 0) write_list_header(layout);
      write_list_line(layout, no, v, P.Uni == 1);
      if (layout == Layout::N3) Write_TOF_Irf_Row(i, k, j);
      if (n_layout && res) Write_Microstructure_Line(i, k, j, v.icalc, v.iobs);
      // Phases with Jbt 2 or -2 are left out because store_compact uses FOBS for them, by entry
      // number and not by reflection number.
      if (jbt != 2) R.FOBS(j, i) = ratio(v.ff, v.f);
    }
    // Stores for the later stages.
    if (ph.Isy != 0 && pn.Irf < 1 && pn.Irf != -4)
      R.BSFA(j, i) = ratio(ratio(ratio(v.iobs, R.REFS(j, 3, i)), scale), v.corr);
    if (profile_matching && v.code == 1) store_compact(i, k, v, scale);
  }
  if (profile_matching) runtime::Close_Unit(Int_Unit);
  // The MEM data set is complete with the phase's reflection lines.
  if (mem_unit > 0) runtime::Close_Unit(mem_unit);
  if (res) Write_Microstructure_Closing(i, k);
  // The phase's R-factors.
  if (!refinement_job(i)) {
    // A calculation has no agreement to measure: zero differences over sums of 1 make both
    // R-factors 0.
    sums.diff = sums.fdiff = 0.0f;
    sums.iobs = sums.fobs = 1.0f;
  }
  // An empty observed sum gives a message and a sum of 1, so the run goes on.
  if (std::fabs(sums.iobs) < 1.0e-6f) {
    run_services::Write_Message_Int("Sum(Iobs)=0 for one of the phases: have you really reflections?", 0, 0.0f, 0);
    sums.iobs = 1.0f;
  }
  // In percent: differences of 5 on a sum of 200 give 2.5. A sum below 1 is replaced by 1 as
  // divisor.
  const float rb = 100.0f * sums.diff / std::max(sums.iobs, 1.0f);
  const float rf = 100.0f * sums.fdiff / std::max(sums.fobs, 1.0f);
  auto& T = Phase_Summary_Tables;
  const auto ui = static_cast<std::size_t>(i), uk = static_cast<std::size_t>(k);
  T.chi2[ui][uk] = sums.chi2;
  T.rf[ui][uk] = rf;
  // This is still the plain sum of the observed intensities; Analyse_Refinement turns it into a
  // fraction.
  T.fractions[ui][uk] = sums.iobs;
  T.bragg_r[ui][uk] = rb;
  pn.R_Bragg = rb;
  return sums;
}

}  // namespace qv::results
