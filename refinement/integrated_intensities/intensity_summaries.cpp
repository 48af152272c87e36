/*
 * Turns the calculated structure factors of one phase in one pattern into intensities, compares
 * them with the observed values and derives the agreement factors. A work object is built for each
 * call and goes through the phase's rows once, from the highest index down, adding to running
 * sums; rows of a powder cluster collect in one total until the row carrying the observed value
 * closes it. Mode 0 finds the largest deviation and reports to the screen and listing; mode 1 also
 * writes the per-reflection lists and uses the deviation kept from the last mode-0 call. The
 * factors come last because they need the finished sums, and the variance factor they store can
 * scale the variances of the next call.
 */
#include "refinement/integrated_intensities/intensity_summaries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/math/sorting.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/merge_reflections.h"
#include "refinement/integrated_intensities/output_files.h"
#include "refinement/integrated_intensities/simulated_int_file.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::integrated_intensities {

namespace {

// Fortran-style unit numbers of the files written here. The 11 and 8 passed to Open_Run_File
// further down choose a run file and are not units; its lines then go to Prf_Unit and Hkl_Unit.
constexpr int Out = 7, Sum = 8, Fourier = 9, Hkl_Unit = 10, Prf_Unit = 17, Bad_Unit = 77;
constexpr float Deg = 57.29578f;

// One value for the whole module, not one per phase or pattern. It outlives the work object so
// that a later mode-1 call can set the threshold of the bad-reflection list from it.
float d_max = 0.0f;  // the largest |Δ/σ| of the last mode-0 call

// A line for a closed unit is dropped silently, so callers need not test whether an optional file
// is open. The items are still evaluated, so they must be valid to read even then.
void put(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  if (runtime::Unit_Is_Open(unit)) runtime::Write_Formatted(unit, fmt, items);
}

// Cuts a leading COMM and the trailing blanks, but not the blank after the keyword: "COMM sample"
// gives " sample".
std::string title_text() {
  std::string t(tables::Control_File_Head.Title.trimmed());
  if (t.rfind("COMM", 0) == 0) t = t.substr(4);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

std::string code_text() { return std::string(tables::Run_File_Names.File_Code().trimmed()); }

// A zero denominator gives 0, so a phase without observations prints a factor of 0 instead of an
// infinity or NaN.
float ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// The magnetic columns of row i: RMsF (Mhv) and RMiV.
struct Magnetic_Columns {
  // Real and imaginary parts alternate, x then y then z: elements 0 and 1 are the x pair, 4 and 5
  // the z pair. This is the order in which the listing formats print them.
  std::array<float, 6> rmsf{}, rmiv{};
};
Magnetic_Columns magnetic_columns(int i, int p, const float hr[3], float s) {
  Magnetic_Columns c;
  const auto& R = dimensions::Refinement_Arrays;
  // Mhv need not be allocated, and the row may lie outside it; the columns then stay zero and the
  // listing keeps its shape.
  if (!R.Mhv.allocated() || i < 1 || i > R.Mhv.extent(2)) return c;
  std::array<std::complex<float>, 3> M{R.Mhv(1, i), R.Mhv(2, i), R.Mhv(3, i)};
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(p)];
  std::array<std::complex<float>, 3> m{};
  std::array<float, 3> q{s * hr[0], s * hr[1], s * hr[2]}, e{};
  std::complex<float> t{};
  for (int j = 0; j < 3; ++j) {
    const float a = cell.Lengths[j];
    // The components are divided by the cell lengths here and multiplied back when v is formed. A
    // zero length gives a zero component rather than a division by zero.
    m[static_cast<std::size_t>(j)] = a != 0.0f ? M[static_cast<std::size_t>(j)] / a : std::complex<float>{};
    t += m[static_cast<std::size_t>(j)] * q[static_cast<std::size_t>(j)];
  }
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) e[static_cast<std::size_t>(j)] += cell.GR(j + 1, k + 1) * q[static_cast<std::size_t>(k)];
  for (int j = 0; j < 3; ++j) {
    const auto v = cell.Lengths[j] * (m[static_cast<std::size_t>(j)] - t * e[static_cast<std::size_t>(j)]);
    c.rmsf[static_cast<std::size_t>(2 * j)] = M[static_cast<std::size_t>(j)].real();
    c.rmsf[static_cast<std::size_t>(2 * j + 1)] = M[static_cast<std::size_t>(j)].imag();
    c.rmiv[static_cast<std::size_t>(2 * j)] = v.real();
    c.rmiv[static_cast<std::size_t>(2 * j + 1)] = v.imag();
  }
  return c;
}

// The .prf lines are kept in memory because they are written in order of s, which is known only
// after the last row.
struct Prf_Entry {
  int h, k, l, ivk;
  float s, fo, fc, sigma, dev;
  std::string text;
};

// The kind decides the meaning of the same arguments: for flipping ratios (1), rf2 and rf2w are
// printed as the R(1-Flip) factors and rflip and rflipw come in, while kind 2 leaves out rf. The
// callers must pass the kind worked out in write_reports.
void write_block(int unit, int kind, int p, float rf2, float rf2w, float rf, float chi, float rflip, float rflipw) {
  if (!runtime::Unit_Is_Open(unit)) return;
  if (kind == 0) {
    runtime::Write_Formatted(unit,
                             "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  "
                             "-factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)",
                             {p, rf2, rf2w, rf, chi});
  } else if (kind == 1) {
    runtime::Write_Formatted(
        unit,
        "(' => Phase:',i3/' =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = "
        "',g11.4/' =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = "
        "',g11.4/' =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = "
        "',g11.4/' =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = "
        "',g11.4/' =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = ',g11.4)",
        {p, rflip, rflipw, rf2, rf2w, chi});
  } else {
    runtime::Write_Formatted(unit,
                             "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    "
                             "Chi2(Intens): ',g10.3)",
                             {p, rf2, rf2w, chi});
  }
}

