/*
 * Reads a phase's reflection list from a text file and turns each line into ready rows of the
 * pattern's arrays: position, codes, widths, corrections and starting structure factors. Read_Work
 * carries the state through fixed steps, from counting earlier rows and setting limits to reading
 * the header, placing the lines and sorting. A line can give one row per wavelength, and none if
 * its peaks fall outside the limits. Phases must be handled in ascending order, since the first
 * row comes from the counts the earlier ones left. Malformed input stops the run through
 * Reader::fail with file, line and field.
 */
#include "refinement/reflection_lists/read_reflections.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "library/peaks/erfc_e1.h"
#include "library/structure/reflections.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/hkl_shift.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/size_broadening.h"
#include "refinement/cycle/strain.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/profile_params.h"
#include "refinement/reflection_lists/list_support.h"
#include "refinement/reflections/lp_absorption.h"
#include "refinement/reflections/preferred_orientation.h"
#include "refinement/reflections/reciprocal_form.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/reflections/sort_reflections.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "library/peaks/tch_widths.h"

namespace qv::reflection_lists {
namespace {

constexpr int Out = 7, Unit = 15;
constexpr double Pi = 3.14159265358979;
using namespace list_slots;

// The blank- or comma-separated fields of a list-directed line ("/" ends it).
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> f;
  std::string cur;
  for (char ch : line) {
    // The slash ends the line even in the middle of a field, so "1 0 2/x" gives 1, 0 and 2.
    // Separators in a row count as one: "1,,2" gives two fields, not three with an empty one.
    if (ch == '/') break;
    if (ch == ' ' || ch == ',' || ch == '\t' || ch == '\r') {
      if (!cur.empty()) f.push_back(cur), cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) f.push_back(cur);
  return f;
}

// A leading plus is skipped because from_chars does not accept one. The whole field must be used
// up, so "2.5" or "3a" is refused instead of being read as 2 or 3.
bool as_int(const std::string& s, int& v) {
  const char* b = s.data() + (s[0] == '+' ? 1 : 0);
  auto r = std::from_chars(b, s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Works on its own copy, since D exponents are rewritten first: "1.5D-3" becomes "1.5e-3" and
// reads as 0.0015. The finite test is needed because from_chars accepts "inf" and "nan".
bool as_real(std::string s, float& v) {
  for (char& ch : s)
    if (ch == 'd' || ch == 'D') ch = 'e';
  const char* b = s.data() + (s[0] == '+' ? 1 : 0);
  auto r = std::from_chars(b, s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// Counts the records as they are read, so that fail can name the line last fetched. Reads that
// bypass get would put the count out of step.
struct Reader {
  std::string name;
  int line = 0;
  bool get(std::string& rec) {
    if (runtime::Read_Record(Unit, rec) != 0) return false;
    ++line;
    return true;
  }
  [[noreturn]] void fail(const std::string& field, const std::string& what) {
    runtime::Close_Unit(Unit);
    Stop_With_Line(" => Reflections file " + name + ", line " + std::to_string(line) + ", field " + field + ": " + what);
  }
};

// One reflection line: indices, propagation vector, multiplicity and the
// values the list's kind carries (F; A and B; the phase).
struct Reflection_Line {
  int h[3] = {};
  int ivk = 0, m = 0;
  float F = 0.0f, A = 0.0f, B = 0.0f, phi = 0.0f;
};

// One reflection at one wavelength, as it is placed.
struct Placed {
  // The defaults are neutral values for quantities that an abscissa does not set: cosine 1, weight
  // 1, nu 1 and layer factor 1. locate fills the position and angle members, and the later steps
  // rely on them.
  int k = 1;
  float lk = 0.0f, wk = 1.0f;
  float Ppos = 0.0f, full = 0.0f, sin2 = 0.0f, st = 0.0f, ct = 1.0f, T = 0.0f, nu = 1.0f, dl = 0.0f;
  float LP = 1.0f, DST = 0.0f, DSZ = 0.0f, Lz = 0.0f, fl = 1.0f;
};

// One phase's list read from file for one pattern: the tables it reads, the
// limits it keeps, and the rows placed so far (`j` counts the rows of the
// pattern's arrays, the earlier phases' included).
struct Read_Work {
  int n, capacity, p;
  dimensions::Refinement_Arrays_Type& R = dimensions::Refinement_Arrays;
  tables::Pattern_Entry& P;
  tables::Global_Parameters_Type& G = tables::Global_Parameters;
  tables::Phase_Parameters_Type& PP = tables::Phase_Parameters;
  tables::Phase_Entry& ph;
  tables::Phase_Pattern_Entry& pn;
  const tables::IRF_Entry& irf;
  const decltype(tables::Phase_Line_Entry::Vk)& vk;
  const cell::Cell_Type& cell;
  // Members are initialised in the order they are declared, so P, G, ph, pn and irf must stay
  // above the constants taken from them.
  const int jbt, ajbt, nvk, irf_code;
  const float l1, l2;
  const bool own_uvw;
  const float dtt1, dtt2;
  const float zero_p;

  Read_Work(int n_, int capacity_, int p_)
      : n(n_),
        capacity(capacity_),
        p(p_),
        P(tables::Pattern_Tables(n_)),
        ph(tables::Phase_Tables(p_)),
        pn(tables::Phase_Pattern_Tables(p_, n_)),
        irf(tables::IRF_Tables(n_)),
        vk(tables::Phase_Line_Tables(p_).Vk),
        cell(tables::Phase_Cell[static_cast<std::size_t>(p_)]),
        jbt(ph.Jbt),
        ajbt(std::abs(jbt)),
        nvk(std::abs(ph.Nvk)),
        irf_code(pn.Irf),
        l1(P.Lambda1),
        l2(P.Lambda2),
        own_uvw(P.Ratio_Was_Negative == 1),
        dtt1(P.Dtt1eff),
        dtt2(P.Dtt2eff),
        zero_p(G.Value(Zero_G, n_) + irf.Zero_i) {}

  float pv(int slot) { return PP.Value(p, slot, n); }

  // The cell volume, the mean step and the rows and special reflections of
  // the earlier phases.
  float V = 0.0f, delta = 0.0f;
  // n0 is the number of rows that earlier phases fill in this pattern, and os the number of their
  // special reflections. Both serve as offsets for this phase.
  int n0 = 0, os = 0;
  // The limits: sin(theta)/lambda, the abscissa range and the reflections
  // per step (over the volume).
  float smax = 0.0f, pmin = 0.0f, pmax = 0.0f, dens0 = 0.0f;
  float dmin = 0.0f;
  bool dmin_on = false;
  // The file.
  Reader in;
  std::string rec, header;
  // The items every reflection needs.
  reflections::Reciprocal_Form form{};
  bool two = false;
  float astar2[3] = {0.0f, 0.0f, 0.0f};
  int layer = 0, order = 1;
  float xi = 0.0f, IG = 0.0f;
  Profile_Terms pt{};
  bool special_table = false;
  std::size_t want = 0;
  int j = 0;

  void count_earlier_phases();
  void set_limits();
  void open_file();
  // For lines that must be there. The reflection loop calls in.get directly, because the end of
  // the file is normal at that stage.
  void need(const char* what) {
    if (!in.get(rec)) in.fail(what, "the file ends here");
  }
  void read_header();
  void prepare_reflection_items();
  bool read_line(Reflection_Line& L);
  void place(const Reflection_Line& L);
  bool locate(Placed& q, const float hv[3], float s, float SQ, float d, int jj);
  void set_codes(const Placed& q, const Reflection_Line& L);
  void set_resolution_terms(Placed& q, const float hv[3], float s, float SQ, float d);
  void set_widths(const Placed& q, float d);
  void set_structure_factor_data(const Placed& q, const Reflection_Line& L, const float hv[3], float s, float SQ,
                                 float d);
  void read_reflections();
  void finish();
};

void Read_Work::count_earlier_phases() {
  V = cell.Volume;
  // The mean step is the range over the number of intervals, 0 for a pattern of fewer than two
  // points: 1001 points from 10 to 110 give 0.1.
  delta = P.Npts > 1 ? (R.TXV(P.Npts, n) - R.TXV(1, n)) / static_cast<float>(P.Npts - 1) : 0.0f;
  for (int q = 1; q < p; ++q) {
    n0 += tables::Phase_Pattern_Tables(q, n).Nref;
    os += tables::Phase_Pattern_Tables(q, n).Nsp_Ref;
  }
}

// The largest sin(theta)/lambda read and the abscissa range kept, by the
// pattern's abscissa (2theta with the peak width past the last point, time
// of flight, energy, Q, 2 sin(theta)/lambda), and the user's d limit.
void Read_Work::set_limits() {
  dmin = pn.Dmin_User;
  dmin_on = dmin > 0.001f;
  switch (P.Uni) {
    case 0: {
      // Angles here are θ in radians, hence the division by 360 and not 180. The range is widened
      // by the peak width at the last point times Wdt, at most 10 degrees of 2θ, and held below
      // 179 degrees. With Thmax 120, U = V = 0, W = 0.01 and Wdt 10, the width is 0.1 and pmax
      // becomes 121.
      const double tm = P.Thmax * Pi / 360.0;
      const double t = std::tan(tm);
      const double e = ajbt == 2 ? 0.0
                                 : std::min(std::sqrt(std::fabs(pv(U_S) * t * t + pv(V_S) * t + pv(W_S))) * P.Wdt, 10.0) *
                                       Pi / 360.0;
      const double tp = std::min(tm + e, 1.5620697);
      smax = static_cast<float>(std::sin(tp) / l1);
      pmax = static_cast<float>(tp * 360.0 / Pi);
      pmin = P.Thmin;
      if (dmin_on && 0.5f / dmin <= smax) smax = 0.5f / dmin;
      // At a given angle the shorter second wavelength reaches a larger sin(θ)/λ, so the limit
      // grows by the ratio. With wavelengths 1.6 and 0.8 it doubles, and locate then drops the
      // first-wavelength peaks that lie too far out.
      if (l2 > 0.0f && l2 < l1) smax *= l1 / l2;
      dens0 = V * delta * 0.8772982f / (l1 * l1 * l1);
      break;
    }
    case 1: {
      // The lower d limit is set somewhat below that of the first point, so that peaks just before
      // the data are kept, but not under 0.1. With Thmin 5000 and dtt1 10000, d is 0.5, less 0.08
      // gives 0.42, and pmin becomes 4200.
      float dm = dtt1 != 0.0f ? P.Thmin / dtt1 : 0.0f;
      dm -= dm < 0.5f ? 0.05f : dm < 0.6f ? 0.08f : dm < 0.7f ? 0.1f : 0.15f;
      dm = std::max(dm, 0.1f);
      if (dmin_on && dmin >= dm) dm = dmin;
      smax = 0.5f / dm;
      pmin = dtt1 * dm;
      pmax = P.Thmax;
      if (dtt1 != 0.0f) dens0 = 12.566371f * V * delta / dtt1;
      break;
    }
    case 2:
      // The energy is dtt1/d, so Thmax/dtt1 is the largest 1/d and half of it the largest
      // sin(θ)/λ.
      smax = dtt1 != 0.0f ? 0.5f * P.Thmax / dtt1 : 0.0f;
      pmin = P.Thmin, pmax = P.Thmax;
      if (dtt1 != 0.0f) dens0 = 12.566371f * V * delta / dtt1;
      break;
    case 3:
      // Q is 4π·sin(θ)/λ, which gives this limit from the last point.
      smax = static_cast<float>(P.Thmax / (4.0 * Pi));
      pmin = P.Thmin, pmax = P.Thmax;
      break;
    case 4:
      smax = 0.5f * P.Thmax;
      pmin = P.Thmin, pmax = P.Thmax;
      break;
    default:
      break;
  }
  if (dmin_on) {
    runtime::Write_Formatted(Out, "(a,f14.6,a)", {" => Reading of reflections limited by user to d > ", dmin, " Angtroms"});
    if (P.Uni == 0) {
      // Bragg's law for the smallest d: with λ = 1.5 and dmin = 1.5, the sine is 0.5 and 2θ ends
      // at 60 degrees. The tighter of this and the limit already found is kept.
      pmax = std::min(pmax, 2.0f * math::Asin_Degrees(0.5f * l1 / dmin));
      runtime::Write_Formatted(Out, "(a,f14.6,a)", {"                                2Theta(max) = ", pmax, " degrees "});
    } else if (P.Uni == 1) {
      pmin = std::max(pmin, dmin * dtt1);
      runtime::Write_Formatted(Out, "(a,f14.6,a)", {"                                T.O.F.(min) = ", pmin, " micro-seconds "});
    } else if (P.Uni == 2) {
      pmax = std::min(pmax, dtt1 / dmin);
      runtime::Write_Formatted(Out, "(a,f14.6,a)", {"                                Energy(max) = ", pmax, " KeV "});
    }
  }
  runtime::Write_Formatted(Out, "(/,a,a5,a)",
                           {" => Given Laue symmetry ", ph.Space_Group.Laue_Class.view(), " Indices are read from file"});
}

// The file the phase names, or else the run's reflections file of the phase.
void Read_Work::open_file() {
  const std::string given(pn.Hkl_File_Name.trimmed());
  if (!given.empty()) {
    in.name = given;
    if (runtime::Open_Unit(Unit, given, {runtime::File_Status::Old, runtime::File_Action::Read}) != 0)
      Stop_With_Line(" => Error opening the file " + given);
    runtime::Write_Formatted(Out, "(a)", {" => Reflections file name: " + given});
  } else {
    // Open_Run_File is judged by the run error state, so that state is cleared first. Otherwise an
    // error left by an earlier step would be taken for a failure to open this file.
    tables::Reset_Run_Error();
    run_services::Open_Run_File(6, n, p);
    if (tables::Run_Error_State.Run_Error_Flag) Stop_With_Line(std::string(tables::Run_Error_State.Run_Error_Text.trimmed()));
    in.name = runtime::Unit_File_Name(Unit);
  }
}

// The title, the header (after one comment line; its "ATZ:" sets the phase's
// ATZ), and for a phase with propagation vectors their count and the vectors,
// which must agree with the phase's.
void Read_Work::read_header() {
  need("title");
  need("header");
  header = rec;
  // One comment line is allowed between title and header. A second one would be taken as the
  // header itself.
  if (!header.empty() && header[0] == '!') {
    need("header");
    header = rec;
  }
  if (const auto at = header.find("ATZ:"); at != std::string::npos) {
    // Only the first 132 columns of the header count. If no number follows the mark, the phase
    // keeps the ATZ it had.
    const auto f = fields_of(header.substr(at + 4, 132 > at + 4 ? 132 - (at + 4) : 0));
    float atz = 0.0f;
    if (!f.empty() && as_real(f[0], atz)) ph.ATZ = atz;
  }
  // Such files carry one more line before the vectors and one before the reflections. Both are
  // read and dropped, and without that the next read would take them as data.
  const bool magnetic_lines = irf_code == 1 && (ajbt == 1 || ajbt == 10);
  if (nvk > 0) {
    need("number of k-vectors");
    const std::string cols = rec.size() > 31 ? rec.substr(31, 3) : std::string();
    const auto f = fields_of(cols);
    // The count stays 0 when the columns are blank or the line is short, and since nvk is above 0
    // here, the comparison below then stops the run.
    int count = 0;
    if (!f.empty() && !as_int(f[0], count)) in.fail("number of k-vectors (columns 32-34)", "not an integer");
    if (count != nvk) {
      run_services::Write_Message(" => Header: " + header.substr(0, std::min<std::size_t>(header.size(), 132)));
      runtime::Close_Unit(Unit);
      Stop_With_Line(" Wrong number of k-vectors!! ");
    }
    if (magnetic_lines) need("line before the k-vectors");
    for (int i = 1; i <= nvk; ++i) {
      need("k-vector");
      const auto f2 = fields_of(rec);
      int iv = 0;
      float k3[3] = {};
      if (f2.size() < 4 || !as_int(f2[0], iv) || !as_real(f2[1], k3[0]) || !as_real(f2[2], k3[1]) ||
          !as_real(f2[3], k3[2]))
        in.fail("k-vector", "expected an integer and three reals");
      const auto& v = vk[static_cast<std::size_t>(i)];
      // The vectors are compared in file order, so the i-th line must match the phase's i-th
      // vector. iv serves only the message. A difference of 1e-4 or more is a warning, not a stop,
      // and the positions are still worked out from the phase's own vectors.
      if (std::fabs(k3[0] - v[0]) >= 1.0e-4f || std::fabs(k3[1] - v[1]) >= 1.0e-4f || std::fabs(k3[2] - v[2]) >= 1.0e-4f)
        run_services::Write_Message_Int(" Warning! difference between read and supplied K-vectors:", iv, 0.0f, 1);
    }
  }
  if (magnetic_lines) need("line before the reflections");
}

void Read_Work::prepare_reflection_items() {
  form = reflections::Make_Reciprocal_Form(pv(Cell_S), pv(Cell_S + 1), pv(Cell_S + 2), pv(Cell_S + 3), pv(Cell_S + 4),
                                           pv(Cell_S + 5));
  // A second wavelength counts only if it is neither about 0 nor equal to the first, otherwise
  // each peak would be entered twice.
  two = !(std::fabs(l2) < 0.001f || std::fabs(l2 - l1) < 1.0e-6f);
  for (int i = 0; i < 3; ++i) astar2[i] = cell.Recip_Lengths[i] * cell.Recip_Lengths[i];
  layer = ph.Layer_Axis, order = std::max(ph.Layer_Order, 1);
  xi = pv(LorStr_S), IG = pv(GauSiz_S);
  pt = Profile_Terms_Of(p, n);
  special_table = tables::Special_Reflection_Indices.allocated();
  // Rows are written after those of the earlier phases, and j is advanced before each new row is
  // filled.
  j = n0;
  // Four fields are h, k, l and the multiplicity. A phase with propagation vectors adds one, Irf 3
  // adds A and B, so such a line needs 4 + 1 + 2 = 7. Further fields on the line are ignored.
  want = 4 + (nvk != 0 ? 1 : 0) + (irf_code == 3 ? 2 : (irf_code == 2 || (irf_code == 1 && ph.Sol == 1)) ? 1 : 0);
}

// The fields of the line in `rec`, each checked; false for a blank line.
bool Read_Work::read_line(Reflection_Line& L) {
  const auto f = fields_of(rec);
  if (f.empty()) return false;
  if (f.size() < want) in.fail("reflection line", "expected " + std::to_string(want) + " fields, found " + std::to_string(f.size()));
  static const char* const names[3] = {"h", "k", "l"};
  for (int i = 0; i < 3; ++i) {
    if (!as_int(f[static_cast<std::size_t>(i)], L.h[i])) in.fail(names[i], "not an integer: " + f[static_cast<std::size_t>(i)]);
    if (L.h[i] < -128 || L.h[i] > 127) in.fail(names[i], "outside -128..127: " + f[static_cast<std::size_t>(i)]);
  }
  std::size_t at = 3;
  if (nvk != 0) {
    if (!as_int(f[at], L.ivk)) in.fail("ivk", "not an integer: " + f[at]);
    if (L.ivk < 0 || L.ivk > nvk) in.fail("ivk", "no propagation vector " + f[at] + " in this phase");
    ++at;
  }
  // The multiplicity follows ivk when there is one, so its place is field 4 or 5 and the values
  // after it shift with it.
  if (!as_int(f[at], L.m)) in.fail("m", "not an integer: " + f[at]);
  if (L.m <= 0) in.fail("m", "the multiplicity must be positive: " + f[at]);
  ++at;
  if (irf_code == 2 && !as_real(f[at], L.F)) in.fail("F", "not a number: " + f[at]);
  if (irf_code == 3 && (!as_real(f[at], L.A) || !as_real(f[at + 1], L.B))) in.fail("A B", "not numbers");
  if (irf_code == 1 && ph.Sol == 1 && !as_real(f[at], L.phi)) in.fail("phase", "not a number: " + f[at]);
  return true;
}

// The peak position at wavelength q.k in the pattern's abscissa (`Ppos`) and
// with zero, displacement and shift (`full`); false when the wavelength or
// the abscissa gives no reflection.
bool Read_Work::locate(Placed& q, const float hv[3], float s, float SQ, float d, int jj) {
  const int k = q.k;
  switch (P.Uni) {
    case 0: {
      // This is sin²θ = (sin θ/λ)²·λ². With s = 0.5 and λ = 1.5 it is 0.5625 and sin θ is 0.75. At
      // 1 or more the wavelength cannot reach the reflection, and the limits also keep the tangent
      // below finite.
      q.sin2 = s * s * q.lk * q.lk;
      if (q.sin2 < 1.0e-10f || q.sin2 >= 1.0f) return false;
      q.st = std::sqrt(q.sin2);
      q.ct = std::sqrt(1.0f - q.sin2);
      q.T = std::sqrt(q.sin2 / (1.0f - q.sin2));
      const float tth = 2.0f * std::atan(q.T) * 57.29578f;
      cycle::Calc_Hkl_Shift(n, jj, k, hv[0], hv[1], hv[2], p, q.T, q.dl, SQ, form);
      // For 2θ the shift is part of Ppos, while for time of flight and energy Ppos stays without
      // it and full adds it. Adding q.dl to full here would count it twice.
      q.Ppos = tth + q.dl;
      const float D = P.Job_Ilo_Switch ? G.Value(SyCos_G, n) * math::Cos_Degrees(tth) + G.Value(SySin_G, n) * math::Sin_Degrees(tth)
                                       : G.Value(SyCos_G, n) * q.ct + G.Value(SySin_G, n) * math::Sin_Degrees(tth);
      q.full = zero_p + D + q.Ppos;
      break;
    }
    case 1:
      cycle::Calc_Hkl_Shift(n, jj, k, hv[0], hv[1], hv[2], p, d, q.dl, SQ, form);
      if (P.Npr == 10) {
        // nu blends two calibration curves, the first with weight nu and the second with 1 - nu.
        // Each curve already contains its zero point, so full adds only the shift and not zero_p.
        q.nu = 0.5f * peaks::Erfc_Approx((G.Value(Width_G, n) + irf.wcross_i) * (G.Value(Xcross_G, n) + irf.xcross_i - 1.0f / d));
        q.Ppos = q.nu * (dtt1 * d + G.Value(Zero_G, n)) + (1.0f - q.nu) * (P.Total_Dtt1t * d + G.Value(Zerot_G, n) - P.Total_Dtt2t / d);
        q.full = q.Ppos + q.dl;
      } else {
        q.Ppos = dtt1 * d;
        q.full = zero_p + dtt2 * d * d + q.dl + q.Ppos;
      }
      break;
    case 2:
      cycle::Calc_Hkl_Shift(n, jj, k, hv[0], hv[1], hv[2], p, 1.0f / d, q.dl, SQ, form);
      q.Ppos = dtt1 / d;
      q.full = zero_p + dtt2 / (d * d) + q.dl + q.Ppos;
      break;
    case 3:
      q.Ppos = static_cast<float>(2.0 * Pi) / d;
      q.full = zero_p + q.Ppos;
      break;
    case 4:
      q.Ppos = 1.0f / d;
      q.full = zero_p + q.Ppos;
      break;
    default:
      return false;
  }
  // The range is tested on the corrected position, and a peak exactly on a limit is kept.
  return !(q.full < pmin || q.full > pmax);
}

// The row's code, multiplicity, vector and its place among the phase's
// special reflections.
void Read_Work::set_codes(const Placed& q, const Reflection_Line& L) {
  const int* h = L.h;
  R.IREFS(j, n) = reflections::Encode_Reflection_Code(p, q.k, h[0], h[1], h[2]);
  R.MLT(j, n) = L.m;
  R.IHKL(j, n) = L.ivk;
  if (special_table) {
    for (int i = 1; i <= pn.Nsp_Ref; ++i) {
      auto& S = tables::Special_Reflection_Indices;
      // The sum of the four absolute differences is below 1 only if h, k, l and ivk all agree.
      if (std::abs(S(1, os + i, p, n) - h[0]) + std::abs(S(2, os + i, p, n) - h[1]) +
              std::abs(S(3, os + i, p, n) - h[2]) + std::abs(S(4, os + i, p, n) - L.ivk) < 1) {
        R.SPEC_REF(j, n) = -1;
        // Special reflections take five numbers each, after those of the earlier phases. With base
        // 100, os = 2 and i = 1 the code is 100 + 10 + 5 - 4 = 111, and the next one is 116.
        R.ICOD(j, n) = ph.Special_Reflection_Base + 5 * os + 5 * i - 4;
      }
    }
  }
}

// Resolution terms, strain, size, and the layer term and multiplicity of a
// phase with a layer axis.
void Read_Work::set_resolution_terms(Placed& q, const float hv[3], float s, float SQ, float d) {
  const int k = q.k;
  // The resolution terms are cleared first because set_widths adds them whether or not the pattern
  // has a resolution file.
  R.GGI(j, n) = R.CCI(j, n) = R.ALFI(j, n) = R.BETI(j, n) = 0.0f;
  if (P.Res != 0) {
    if (P.Uni == 0) integrated_intensities::Calc_Refl_Profile_Params(n, k, j, q.Ppos, q.T * q.T, q.T, q.ct);
    if (P.Uni == 2) integrated_intensities::Calc_Refl_Profile_Params(n, k, j, q.Ppos, q.Ppos * q.Ppos, q.Ppos, 1.0f);
    if (P.Uni == 1 && (irf.Irf_Has_SigGam || irf.Irf_Has_AlfBet))
      integrated_intensities::Interpolate_Refl_Profile_Params(n, j, d);
  }
  cycle::STRAIN(n, j, hv[0], hv[1], hv[2], p, q.DST, SQ, form);
  cycle::Calc_Size_Broadening(n, j, k, hv[0], hv[1], hv[2], p, q.DSZ, SQ, form);
  if (layer >= 1 && layer <= 3) {
    // The other two axes follow in cyclic order, so layer 3 gives a = 2, b = 0 and e = 1. Rounding
    // drops small fractions that a propagation vector adds to the indices.
    const int a = layer - 1, b = layer % 3, e = (layer + 1) % 3;
    const long ia = std::lround(hv[a]), ib = std::lround(hv[b]), ie = std::lround(hv[e]);
    if (!(ib == 0 && ie == 0) && s > 0.0f) q.Lz = static_cast<float>(ia) * astar2[a] / (2.0f * s);
    // Reflections along the layer axis get the factor order if their index is a multiple of it.
    // For axis 3 and order 2, (0 0 4) gets 2 and (0 0 3) keeps 1.
    if (ib == 0 && ie == 0 && ia % order == 0) q.fl = static_cast<float>(order);
  }
}

// The widths of the row by the pattern's abscissa and the phase's profile:
// the Gaussian and Lorentzian parts of time of flight with the rise and decay
// of its back-to-back exponentials, the pseudo-Voigt parts of profile 7, or
// the full width of the others.
void Read_Work::set_widths(const Placed& q, float d) {
  const int k = q.k;
  const float T = q.T, ct = q.ct, Ppos = q.Ppos, full = q.full, nu = q.nu, DST = q.DST, DSZ = q.DSZ, Lz = q.Lz;
  // With its own U, V and W, the second wavelength reads them from the three slots starting at
  // U2_S. In other cases both wavelengths share the phase's values.
  const float U = pv(own_uvw && k == 2 ? U2_S : U_S), Vv = pv(own_uvw && k == 2 ? U2_S + 1 : V_S),
              W = pv(own_uvw && k == 2 ? U2_S + 2 : W_S);
  const int npr = pn.Npr;
  const float Lc = Lz * 114.59156f * q.lk / ct;
  if (P.Uni == 1) {
    const float Lt = Lz * dtt1 * d;
    // The sum is a variance, so the layer width, a full width, is squared and divided by 8 ln 2 =
    // 5.545 before it is added.
    const float s2 = Lt * Lt / 5.5451775f + pt.sig0 + ((pt.sig2 + IG) * d * d + pt.sig1 + (1.0f - xi) * (1.0f - xi) * DST) * d * d +
                     R.GGI(j, n);
    const float gam = (pt.gam2 + DSZ) * d * d + pt.gam0 + (xi * Root_Or_Zero(DST) + pt.gam1 + pv(LStr_S)) * d + R.CCI(j, n);
    // For time of flight HALFG holds the Gaussian variance, whereas profile 7 below stores a full
    // width there. The root of 5.545·s2 makes the change for the call: a variance of 1 is a width
    // of 2.355.
    R.HALFG(j, n) = s2;
    R.HALFL(j, n) = gam;
    float H = 0.0f, eta = 0.0f;
    peaks::Calc_TCH_Fwhm_Eta(Root_Or_Zero(5.5451775f * s2), gam, H, eta);
    R.REFS(j, 1, n) = H;
    R.GAM(j, n) = eta;
    R.REFS(j, 5, n) = R.REFS(j, 6, n) = 0.0f;
    // The phase's own profile decides whether rise and decay are set at all, and the pattern's
    // profile decides how. Profile 9 stores the terms directly, 10 and 13 store inverses with 0 in
    // place of a division by zero.
    if (npr != 7) {
      if (P.Npr == 9) {
        R.REFS(j, 5, n) = pt.alph0 + R.ALFI(j, n) + pt.alph1 / d;
        R.REFS(j, 6, n) = pt.beta1 / (d * d * d * d) + pt.beta0 + R.BETI(j, n);
      } else if (P.Npr == 10) {
        const float a = nu * (pt.alph1 * d + pt.alph0) + (1.0f - nu) * (pt.alph0t - pt.alph1t / d);
        const float b = nu * (pt.beta1 * d + pt.beta0) + (1.0f - nu) * (pt.beta0t - pt.beta1t / d);
        R.REFS(j, 5, n) = a != 0.0f ? 1.0f / a : 0.0f;
        R.REFS(j, 6, n) = b != 0.0f ? 1.0f / b : 0.0f;
      } else if (P.Npr == 13) {
        const float a = pt.alph1 * G.Value(Tof2Theta_G, n) * d + pt.alph0;
        R.REFS(j, 5, n) = (a != 0.0f ? 1.0f / a : 0.0f) + R.ALFI(j, n);
        R.REFS(j, 6, n) = R.BETI(j, n) + (pt.beta0 != 0.0f ? 1.0f / pt.beta0 : 0.0f);
      }
    }
  } else if (npr == 7 && (P.Uni == 0 || P.Uni == 2)) {
    float HG = 0.0f, HL = 0.0f;
    if (P.Uni == 0) {
      HG = Root_Or_Zero((U + DST) * T * T + Vv * T + W + IG / (ct * ct) + Lc * Lc + R.GGI(j, n));
      HL = pv(X_S) * T + R.CCI(j, n) + (DSZ + pv(Y_S)) / ct;
    } else {
      HG = Root_Or_Zero(W + IG + Ppos * (Ppos * (U + DST) + Vv) + R.GGI(j, n));
      HL = pv(X_S) * Ppos + DSZ + pv(Y_S) + R.CCI(j, n);
    }
    R.HALFG(j, n) = HG;
    R.HALFL(j, n) = HL;
    float H = 0.0f, eta = 0.0f;
    peaks::Calc_TCH_Fwhm_Eta(HG, HL, H, eta);
    R.REFS(j, 1, n) = H;
    R.GAM(j, n) = eta;
  } else if (npr != 7) {
    if (P.Uni == 0) {
      float h2 = Lc * Lc + Vv * T + W + IG / (ct * ct) + (U + DST) * T * T;
      // Profile 11 puts its 1/tan²θ term in one part only: up to 90 degrees in the first width,
      // above that in the one kept in HALFL.
      if (npr == 11 && full <= 90.0f && T != 0.0f) h2 += pv(Shp1_S) / (T * T);
      R.REFS(j, 1, n) = Root_Or_Zero(h2);
      if (npr == 11) {
        float hl2 = pv(Vr_S) * T + pv(Wr_S) + pv(Ur_S) * T * T;
        if (full > 90.0f && T != 0.0f) hl2 += pv(Shp2_S) / (T * T);
        R.HALFL(j, n) = Root_Or_Zero(hl2);
      }
    } else if (P.Uni == 2) {
      R.REFS(j, 1, n) = Root_Or_Zero(DSZ + IG + W + ((DST + U) * Ppos + Vv) * Ppos);
    } else if (P.Uni == 3) {
      R.REFS(j, 1, n) = std::fabs(static_cast<float>(2.0 * Pi) * (DSZ + IG + (1.0f / d) * (U / d + DST + Vv) + W));
    } else if (P.Uni == 4) {
      R.REFS(j, 1, n) = std::fabs(DSZ + IG + W + (DST + Vv + U / d) / d);
    }
  }
}

// Structure-factor data by Irf and Jbt: the squared F read, or a starting
// value of a constant-scale phase from the F read or from the observed
// counts at the peak; the A and B, or the phase, that the list carries.
void Read_Work::set_structure_factor_data(const Placed& q, const Reflection_Line& L, const float hv[3], float s,
                                          float SQ, float d) {
  const int k = q.k;
  const float LP = q.LP, F = L.F, wk = q.wk;
  if (ajbt == 2 || ajbt == 3) {
    // The number of reflections sharing one step, scaled from dens0 to this position. It is used
    // to divide an observed intensity among overlapping peaks.
    float nstep = dens0;
    if (P.Uni == 0) nstep *= q.ct * q.sin2;
    if (P.Uni == 1) nstep /= d * d * d * d;
    if (P.Uni == 2) nstep /= d * d;
    if (jbt == -3 || (jbt == -2 && irf_code == 2)) R.FF(j, n) = F * F;
    float corr = 1.0f;
    if (P.Uni == 0) reflections::Calc_PO(n, k, j, p, SQ, s * s, hv, form, q.st, corr, false);
    if (P.Uni == 1) reflections::Calc_PO_TOF(n, j, p, SQ, s * s, hv, form, corr, false);
    if (P.Uni == 2) reflections::Calc_PO_ED(n, j, p, SQ, s * s, hv, form, corr, false);
    R.CORR(j, n) = corr;
    const float scale = pv(Scale_S);
    // A zero or non-finite divisor would put an unusable starting value in the list, so it stops
    // the run and names the reflection.
    auto divide = [&](float num, float den) {
      if (!(std::fabs(den) > 0.0f) || !std::isfinite(den)) Stop_Zero_Starting_Intensity(p, n, L.h[0], L.h[1], L.h[2]);
      return num / den;
    };
    const int m = L.m;
    // Example: F = 100 at the first wavelength with multiplicity 8, LP 2.5 and correction 1 gives
    // 100/20 = 5.
    if (jbt == 3) R.FF(j, n) = divide(F * wk, static_cast<float>(m) * LP * corr);
    if (jbt == 2 && irf_code == 2) R.FF(j, n) = divide(F * wk, static_cast<float>(m) * LP * scale * corr);
    // The starting value comes from the data: height above background times peak width, shared
    // among the reflections per step when there is more than one. A height of 200, a width of 0.2
    // and 4 reflections give 10. The floor of 0.001 keeps it above zero where the peak vanishes.
    // The width must already be in column 1 of REFS.
    if (ajbt == 2 && irf_code == 1) {
      const int at = Nearest_Point(n, q.full);
      const float obs = P.Npts > 0 ? std::fabs(R.Y(at, n) - R.BK(at, n)) : 0.0f;
      const float I = std::max(obs * R.REFS(j, 1, n) / std::max(nstep, 1.0f), 0.001f);
      R.FF(j, n) = divide(I * wk, static_cast<float>(m) * LP * scale);
    }
  } else if (irf_code == 2) {
    R.REFS(j, 3, n) = F * LP;
  }
  if (irf_code == 3) R.ASFA(j, n) = L.A, R.BSFA(j, n) = L.B;
  if (ph.Sol == 1 && irf_code == 1) R.FHASEN(j, n) = L.phi;
}

// One line's reflection placed at each wavelength whose peak lies in the
// abscissa range, unless it lies past the largest sin(theta)/lambda.
void Read_Work::place(const Reflection_Line& L) {
  float hv[3] = {static_cast<float>(L.h[0]), static_cast<float>(L.h[1]), static_cast<float>(L.h[2])};
  // The vector shifts the indices used for geometry: (1 0 0) with (0 0 0.5) becomes (1 0 0.5). The
  // stored code keeps the integer indices, with ivk beside it.
  if (L.ivk != 0)
    for (int i = 0; i < 3; ++i) hv[i] += vk[static_cast<std::size_t>(L.ivk)][static_cast<std::size_t>(i)];
  const float s = reflections::Calc_SinTh_Lda_R({hv[0], hv[1], hv[2]}, cell);
  if (s > smax) return;
  // Two rows must be free, as a line may fill one per wavelength. With capacity 100, j = 98 still
  // passes and can fill rows 99 and 100.
  if (j > capacity - 2) {
    runtime::Write_Formatted(Out, "(1x,i4,a)", {capacity, "  Too many reflections"});
    run_services::Write_Message_Int(" Too many reflections", capacity, 0.0f, 1);
    run_services::Write_Message_Int(" For pattern number: ", n, 0.0f, 1);
    runtime::Close_Unit(Unit);
    run_services::Stop_Warning_Box(" Too many reflections ", 1);
    std::abort();
  }
  const float SQ = 4.0f * s * s;
  const float d = s > 0.0f ? 0.5f / s : 0.0f;
  for (int k = 1; k <= (two ? 2 : 1); ++k) {
    Placed q;
    q.k = k;
    q.lk = k == 1 ? l1 : l2;
    q.wk = k == 1 ? 1.0f : reflections::Second_Wavelength_Weight(n);
    // The row number is passed as j + 1 because j moves only when the peak is accepted. A rejected
    // wavelength leaves no gap, and the other one may still be placed.
    if (!locate(q, hv, s, SQ, d, j + 1)) continue;
    j = j + 1;
    reflections::Calc_LP_Absorption(p, n, P.Uni == 0 ? q.sin2 : d, q.st, q.ct, q.Ppos, q.LP, k);
    set_codes(q, L);
    set_resolution_terms(q, hv, s, SQ, d);
    set_widths(q, d);
    R.REFS(j, 2, n) = q.Ppos;
    // The layer factor and LP go in before the structure-factor step, which for some phases with
    // Irf 2 overwrites this column with F times LP. The widths must also be set by then.
    R.REFS(j, 3, n) = q.fl * q.LP;
    R.REFS(j, 4, n) = P.Uni == 0 ? q.sin2 : d;
    set_structure_factor_data(q, L, hv, s, SQ, d);
  }
}

void Read_Work::read_reflections() {
  while (in.get(rec)) {
    // A fresh line on each pass leaves values that the file does not carry at 0 instead of those
    // of the previous reflection.
    Reflection_Line L;
    if (!read_line(L)) continue;  // a blank line
    place(L);
  }
}

void Read_Work::finish() {
  // The phase's own count leaves out the earlier rows. The next phase adds it to find its first
  // row, so it must be set before that phase is read.
  pn.Nref = j - n0;
  runtime::Write_Formatted(Out, "(/,a,i5,2(a,i3))",
                           {" => The Number of Reflections read for phase ", p, " and pattern# ", n, " is: ", pn.Nref});
  runtime::Close_Unit(Unit);
  reflections::Sort_Reflections(n, capacity, p);
}

}  // namespace

// The order matters: the limits need the volume and mean step from the first call, the header
// needs the open file, and placing needs the metric form, the field count and the starting row
// from prepare_reflection_items.
void Read_Reflections(int n, int capacity, int p) {
  Read_Work work(n, capacity, p);
  work.count_earlier_phases();
  work.set_limits();
  work.open_file();
  work.read_header();
  work.prepare_reflection_items();
  work.read_reflections();
  work.finish();
}

}  // namespace qv::reflection_lists