// One row of the phase as the summary goes through it.
struct Summary_Row {
  // The defaults describe a row that counts for nothing: not used, and with a variance so large
  // and a delta of 0 that its deviation is 0. The functions called from go_through_rows fill the
  // fields in turn, and later ones rely on what earlier ones set.
  int i = 0;
  reflections::Reflection_Code code{};
  int ivk = 0;
  bool sat = false;
  float I_calc = 0.0f, I_mag = 0.0f, L = 0.0f, E = 0.0f;
  std::string marker = "     ";
  float s = 0.0f;
  bool listing = false;
  Magnetic_Columns mc;
  std::string X;
  float Fo = 0.0f, sigma = 0.0f;
  float delta = 0.0f, V = 1.0e20f, G = 1.0f;
  bool use = false;
  float dev = 0.0f, D = 0.0f;
  float listed = 0.0f;
};

// The agreement summary of one integrated-intensity phase of one pattern:
// the tables it reads, the sums over the rows, and the lists mode 1 writes.
struct Summary_Work {
  // The table entries are references, so what is stored through them outlasts the call, while the
  // plain sums start at 0 with each object. Members are initialised in the order of declaration:
  // flipping, ipow and fou read it, pn and P and must stay below them.
  int n, p, mode, draw;
  dimensions::Refinement_Arrays_Type& R = dimensions::Refinement_Arrays;
  tables::Job_Controls_Type& J = tables::Job_Controls;
  tables::Pattern_Entry& P;
  tables::Phase_Entry& ph;
  tables::Phase_Pattern_Entry& pn;
  tables::Integrated_Intensity_Entry& it;
  const int maxr;
  const Phase_Rows rows;
  const bool flipping;
  const int ipow, fou;
  const bool final_list;

  Summary_Work(int n_, int p_, int mode_, int draw_)
      : n(n_),
        p(p_),
        mode(mode_),
        draw(draw_),
        P(tables::Pattern_Tables(n_)),
        ph(tables::Phase_Tables(p_)),
        pn(tables::Phase_Pattern_Tables(p_, n_)),
        it(tables::Integrated_Intensity_Tables(p_, n_)),
        maxr(tables::Run_Dimensions.MaxREFLX),
        rows(Rows_Of_Phase(p_, n_)),
        flipping(it.Itypdata == 2),
        ipow(pn.iPow),
        fou(P.Fou),
        final_list(mode_ == 1) {}

  // The scales of the domains and the lambda/2 contamination.
  int N = 0;
  // The decltype takes only the return type; Domain_Fractions is not called here.
  decltype(Domain_Fractions(0, 0)) fractions{};
  float S1 = 0.0f;
  bool half = false;
  float f_half = 0.0f;
  int base = 0;
  // Without domains the code itself picks the scale factor, and code 0 falls back to the first.
  // With domains the scale is the first scale times the domain's fraction: S1 = 2 and a fraction
  // of 0.25 give 0.5. Codes outside 1 to 24 give 0, which also keeps the index inside the table.
  float scale_of(int c) const {
    if (N == 0) return Scale_Factor(p, n, c == 0 ? 1 : c).value;
    if (c < 1 || c > 24) return 0.0f;
    return S1 * fractions[static_cast<std::size_t>(c)].value;
  }
  // The sums: all rows, fundamentals and satellites.
  float SdF = 0, SdI = 0, chi2 = 0, SdF_f = 0, SdI_f = 0, chi2_f = 0, SdF_s = 0, SdI_s = 0, chi2_s = 0;
  // The variance factor as it stood at the start of the call. It is copied because set_factors
  // overwrites the table entry at the end.
  float chi_before = 0.0f;
  float S_M = 0.0f, S_D = 0.0f;
  // The lists of mode 1.
  std::vector<Prf_Entry> prf;
  // Each flag is set only after this call has opened the file, so the closing step leaves alone
  // units that it did not open.
  bool prf_open = false, hkl_open = false, bad_open = false;
  int mem_unit = 0;
  // Going through the rows: lambda/2 companions used, points of the plot,
  // the open group of a powder cluster and its calculated sum.
  int m = 0, plot = 0;
  // These three carry a powder cluster from one row to the next and are reset only after a row
  // with an observed value. For a single reflection T is just its own calculated intensity.
  bool open_group = false;
  int group_first = 0;
  float T = 0.0f;
  // The factors.
  float rf2 = 0, rf2w = 0, rf = 0, chi = 0, rflip = 0, rflipw = 0;
  float rf_f = 0, rf2w_f = 0, rf2_f = 0, rf_s = 0, rf2w_s = 0, rf2_s = 0;
  float r_mag = 0.0f;

  void set_scales();
  void clear_sums();
  bool open_final_lists();
  void calculate_row(Summary_Row& w);
  void write_cluster_member(const Summary_Row& w);
  void add_to_sums(Summary_Row& w);
  void add_plot_point(const Summary_Row& w);
  void write_fourier_lines(Summary_Row& w);
  void write_listing_lines(Summary_Row& w);
  void go_through_rows();
  void write_prf_list();
  void close_final_lists();
  void set_factors();
  void write_reports();
};

// Must run before the rows are read: scale_of needs N, S1 and the fractions, and calculate_row
// needs the lambda/2 values. The clamp to 24 matches the highest code that scale_of accepts.
void Summary_Work::set_scales() {
  N = std::clamp(ph.N_Domains, 0, 24);
  fractions = Domain_Fractions(p, n);
  S1 = Scale_Factor(p, n, 1).value;
  half = Half_Lambda_On(p, n);
  f_half = tables::Phase_Parameters.Value(p, Half_Lambda_Slot, n);
  // The lambda/2 companions lie below this row and are taken downwards. With maxr 1000, 300 rows
  // in total and a companion base of 0, base is 700, and the first companion is row 699, the next
  // 698.
  base = maxr - rows.total - Companion_Base(p, n);
}

// The weighted sums live in the table and would otherwise carry over from the previous call. The
// other denominators, such as SumF2, SumF and Nobserv, are read as they stand and not rebuilt
// here.
void Summary_Work::clear_sums() {
  if (mode == 0) d_max = 0.0f;
  it.SumF2w = it.SumF2w_Fund = it.SumF2w_Sat = 0.0f;
  chi_before = it.Variance_Factor;
}

// The headers of mode 1: the .prf list, the listing's columns by the kind of
// data, the flipping ratios' .hkl list, the list of bad reflections, and the
// Fourier and maximum-entropy files. False when the .prf file cannot be
// opened (the run is stopped).
bool Summary_Work::open_final_lists() {
  if (P.Prf != 0) {
    // The error flag is shared by the whole run, so it is cleared first; the test after the
    // opening then sees only this file's result.
    tables::Reset_Run_Error();
    run_services::Open_Run_File(11, n, -p);
    if (tables::Run_Error_State.Run_Error_Flag) {
      run_services::Stop_Warning_Box(tables::Run_Error_State.Run_Error_Text.view(), 1);
      return false;
    }
    prf_open = true;
    put(Prf_Unit, "(a)", {title_text()});
    put(Prf_Unit, "(a,a)", {" Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv",
                            "        Additional information            "});
    // Rows run downwards, so the count is first minus last plus 1: 700 down to 601 is 100 rows.
    // The lower limit of 0 covers a phase without rows, where a negative size would become a huge
    // unsigned one.
    prf.reserve(static_cast<std::size_t>(std::max(rows.first - rows.last + 1, 0)));
  }
  const char* rmsf = "    RMsFx       IMsFx       RMsFy       IMsFy       RMsFz       IMsFz";
  const char* rmiv = "         RMiVx       IMiVx       RMiVy       IMiVy       RMiVz       IMiVz";
  // The branches must stay in step with the row formats in write_listing_lines and
  // write_cluster_member, since these headings name the columns printed there.
  if (ipow == 2) {
    put(Out, "(a,/,a,a,a,a)",
        {" => Ical= scale*j*LP*Corr*F2  (C.W.)", "   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)",
         "      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb", rmsf, rmiv});
  } else if (ipow == -2) {
    put(Out, "(a,/,a,a,a,a)",
        {" => Ical=  j*F2  (T.O.F.)", "   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)",
         "      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb", rmsf, rmiv});
  } else if (flipping && std::abs(fou) == 6) {
    put(Out, "(a,/,a,a)",
        {" => Flipping Ratios (I+/I-), Mag(A)&Mag(B) in 10^-12 cm, Mag(Obs) in uB:",
         "   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)      Mag(A)      Mag(B)",
         "   Extinction(y)     Sinthet/lamb  q2=sin^2(alpha)  Mag(Obs)     Sig(Mag)      Sol.(+)        Sol.(-)"});
  } else if (flipping) {
    put(Out, "(a,/,a,a)",
        {" => Flipping Ratios (I+/I-), Mag(A)&Mag(B) in 10^-12 cm:",
         "   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)",
         "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)"});
  } else {
    put(Out, "(a,/,a,a,a,a)",
        {" => F2cal= scale*Corr*F2", "   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)",
         "     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr", rmsf, rmiv});
  }
  if (flipping && P.Hkl == 2) {
    tables::Reset_Run_Error();
    run_services::Open_Run_File(8, n, 0);
    // Unlike the .prf file, this list is optional: a failed opening gives a message, hkl_open
    // stays false and the summary goes on.
    if (tables::Run_Error_State.Run_Error_Flag) {
      run_services::Write_Message(tables::Run_Error_State.Run_Error_Text.trimmed());
    } else {
      hkl_open = true;
      put(Hkl_Unit, "(a,/,a,a)",
          {" => Flipping Ratios (I+/I-):",
           "   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)",
           "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)    Mag(Obs)  Sig(Mag)"});
    }
  }
  // With Cry 4 the observed values are replaced by the calculated ones, so there are no deviations
  // to list.
  if (J.Cry != 4) {
    const std::string name = code_text() + "_bad_refl.hkl";
    runtime::Open_Options o;
    o.status = runtime::File_Status::Replace;
    o.action = runtime::File_Action::Write;
    if (runtime::Open_Unit(Bad_Unit, name, o) != runtime::Io_Ok) {
      run_services::Write_Message(" => Error opening file: " + name + " (the list of bad reflections is not written)");
    } else {
      bad_open = true;
      put(Bad_Unit, "(a,/,a)",
          {"  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)",
           "  ------------------------------------------------------------"});
      put(Bad_Unit, "(a,a)", {"  => PCR-file:", code_text() + ".pcr"});
      put(Bad_Unit, "(a,/,a)",
          {"  => F2cal= scale*Corr*F2", "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   "});
    }
  }
  if (std::abs(fou) == 1 || std::abs(fou) == 2)
    put(Fourier, "(a,i3,1x,a30)", {" Phase no.: ", p, std::string(ph.Name.view()).substr(0, 30)});
  // The maximum-entropy output needs its own unit besides the Fourier one. mem_unit is 0 until
  // this step, and close_final_lists takes 0 to mean that there is nothing to close.
  if (std::abs(fou) == 6) {
    Write_MEM_Input(p, n, mem_unit);
    Write_MEM_Preferences(n);
  }
  return true;
}

// The row's calculated intensity (with its lambda/2 companion) and magnetic
// part by the scale of its domain; an excluded row keeps 0.
void Summary_Work::calculate_row(Summary_Row& w) {
  const int i = w.i;
  w.code = reflections::Decode_Reflection_Code(R.IREFS(i, n));
  w.ivk = R.IHKL(i, n);
  const auto x = Indices_Of_Row(i, n, p);
  w.sat = w.ivk != 0;
  const int c = std::abs(R.ICOD(i, n));
  // A zero code excludes the row unless lambda/2 contamination is on. In that case the intensity
  // is still calculated, with the scale picked by IWW, but add_to_sums keeps the row out of the
  // factors because its code is 0.
  if (c == 0 && !half) {
    w.marker = " Excl";
  } else {
    w.E = c == 0 ? Scale_Factor(p, n, std::abs(R.IWW(i, n))).value : scale_of(c);
    // Companions carry no index of their own: the m-th row with a nonzero IWW owns the m-th
    // companion. The count must therefore advance for every such row in the order of the loop,
    // even where r falls below 1 and nothing is added.
    if (half && R.IWW(i, n) != 0) {
      ++m;
      const int r = base - m;
      if (r >= 1) w.L = w.E * f_half * R.CORR(r, n) * R.FF(r, n);
    }
    // The companion's share belongs to the total but not to the magnetic part. With E = 2, CORR =
    // 0.9, FF = 100 and L = 1.5 the row gives 181.5.
    w.I_calc = w.E * R.CORR(i, n) * R.FF(i, n) + w.L;
    w.I_mag = w.E * cycle::Magnetic_Intensity(i, n) * R.CORR(i, n);
    // go_through_rows reads FOBS after this call, so the new value is already the observed one
    // there and the row is compared with itself.
    if (J.Cry == 4) R.FOBS(i, n) = w.I_calc;
  }
  w.s = R.REFS(i, 4, n);
  w.listing = final_list && runtime::Unit_Is_Open(Out);
  // The magnetic columns are needed only for the lists; in mode 0 they keep their zeros.
  if (final_list) w.mc = magnetic_columns(i, p, x.h, w.s);
  w.X = "  " + std::string(R.extraSXinfo(i, n).trimmed());
}

// A member of a powder cluster (observed value below 0) on the listing: the
// cluster's observed value comes on its last row.
void Summary_Work::write_cluster_member(const Summary_Row& w) {
  if (!w.listing) return;
  const int i = w.i;
  const auto& code = w.code;
  const auto& a = w.mc.rmsf;
  const auto& b = w.mc.rmiv;
  // Multiplicity and F² are shown for |iPow| 2, and the code, marker and lambda/2 share otherwise.
  // No observed value or deviation is printed, as a member has none of its own.
  if (std::abs(ipow) == 2)
    runtime::Write_Formatted(Out, "(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5,2x,a)",
                             {code.h, code.k, code.l, w.ivk, R.MLT(i, n), w.I_calc, w.I_mag, R.FF(i, n), R.CORR(i, n),
                              w.s, a[0], a[1], a[2], a[3], a[4], a[5], b[0], b[1], b[2], b[3], b[4], b[5], w.X});
  else
    runtime::Write_Formatted(Out, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5,2x,a)",
                             {code.h, code.k, code.l, w.ivk, R.ICOD(i, n), w.I_calc, w.I_mag, R.CORR(i, n), w.marker,
                              w.s, w.L, a[0], a[1], a[2], a[3], a[4], a[5], b[0], b[1], b[2], b[3], b[4], b[5], w.X});
}

// An observed row (above RMub sigma, with a code) into the sums of |dF|,
// |dI|, chi-square and the weighted F², with its variance (scaled by the
// last variance factor when asked); the others are excluded. Sets the
// row's deviation over sigma.
void Summary_Work::add_to_sums(Summary_Row& w) {
  const int i = w.i;
  const float Fo = w.Fo, sigma = w.sigma, s = w.s;
  const bool sat = w.sat;
  w.delta = Fo - T;
  // With RMub = 3 and sigma = 2 an observed 6 is used and 5.9 is not. For a cluster, the code of
  // its last row alone decides for the whole group.
  w.use = Fo >= pn.RMub * sigma && R.ICOD(i, n) != 0;
  if (w.use) {
    // An observed 100 against a calculated 81 gives dF = 1 and dI = 19. The observed value is cut
    // at 0 and the calculated one made positive so that neither square root becomes NaN.
    const float dF = std::fabs(std::sqrt(std::max(Fo, 0.0f)) - std::sqrt(std::fabs(T)));
    const float dI = std::fabs(Fo - T);
    SdF += dF, SdI += dI;
    (sat ? SdF_s : SdF_f) += dF;
    (sat ? SdI_s : SdI_f) += dI;
    w.V = Observation_Variance(n, p, Fo, T, sigma, s, 0.04f, w.G);
    // The previous factor scales the variance only when RMuc asks for it and the factor is usable.
    // A value of 0 from a first pass, a tiny one or a non-finite one leaves the variance alone.
    if (pn.RMuc > 0.9f && chi_before > 0.1f && std::isfinite(chi_before)) w.V *= chi_before;
    // Keeps the divisions by V below finite when the variance comes out as zero or negative.
    w.V = std::max(w.V, 1.0e-10f);
    const float c2 = w.delta * w.delta * w.G / w.V;
    // For flipping ratios the weighted denominator measures the distance from 1, so an observed
    // 1.2 counts as 0.04 and not 1.44. This makes rf2w the R(1-Flip)W factor.
    const float w2 = (flipping ? (Fo - 1.0f) * (Fo - 1.0f) : Fo * Fo) * w.G / w.V;
    chi2 += c2;
    it.SumF2w += w2;
    (sat ? chi2_s : chi2_f) += c2;
    (sat ? it.SumF2w_Sat : it.SumF2w_Fund) += w2;
    w.marker = "     ";
  } else {
    // Zero delta makes the deviation 0, so an excluded row can never raise the largest deviation
    // of mode 0.
    w.V = 1.0e20f, w.G = 1.0f, w.delta = 0.0f;
    w.marker = " Excl";
  }
  // The signed root of the row's chi-square term: delta 6 with G = 1 and V = 4 gives 3, and 9 goes
  // into chi2.
  w.dev = w.delta * std::sqrt(w.G / w.V);
  w.D = std::fabs(w.dev);
}

// An observed row as a point of the plot of observed against calculated.
void Summary_Work::add_plot_point(const Summary_Row& w) {
  // Excluded rows give no point, and without the plot arrays the count stays 0. The calculated
  // value is T, so a cluster is one point with its summed intensity.
  if (P.Ls2 == 4 && P.Ipr >= 0 && w.use && R.Y.allocated()) {
    ++plot;
    if (plot <= R.Y.extent(1)) {
      R.Y(plot, n) = w.Fo;
      R.YC(plot, n) = T;
      R.TXV(plot, n) = w.s;
    }
  }
}

// The row's Fourier and maximum-entropy lines: for flipping ratios the
// magnetic amplitudes (whose observed part also goes to the listing), else
// each reflection of the row's cluster with F(obs) shared out as F(calc).
void Summary_Work::write_fourier_lines(Summary_Row& w) {
  if (fou == 0) return;
  const int i = w.i;
  const auto& code = w.code;
  const float Fo = w.Fo, sigma = w.sigma, s = w.s;
  const std::string Z = "    " + w.marker;
  if (flipping) {
    const float A = R.ASFA(i, n), B = R.BSFA(i, n), Fc = std::sqrt(A * A + B * B);
    const float phi = R.FHASEN(i, n) * Deg;
    // Outside |Fou| 6 the calculated amplitude stands in for the observed one, with sigma 0. For
    // |Fou| 6 both come from ALFI and BETI, and only then do the sums of the magnetic R grow.
    float Mo = Fc, sM = 0.0f;
    if (std::abs(fou) == 6) {
      Mo = R.ALFI(i, n), sM = R.BETI(i, n);
      S_M += std::fabs(Mo * 0.269542f);
      S_D += std::fabs(std::fabs(Mo * 0.269542f) - std::fabs(A));
    }
    const float cp = std::cos(phi / Deg), sp = std::sin(phi / Deg);
    switch (fou) {
      case 1: case -1: put(Fourier, "(3i5,4f10.4)", {code.h, code.k, code.l, Fc, phi, Mo, sM}); break;
      case 2: case -2: put(Fourier, "(3i4,2f8.2)", {code.h, code.k, code.l, Mo, sM}); break;
      case 3: case -3: put(Fourier, "(3i4,3f10.4,f8.5)", {code.h, code.k, code.l, A, B, Mo, s}); break;
      case 4: case -4: put(Fourier, "(3i4,3f12.4,a)", {code.h, code.k, code.l, Mo, Fc, phi, Z}); break;
      case 5: case -5: put(Fourier, "(3i4,5f14.6,a)", {code.h, code.k, code.l, Fc, phi, Mo, 1.0e-6f, s, Z}); break;
      case 6:
        put(Fourier, "(3i4,2f14.6,a)", {code.h, code.k, code.l, Mo * cp, sM, Z});
        put(mem_unit, "(3i4,3f14.6,a)", {code.h, code.k, code.l, Mo * cp, 0.0f, sM, Z});
        break;
      // The negative setting sends the difference between observed and calculated amplitude to the
      // maximum-entropy file, resolved along the calculated phase. The Fourier file gets both
      // amplitudes and the phase instead.
      case -6:
        put(Fourier, "(3i4,4f14.6,a)", {code.h, code.k, code.l, Mo, Fc, phi, sM, Z});
        put(mem_unit, "(3i4,3f14.6,a)", {code.h, code.k, code.l, (Mo - Fc) * cp, (Mo - Fc) * sp, sM, Z});
        break;
      default: break;
    }
    // write_listing_lines reads these two slots for flipping ratios, so it must run after this
    // function. With Fou 0 the early return leaves the values from Mhv in place.
    w.mc.rmsf[0] = Mo * cp, w.mc.rmsf[1] = sM;  // M_obs cos φ and σ_M for the listing
    return;
  }
  const int g = open_group ? group_first : i;
  // One ratio serves the whole cluster: 144 observed against a sum of 100 gives r = 1.2, so a
  // member with F(calc) 10 gets F(obs) 12. When T is not positive, or the observed value is
  // negative, r is 1 and F(obs) equals F(calc).
  const float r = T > 0.0f && Fo / T >= 0.0f ? std::sqrt(Fo / T) : 1.0f;
  const float sigma0 = Fo > 0.0f ? sigma / (2.0f * Fo) * r : 0.0f;
  // From the cluster's first row down to the present one, or just the present one when no group is
  // open. T, open_group and group_first must still hold the cluster here, which is why they are
  // reset only at the end of the row loop.
  for (int j = g; j >= i; --j) {
    if (R.ICOD(j, n) == 0) continue;
    const auto cj = reflections::Decode_Reflection_Code(R.IREFS(j, n));
    const float A = R.ASFA(j, n), B = R.BSFA(j, n), sj = R.REFS(j, 4, n);
    const float Fc = std::sqrt(std::max(R.FF(j, n), 0.0f)), Fobs = Fc * r;
    const float phi = R.FHASEN(j, n) * Deg;
    const float Ej = scale_of(std::abs(R.ICOD(j, n)));
    const float den = Ej * R.CORR(j, n);
    // Sigma never falls below a thousandth of F(obs), so F(obs) = 12 gets at least 0.012. A zero
    // scale or correction leaves only this floor.
    const float sg = std::max(0.001f * std::fabs(Fobs), den != 0.0f ? sigma0 / den : 0.0f);
    const float cp = std::cos(phi / Deg), sp = std::sin(phi / Deg);
    switch (fou) {
      case 1: case -1: put(Fourier, "(3i5,4f10.4)", {cj.h, cj.k, cj.l, Fc, phi, Fobs, sg}); break;
      case 2: case -2: put(Fourier, "(3i4,2f8.2)", {cj.h, cj.k, cj.l, Fobs, sg}); break;
      case 3: case -3: put(Fourier, "(3i4,3f10.4,f8.5)", {cj.h, cj.k, cj.l, A, B, Fobs, sj}); break;
      case 4: case -4: put(Fourier, "(3i4,3f12.4,a)", {cj.h, cj.k, cj.l, Fobs, Fc, phi, Z}); break;
      case 5: case -5: put(Fourier, "(3i4,5f14.6,a)", {cj.h, cj.k, cj.l, Fc, phi, Fobs, sg, sj, Z}); break;
      case 6:
        put(Fourier, "(3i4,3f14.6,a)", {cj.h, cj.k, cj.l, Fobs * cp, Fobs * sp, sg, Z});
        put(mem_unit, "(3i4,3f14.6,a)", {cj.h, cj.k, cj.l, Fobs * cp, Fobs * sp, sg, Z});
        break;
      case -6:
        put(Fourier, "(3i4,3f14.6,a)", {cj.h, cj.k, cj.l, (Fobs - Fc) * cp, (Fobs - Fc) * sp, sg, Z});
        put(mem_unit, "(3i4,3f14.6,a)", {cj.h, cj.k, cj.l, (Fobs - Fc) * cp, (Fobs - Fc) * sp, sg, Z});
        break;
      default: break;
    }
  }
}

// The row's listing lines by the kind of data (for flipping ratios also on
// the .hkl list, with the deviation of the ratio itself), and its line on the
// list of bad reflections when its deviation is above 0.6 of the largest.
void Summary_Work::write_listing_lines(Summary_Row& w) {
  const int i = w.i;
  const auto& code = w.code;
  const int ivk = w.ivk;
  const float Fo = w.Fo, sigma = w.sigma, s = w.s, dev = w.dev, I_calc = w.I_calc, I_mag = w.I_mag, L = w.L;
  const std::string& marker = w.marker;
  const auto& a = w.mc.rmsf;
  const auto& b = w.mc.rmiv;
  w.listed = dev;
  // Powder data take two lines: the reflection's own values, then the observed value with the sum
  // T. On the last row of a cluster the second line is the comparison for the whole group.
  if (ipow == 1) {
    put(Out, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)",
        {code.h, code.k, code.l, ivk, R.ICOD(i, n), I_calc, I_mag, R.CORR(i, n), marker, s, L, a[0], a[1], a[2],
         a[3], a[4], a[5], b[0], b[1], b[2], b[3], b[4], b[5]});
    put(Out, "(22x,2f13.4,14x,f14.4)", {Fo, T, dev});
  } else if (std::abs(ipow) == 2) {
    put(Out, "(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5)",
        {code.h, code.k, code.l, ivk, R.MLT(i, n), I_calc, I_mag, R.FF(i, n), R.CORR(i, n), s, a[0], a[1], a[2],
         a[3], a[4], a[5], b[0], b[1], b[2], b[3], b[4], b[5]});
    put(Out, "(22x,2f13.4,14x,f14.4,a)", {Fo, T, dev, marker});
  } else if (flipping) {
    // Uses the ratio in FF and the plain sigma, not the variance from add_to_sums. D is replaced
    // too, because the bad-reflection test below reads it; a zero sigma gives 0.
    w.listed = sigma != 0.0f ? (Fo - R.FF(i, n)) / sigma : 0.0f;
    w.D = std::fabs(w.listed);
    const float listed = w.listed;
    const float Mc = a[0], sM = a[1];
    if (std::abs(fou) == 6)
      put(Out, "(4i4,i6,8f12.4,a,6f14.5)",
          {code.h, code.k, code.l, ivk, R.ICOD(i, n), Fo, R.FF(i, n), listed, R.GGI(i, n), R.CCI(i, n),
           R.ASFA(i, n), R.BSFA(i, n), R.CORR(i, n), marker, s, R.GAM(i, n), Mc, sM, R.Aux_Arr(1, i),
           R.Aux_Arr(2, i)});
    else
      put(Out, "(4i4,i6,8f12.4,a,2f14.5)",
          {code.h, code.k, code.l, ivk, R.ICOD(i, n), Fo, R.FF(i, n), listed, R.GGI(i, n), R.CCI(i, n),
           R.ASFA(i, n), R.BSFA(i, n), R.CORR(i, n), marker, s, R.GAM(i, n)});
    if (hkl_open)
      put(Hkl_Unit, "(3i4,i6,8f12.4,a,4f14.5)",
          {code.h, code.k, code.l, R.ICOD(i, n), Fo, R.FF(i, n), listed, R.GGI(i, n), R.CCI(i, n), R.ASFA(i, n),
           R.BSFA(i, n), R.CORR(i, n), marker, s, R.GAM(i, n), Mc, sM});
  } else {
    put(Out, "(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)",
        {code.h, code.k, code.l, ivk, R.ICOD(i, n), Fo, I_calc, I_mag, dev, R.CORR(i, n), marker, s, L, a[0],
         a[1], a[2], a[3], a[4], a[5], b[0], b[1], b[2], b[3], b[4], b[5]});
  }
  // With a largest deviation of 5 from the mode-0 call, rows above 3 are listed. The comparison is
  // strict, so a deviation of 0 is never listed, even when d_max is 0.
  if (ipow != 1 && std::abs(ipow) != 2 && bad_open && w.D > 0.6f * d_max)
    put(Bad_Unit, "(4i4,i6,2f13.4,f14.4)", {code.h, code.k, code.l, ivk, R.ICOD(i, n), Fo, I_calc, w.listed});
}

// The rows from the first down: the members of a powder cluster are summed
// into its last row, which is compared with its observed value.
void Summary_Work::go_through_rows() {
  // Three rows observed as -1, -1 and 250 with calculated 100, 80 and 60 form one cluster: the
  // first two only add to T, and the third compares 250 with 240.
  for (int i = rows.first; i >= rows.last; --i) {
    Summary_Row w;
    w.i = i;
    calculate_row(w);
    T += w.I_calc;
    w.Fo = R.FOBS(i, n);
    // A negative value marks a cluster member only when iPow is not 0; for iPow 0 it is an
    // ordinary observation. The continue skips the reset at the end of the loop, so T carries on
    // to the next row.
    if (w.Fo < 0.0f && ipow != 0) {
      if (!open_group) group_first = i;
      open_group = true;
      write_cluster_member(w);
      continue;
    }
    w.sigma = R.SIGM(i, n);
    add_to_sums(w);
    add_plot_point(w);
    if (mode == 0) {
      d_max = std::max(d_max, w.D);
    } else if (final_list) {
      write_fourier_lines(w);
      // Five blanks is the marker that add_to_sums gives to a used row, so excluded rows stay off
      // the .prf list. Any change to that string has to be made in both places.
      if (prf_open && w.marker == "     ") {
        std::string t = w.X.substr(0, 60);
        t.resize(60, ' ');
        // For flipping ratios the calculated ratio itself is stored in place of T, which contains
        // the scale and the correction.
        prf.push_back({w.code.h, w.code.k, w.code.l, w.ivk, w.s, w.Fo, flipping ? R.FF(i, n) : T, w.sigma, w.dev, t});
      }
      write_listing_lines(w);
    }
    T = 0.0f;
    open_group = false;
  }
}

// The .prf entries sorted by sin(theta)/lambda.
void Summary_Work::write_prf_list() {
  if (!prf_open) return;
  const int count = static_cast<int>(prf.size());
  std::vector<float> keys(static_cast<std::size_t>(count));
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int q = 0; q < count; ++q) keys[static_cast<std::size_t>(q)] = prf[static_cast<std::size_t>(q)].s;
  // SORT leaves the entries where they are and fills order with their ranking, counted from 1,
  // hence the minus 1 when an entry is fetched. An empty list skips the call.
  if (count > 0) math::SORT(lib::Vector_View<const float>(keys.data(), count), count,
                            lib::Vector_View<int>(order.data(), count));
  for (int q = 0; q < count; ++q) {
    const auto& e = prf[static_cast<std::size_t>(order[static_cast<std::size_t>(q)] - 1)];
    std::string t = e.text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    put(Prf_Unit, flipping ? "(f12.5,4f12.6,3i4,i5,a)" : "(f12.5,4f12.2,3i4,i5,a)",
        {e.s, e.fo, e.fc, e.sigma, e.dev, e.h, e.k, e.l, e.ivk, t});
  }
}

// The Fourier and maximum-entropy files after the last phase (for Fou 5
// merged first), the lists of mode 1, and the merged intensities of a
// magnetic phase that asks for them.
void Summary_Work::close_final_lists() {
  const int nph = std::clamp(J.Nph, 0, tables::Max_Phases);
  // The Fourier and maximum-entropy files are shared by the phases of the pattern, so they stay
  // open until the last phase has added its lines.
  if (std::abs(fou) == 6 && p == nph) {
    runtime::Flush_Unit(Fourier);
    runtime::Close_Unit(Fourier);
    if (mem_unit != 0) {
      runtime::Flush_Unit(mem_unit);
      runtime::Close_Unit(mem_unit);
    }
  } else if (fou == 5 && p == nph) {
    // The buffered lines are flushed before the merge works on the same unit, and the unit is
    // closed only afterwards.
    runtime::Flush_Unit(Fourier);
    Merge_Reflections(Fourier, 1);
    runtime::Close_Unit(Fourier);
  }
  if (bad_open) runtime::Close_Unit(Bad_Unit);
  if (prf_open) runtime::Close_Unit(Prf_Unit);
  if (hkl_open) runtime::Close_Unit(Hkl_Unit);
  if ((std::abs(ph.Jbt) == 1 || std::abs(ph.Jbt) == 5) && ph.MAG_MERGE) {
    float merged_rf = 0.0f;
    Write_Merged_Int(n, p, merged_rf);
  }
}

// The agreement factors from the sums (the phase's R-Bragg and the variance
// factor of the next cycle set), with their fundamental and satellite parts.
void Summary_Work::set_factors() {
  rf2 = 100.0f * ratio(SdI, it.SumF2);
  pn.R_Bragg = rf2;
  // At least 1, so that a phase with more refined parameters than observations does not divide by
  // zero or turn chi-square negative: 120 observations and 20 parameters give 100, while 10 and 12
  // give 1.
  const int dof = std::max(1, it.Nobserv - Phase_Refined_Count(p));
  chi = chi2 / static_cast<float>(dof);
  // clear_sums picks this up at the next call as chi_before.
  it.Variance_Factor = chi;
  rf2w = 100.0f * std::sqrt(ratio(chi2, it.SumF2w));
  rf = 100.0f * ratio(SdF, it.SumF);
  // These two denominators are raised to at least 1 instead of going through ratio, so small sums
  // cannot inflate the factor.
  rflip = 100.0f * SdI / std::max(1.0f, it.Sum_R);
  rflipw = 100.0f * std::sqrt(chi2 / std::max(1.0f, it.Sum_R_Sigma2));
  if (ph.Nvk != 0) {
    // A part whose sum is 1 or less counts as empty and its factors stay 0; this test also
    // protects the plain division by SumF_Fund.
    if (it.SumF_Fund > 1.0f) {
      rf_f = 100.0f * SdF_f / it.SumF_Fund;
      rf2w_f = 100.0f * std::sqrt(ratio(chi2_f, it.SumF2w_Fund));
      rf2_f = 100.0f * ratio(SdI_f, it.SumF2_Fund);
    }
    if (it.SumF_Sat > 1.0f) {
      rf_s = 100.0f * SdF_s / it.SumF_Sat;
      rf2w_s = 100.0f * std::sqrt(ratio(chi2_s, it.SumF2w_Sat));
      rf2_s = 100.0f * ratio(SdI_s, it.SumF2_Sat);
    }
  }
  r_mag = 100.0f * ratio(S_D, S_M);
}

// The factors on the screen and the listing (mode 0), or on .sum and .out
// with the fundamental and satellite parts and the magnetic R (mode 1).
void Summary_Work::write_reports() {
  // Flipping ratios get their own report only for |iPow| up to 1; larger values take the powder
  // form without RF.
  const int kind = std::abs(ipow) <= 1 ? (flipping ? 1 : 0) : 2;
  if (final_list) {
    for (int u : {Out, Sum}) {
      put(u, "(/,a)", {"     -----------------------------------------------------"});
      put(u, "(a,i3)", {"     R-Factors and Chi2 for Integrated Intensity Pattern #", n});
      put(u, "(a)", {"     -----------------------------------------------------"});
    }
  }
  if (mode == 0) {
    run_services::Write_Message_Int(" => Phase:", p, 0.0f, 1);
    auto real = [](std::string_view t, float v) { run_services::Write_Message_Int(t, 0, v, 2); };
    if (kind == 0) {
      real(" =>    RF2 -factor : ", rf2);
      real(" =>    RF2w-factor : ", rf2w);
      real(" =>    RF  -factor : ", rf);
      real(" =>    Chi2(Intens): ", chi);
      if (ph.Nvk != 0) {
        real(" => RF2-satellites : ", rf2_s);
        real(" => RF -satellites : ", rf_s);
      }
    } else if (kind == 1) {
      real(" =>    R(Flip)   -factor : ", rflip);
      real(" =>    R(Flip)W  -factor : ", rflipw);
      real(" =>    R(1-Flip) -factor : ", rf2);
      real(" =>    R(1-Flip)W-factor : ", rf2w);
      real(" =>    Chi2(I+/I-)       : ", chi);
    } else {
      real(" =>    RF2 -factor : ", rf2);
      real(" =>    RF2w-factor : ", rf2w);
      real(" =>    Chi2(Intens): ", chi);
    }
    write_block(Out, kind, p, rf2, rf2w, rf, chi, rflip, rflipw);
  } else if (final_list) {
    write_block(Sum, kind, p, rf2, rf2w, rf, chi, rflip, rflipw);
    write_block(Out, kind, p, rf2, rf2w, rf, chi, rflip, rflipw);
    if (kind == 0 && ph.Nvk != 0) {
      const std::array<std::pair<const char*, float>, 3> fund{{{" =>    RF2 - fundamental reflections: ", rf2_f},
                                                                {" =>    RF  - fundamental reflections: ", rf_f},
                                                                {" =>    RF2w- fundamental reflections: ", rf2w_f}}};
      const std::array<std::pair<const char*, float>, 3> sats{{{" =>    RF2 - satellite   reflections: ", rf2_s},
                                                                {" =>    RF  - satellite   reflections: ", rf_s},
                                                                {" =>    RF2w- satellite   reflections: ", rf2w_s}}};
      for (const auto* block : {&fund, &sats})
        for (int u : {Sum, Out})
          for (const auto& [t, v] : *block) put(u, "(a,g10.3)", {t, v});
    }
    // Limited to |Fou| 6 because S_M and S_D are summed in no other case, and the factor would
    // read 0.
    if (kind == 1 && std::abs(fou) == 6) {
      const char* t =
          " =>    R_Mag-factor      = 100 x      Sum(||Fmag(obs)|-|Fmag(cal)||)/Sum(|Fmag(obs)|)    =";
      put(Sum, "(a,g11.4)", {t, r_mag});
      put(Out, "(a,g11.4)", {t, r_mag});
      run_services::Write_Message_Int(" =>    R_Mag-factor(%)   : ", 0, r_mag, 2);
    }
  }
}

}  // namespace

float Kept_Max_Deviation() { return d_max; }

// The order of the steps matters: scales before rows, rows before the lists and factors that draw
// on their results. If the .prf file cannot be opened, the call ends with the weighted sums
// already cleared but R_Bragg and the variance factor unchanged.
void Write_Intensity_Summary(int n, int p, int mode, int draw) {
  Summary_Work work(n, p, mode, draw);
  work.set_scales();
  work.clear_sums();
  if (work.final_list && !work.open_final_lists()) return;
  work.go_through_rows();
  work.write_prf_list();
  // The plot is refreshed only for the pattern chosen for display, and after all rows are done, so
  // Npts is the count of this phase's points.
  if (work.P.Ls2 == 4 && work.P.Ipr >= 0 && n == work.J.Plot_Pattern) {
    work.P.Npts = work.plot;
    run_services::Update_Plot(draw);
  }
  if (work.final_list) work.close_final_lists();
  work.set_factors();
  work.write_reports();
  if (work.J.Cry == 4) Write_Simulated_Int_File(p, n);
}

}  // namespace qv::integrated_intensities
