// The pattern block: the refined-parameter count, the zero, thermal,
// microabsorption, background-profile and background lines of every powder
// pattern, the phase loop, the limits, the annealing, Monte Carlo and
// single-crystal lines and the linear restraints.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_reader/pattern_block.h"
#include "editor/editor_reader/read_control_file.h"
#include "editor/editor_reader/reader_io.h"
#include "library/math/math_core.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"

namespace qv::editor_reader {

using namespace detail;
using editor_model::IRF_Tables;
using editor_model::Job_Controls;
using editor_model::Pattern_Tables;
using editor_model::Run_Dimensions;

namespace {

// hc in keV Angstrom: E = 12.398419 / (2 d sin(theta)).
constexpr float Hc_keV_Angstrom = 12.398419f;
// With the first coefficient in slot 14, 24 coefficients end at slot 37.
constexpr int Max_Background_Coefficients = 24;

float& value(int slot, int n) { return Pattern_Tables.Global_Param_Value(slot, n); }
float& code(int slot, int n) { return Pattern_Tables.Global_Param_Code(slot, n); }

bool vary_has(int n, std::string_view key) {
  return Pattern_Tables.Has_Vary_Line(n) && contains(Pattern_Tables.Vary_Line(n).view(), key);
}
bool fix_has(int n, std::string_view key) {
  return Pattern_Tables.Has_Fix_Line(n) && contains(Pattern_Tables.Fix_Line(n).view(), key);
}

// Ties a name on the VARY or FIX line to its slot. Two names may share one slot, as sycos and dtt1
// share slot 2.
struct Keyword {
  std::string_view key;
  int slot;
};
// VARY first, then FIX.
void apply_keywords(int n, std::initializer_list<Keyword> keys) {
  // Two full passes are needed because names share slots. With dtt1 on VARY and sycos on FIX, a
  // single pass would clear slot 2 at sycos and free it again at dtt1.
  for (const auto& k : keys)
    if (vary_has(n, k.key)) free_code(code(k.slot, n));
  for (const auto& k : keys)
    if (fix_has(n, k.key)) code(k.slot, n) = 0.0f;
}

bool read_values(int n, int first, int count, bool codes) {
  // At most six numbers fit. They are stored only after the whole line has been read.
  float v[6] = {};
  std::vector<runtime::In_Item> items(v, v + count);
  if (!read_data_line(std::string(static_cast<std::size_t>(count), 'f'), items)) return false;
  for (int i = 0; i < count; ++i) (codes ? code(first + i, n) : value(first + i, n)) = v[i];
  return true;
}
// The line of values comes before the line of codes, and the second is not touched when the first
// fails.
bool read_six_pair(int n, int first) { return read_values(n, first, 6, false) && read_values(n, first, 6, true); }

// A look-ahead line: 1 when `accept` takes it (consumed, counted, listed),
// 0 when it is given back, -1 at the end of the file or an unreadable line.
template <class Accept>
int look_ahead(Accept accept, std::string& rec, std::string_view what) {
  const int st = read_record(rec, false);
  if (st != runtime::Io_Ok) {
    // The error is stored here, so a caller that gets -1 only has to stop.
    store_record_failure(st, what);
    return -1;
  }
  if (!accept(rec)) {
    // The line goes back so that the next read of any kind gets it again. It is not listed here,
    // or it would be listed twice.
    give_back();
    return 0;
  }
  list_line(rec);
  return 1;
}

bool read_zero_line(int n) {
  auto& p = Pattern_Tables;
  // MORE, the last item, tells read_pattern_lines which optional lines follow.
  if (!read_data_line("ffffffffi", {value(1, n), code(1, n), value(2, n), code(2, n), value(3, n), code(3, n),
                                    value(9, n), code(9, n), p.MORE(n)}))
    return false;
  apply_keywords(n, {{"zero", 1}, {"sycos", 2}, {"dtt1", 2}, {"sysin", 3}, {"dtt2", 3}});
  if (p.Uni(n) != 1 && p.Uni(n) != 2) return true;
  // The slot keeps the line's own number, and the sum with the resolution file's part goes to a
  // separate field. Adding it into the slot would count the file's part as a refined value.
  p.Dtt1_Eff(n) = value(2, n) + IRF_Tables.Irf_Dtt1(n);
  p.Dtt2_Eff(n) = value(3, n) + IRF_Tables.Irf_Dtt2(n);
  const int res = p.Res(n);
  // For these Res values the angle of the resolution file replaces the one on the line, before the
  // conversion below.
  if (res == 1 || res == 5 || res == 6) value(9, n) = IRF_Tables.Irf_TwoTheta(n);
  const float v = value(9, n);
  // Slot 9 may be written as 2 sin(theta) or as the angle in degrees, and 2 is the dividing line.
  // A value of 1 gives a bank angle of 60; a value of 90 is kept as the angle and the slot becomes
  // about 1.414. Either way the slot ends as 2 sin(theta).
  if (v <= 2.0f) {
    p.TwoTheta_Bank(n) = 2.0f * math::Asin_Degrees(v / 2.0f);
  } else {
    p.TwoTheta_Bank(n) = v;
    value(9, n) = 2.0f * math::Sin_Degrees(v / 2.0f);
  }
  // The slot is a fixed setting from here on, whatever code the line gave.
  code(9, n) = 0.0f;
  // Needs slot 9 already converted to 2 sin(theta). Without a resolution file or a Dtt1 of its
  // own, a value of 1 in slot 9 gives Dtt1 = 12.398419. The lower bound on slot 9 keeps the
  // division away from zero.
  if (p.Uni(n) == 2 && res == 0 && p.Dtt1_Eff(n) <= 1.0e-6f && value(9, n) >= 0.001f) {
    value(2, n) = Hc_keV_Angstrom / value(9, n);
    p.Dtt1_Eff(n) = value(2, n);
  }
  if (p.Npr(n) == 10) {
    // Npr 10 adds a line of values and a line of codes for slots 4 to 8.
    if (!read_values(n, 4, 5, false) || !read_values(n, 4, 5, true)) return false;
    apply_keywords(n, {{"Zt", 4}, {"dtt1t", 5}, {"dtt2t", 6}, {"xcross", 7}, {"width", 8}});
    p.Dtt1t_Eff(n) = value(5, n) + IRF_Tables.Irf_Dtt1t(n);
    p.Dtt2t_Eff(n) = value(6, n) + IRF_Tables.Irf_Dtt2t(n);
  }
  return true;
}

bool read_microabsorption(int n) {
  if (!read_data_line("ffffff", {value(10, n), code(10, n), value(11, n), code(11, n), value(12, n), code(12, n)}))
    return false;
  for (const Keyword k : {Keyword{"P0", 10}, Keyword{"Cp", 11}, Keyword{"Tau", 12}})
    if (vary_has(n, k.key)) free_code(code(k.slot, n));
  // Microabs fixes all three slots at once. It comes after the VARY names, so it overrides each of
  // them.
  if (fix_has(n, "Microabs")) code(10, n) = code(11, n) = code(12, n) = 0.0f;
  for (const Keyword k : {Keyword{"P0", 10}, Keyword{"Cp", 11}, Keyword{"Tau", 12}})
    if (fix_has(n, k.key)) code(k.slot, n) = 0.0f;
  return true;
}

bool read_background_profiles(int n) {
  auto& p = Pattern_Tables;
  float c[10] = {};
  int count = 0;
  if (!read_data_line("iffffffffff", {count, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]}))
    return false;
  // Checked before the loops, since count sets how many slots from 291 on are written.
  if (count > editor_model::Max_Back_Profiles) {
    store_error({format_line("(a,i3)", {" Too many profiles contributing to background of pattern# ", n})});
    return false;
  }
  // A negative count is treated as none, but the line of codes below is still read because it
  // stands in the file.
  count = std::max(count, 0);
  p.N_Back_Profiles(n) = count;
  for (int k = 0; k < count; ++k) value(291 + k, n) = c[k];
  float cc[10] = {};
  if (!read_data_line("ffffffffff", {cc[0], cc[1], cc[2], cc[3], cc[4], cc[5], cc[6], cc[7], cc[8], cc[9]}))
    return false;
  for (int k = 0; k < count; ++k) code(291 + k, n) = cc[k];
  if (vary_has(n, "add_back"))
    for (int k = 0; k < count; ++k) free_code(code(291 + k, n));
  if (fix_has(n, "add_back"))
    for (int k = 0; k < count; ++k) code(291 + k, n) = 0.0f;
  std::string rec;
  const int got = look_ahead([](const std::string& r) { return r.find("Codes") != std::string::npos; }, rec,
                             "the background-profile lines");
  // A missing Codes line is no error: the line was given back and the result is true. Only -1
  // gives false.
  if (got <= 0) return got == 0;
  editor_model::Text<9> t[10];
  if (!read_data_line("9999999999", {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9]})) return false;
  // Entries beyond count keep the blanks that read_pattern_lines put there.
  for (int k = 0; k < count; ++k) p.Back_Profile_Codes(k + 1, n) = t[k];
  return true;
}

// An optional pair of background lines: absent when the next line begins
// with "!" (it is then consumed).
int optional_pair_absent() {
  std::string rec;
  return look_ahead([](const std::string& r) { return !r.empty() && r[0] == '!'; }, rec, "the background lines");
}

// The count after "back_" in `line`; false when it cannot be read.
bool back_count(std::string_view line, int& m) {
  const std::size_t k = line.find("back_");
  if (k == std::string_view::npos) return false;
  return list_read(line.substr(k + 5), {m});
}

bool apply_back_keyword(int n) {
  auto& p = Pattern_Tables;
  // The first turn handles VARY and the second FIX, so FIX has the last word on the slots both
  // name.
  for (const bool vary : {true, false}) {
    if (vary ? !p.Has_Vary_Line(n) : !p.Has_Fix_Line(n)) continue;
    int m = 0;
    // A keyword that is absent, unreadable or below 1 is passed over without an error.
    if (!back_count((vary ? p.Vary_Line(n) : p.Fix_Line(n)).view(), m) || m < 1) continue;
    // A larger count is refused, not cut down, because it would run into slots that hold no
    // background coefficient.
    if (m > Max_Background_Coefficients) {
      store_error({format_line("(a,a,i8,a,i3)", {vary ? " VARY" : " FIX", " back_ names", m,
                                                 " background coefficients (at most 24) -> Pattern#", n})});
      return false;
    }
    // back_ 6 covers slots 14 to 19. Under FIX too the count starts at the first coefficient,
    // unlike the Laue flux_ and abs_ keywords.
    for (int s = 14; s <= 13 + m; ++s) vary ? free_code(code(s, n)) : void(code(s, n) = 0.0f);
  }
  return true;
}

bool read_background_coefficients(int n) {
  auto& p = Pattern_Tables;
  // The table holds the size and the sign apart; their product is the number as written, which
  // selects the form of the background.
  const int nba = p.Nba(n) * p.Nba_Sign(n);
  switch (nba) {
    case 0:
      if (!read_six_pair(n, 14)) return false;
      break;
    case 1:
      value(14, n) = 1.0f;
      value(15, n) = value(16, n) = value(17, n) = 0.0f;
      for (int s = 14; s <= 17; ++s) code(s, n) = 0.0f;
      if (!read_values(n, 14, 4, false) || !read_values(n, 14, 4, true)) return false;
      // A missing or negligible first value becomes 1.
      if (value(14, n) < 1.0e-10f) value(14, n) = 1.0f;
      // Returns at once, so back_ has no effect on this form.
      return true;
    case -1:
      // Fills slots 14 to 19 and 26 to 31 with values and codes, then 32 to 37 with values; 20 to
      // 25 are not read in this form.
      if (!read_six_pair(n, 14) || !read_six_pair(n, 26) || !read_values(n, 32, 6, false)) return false;
      // Values near zero or negative become 1. The codes of these six slots are on the next line.
      for (int s = 32; s <= 37; ++s)
        if (value(s, n) < 1.0e-5f) value(s, n) = 1.0f;
      if (!read_values(n, 32, 6, true)) return false;
      break;
    case -2:
      return read_data_line("f", {p.Fourier_Filtering_Window(n)});
    case -3:
      if (!read_six_pair(n, 14) || !read_six_pair(n, 20)) return false;
      break;
    case -4:
    case -5: {
      // Slots 14 to 25 are required. The form -4 may add 26 to 31, and -5 may add 32 to 37 as
      // well.
      if (!read_six_pair(n, 14) || !read_six_pair(n, 20)) return false;
      int absent = optional_pair_absent();
      if (absent < 0 || (absent == 0 && !read_six_pair(n, 26))) return false;
      if (nba == -5) {
        // The second pair is asked about on its own, so it can be present even when a "!" line
        // stood in place of the first.
        absent = optional_pair_absent();
        if (absent < 0 || (absent == 0 && !read_six_pair(n, 32))) return false;
      }
      break;
    }
    default:
      // The remaining numbers, 2 or more and -6 or less, mean background points, which
      // read_background_lines handles.
      return true;
  }
  return apply_back_keyword(n);
}

bool read_pattern_lines(int n) {
  auto& p = Pattern_Tables;
  if (!read_zero_line(n)) return false;
  // MORE 1 asks for microabsorption, 2 for background profiles and 3 for both, in this order.
  if ((p.MORE(n) == 1 || p.MORE(n) == 3) && !read_microabsorption(n)) return false;
  // Blanked for every pattern, whether or not it has profile lines, so no code from an earlier job
  // stays behind.
  for (int k = 1; k <= editor_model::Max_Back_Profiles; ++k) p.Back_Profile_Codes(k, n).blank();
  if ((p.MORE(n) == 2 || p.MORE(n) == 3) && !read_background_profiles(n)) return false;
  return read_background_coefficients(n);
}

bool read_phases() {
  auto& j = Job_Controls;
  j.Restraints_Present = false;
  j.Irf4_Flag = 0;
  // The two counters show how far a stopped reading came: 2 headers with 1 block means that phase
  // 2 failed in its atom lines or its phase block.
  Phase_Headers_Read = 0;
  Phase_Blocks_Read = 0;
  for (int i = 1; i <= j.Nph; ++i) {
    int n = 0;
    Editor_Read_Phase_Header(i, n);
    // The phase readers return nothing, so the error code is tested after each call; going on
    // would read the next lines out of step.
    if (text::FindFMT_Error_Code != 0) return false;
    Phase_Headers_Read = i;
    const int jbt = std::abs(editor_model::Phase_Tables.Jbt(i));
    // Atom lines are absent for a Jbt of 3 or -3, and for 2 or -2 when Nat is 0.
    if (jbt != 3 && (jbt != 2 || editor_model::Phase_Tables.Nat(i) != 0)) {
      Editor_Read_Atom_Lines(i, n);
      if (text::FindFMT_Error_Code != 0) return false;
    } else {
      // A phase without atom lines keeps the identity as its cell
      // transformation, as a phase whose atom block has no such lines.
      auto& ph = editor_model::Phase_Tables;
      for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) ph.Setting_Matrix(r, c, i) = r == c ? 1.0f : 0.0f;
        ph.Setting_Origin(r, i) = 0.0f;
      }
    }
    Editor_Read_Phase_Block(i);
    if (text::FindFMT_Error_Code != 0) return false;
    Phase_Blocks_Read = i;
    Editor_Read_Soft_Constraints(i);
    if (text::FindFMT_Error_Code != 0) return false;
  }
  return true;
}

bool read_limits() {
  auto& j = Job_Controls;
  auto& a = editor_model::Refinement_Arrays;
  const int max_param = Run_Dimensions.MaxPARAM;
  if (j.Nre == 0) return true;
  // Nre indexes the limit tables, so it is held to 1 to MaxPARAM before anything is stored.
  if (j.Nre < 0 || j.Nre > max_param) {
    store_error({format_line("(a,i8,a,i8)", {" Number of parameter limits Nre =", j.Nre, " outside 1 to MaxPARAM =",
                                             max_param})});
    return false;
  }
  for (int k = 1; k <= j.N_Refined_Params; ++k) {
    a.NUMPAR(k) = 0;
    a.VLIM1(k) = a.VLIM2(k) = 0.0f;
  }
  for (int l = 1; l <= j.Nre; ++l) {
    int par = 0, jpout = 0;
    float lo = 0, hi = 0, step = 0;
    editor_model::Text<8> name;
    if (!read_data_line("ifffi8", {par, lo, hi, step, jpout, name})) return false;
    // par is about to be used as an index, so it is checked first.
    if (par < 1 || par > max_param) {
      store_error({format_line("(a,i6,a,i8,a,i8)", {" Limit line", l, ": parameter number", par,
                                                     " outside 1 to MaxPARAM =", max_param})});
      return false;
    }
    // Two kinds of index meet here: ILI, DVX, VX and JPOUT go by limit line, while VLIM1, VLIM2,
    // NAMPAR and NUMPAR go by parameter number. A second line for the same parameter replaces its
    // limits and name.
    a.ILI(l) = par;
    a.VLIM1(par) = lo;
    a.VLIM2(par) = hi;
    a.DVX(l) = std::fabs(step);
    // The sign of the step is a flag: -0.1 stores a step of 0.1 and sets VX to 1. A positive step
    // leaves VX as it was.
    if (step < 0.0f) a.VX(l) = 1.0f;
    a.JPOUT(l) = jpout;
    a.NAMPAR(par) = name.view();
    a.NUMPAR(par) = 1;
  }
  return true;
}

int largest_limit_parameter() {
  // Stays 0 when there are no limit lines.
  int m = 0;
  for (int l = 1; l <= Job_Controls.Nre; ++l) m = std::max(m, editor_model::Refinement_Arrays.ILI(l));
  return m;
}

bool read_calculation_lines() {
  auto& j = Job_Controls;
  if (j.Cry == 2) {
    // The count read at the top of the block gives way to the highest parameter number on the
    // limit lines, so read_limits must have run.
    j.N_Refined_Params = largest_limit_parameter();
    return read_data_line("iiii", {j.NCyclM, j.Nsolu, j.Num_Ref, j.Nscalef});
  }
  if (j.Cry == 3) {
    j.N_Refined_Params = largest_limit_parameter();
    auto& seed = editor_model::Job_Tables.Seed_Random;
    if (!read_data_line("fffiiii", {j.T_ini, j.Anneal, j.Accept, j.NumTemps, j.NumThCyc, j.InitConf, seed(1)}))
      return false;
    // The line gives one seed, and the other seven entries repeat it.
    for (int k = 2; k <= 8; ++k) seed(k) = seed(1);
    // The sign must be noted before it is removed: -0.3 sets the flag and leaves Accept at 0.3.
    j.Accept_Negative = j.Accept < 0.0f;
    j.Accept = std::fabs(j.Accept);
    if (!read_data_line("iiiii", {j.NCyclM, j.Nsolu, j.Num_Ref, j.Nscalef, j.NAlgor})) return false;
    if (!read_data_line("iiiii", {j.ISwap, j.Var_Real_Imag})) return false;
    // A count above the line's twelve switches is refused whether or not
    // phase 1 reads them, as the refinement program refuses it: a file it
    // cannot run is not kept as if it were sound.
    if (j.Var_Real_Imag > 12) {
      store_error({format_line("(a,i8,a)", {" Number of real/imaginary switches", j.Var_Real_Imag,
                                            " above 12 (phase   1)"})});
      return false;
    }
    // The line of switches is in the file only when phase 1 has Isy -2, which is why the phases
    // must be read first.
    if (j.Var_Real_Imag != 0 && editor_model::Phase_Tables.Isy(1) == -2) {
      int v[12] = {};
      if (!read_data_line("iiiiiiiiiiii",
                          {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]}))
        return false;
      for (int k = 1; k <= j.Var_Real_Imag; ++k) editor_model::Job_Tables.Real_Imag_Switch(k) = v[k - 1];
    }
    if (Pattern_Tables.Ipr(1) == -1 || Pattern_Tables.Ipr(1) == -2) {
      // The reader gives no result of its own, so the error code decides.
      Editor_Read_Spr_File(1);
      if (text::FindFMT_Error_Code != 0) return false;
    }
    return true;
  }
  if (j.Cry == 4) {
    auto& pp = editor_model::Phase_Pattern_Tables;
    int ub = 0;
    if (!read_data_line("fiiffi", {pp.SX_Lambda(1, 1), pp.itypd(1, 1), pp.ipow(1, 1), j.Polarp, j.Polarm, ub}))
      return false;
    // A nonzero last item announces three more lines, one for each row of the matrix.
    if (ub != 0) {
      auto& m = editor_model::Phase_Tables.UB_matrix;
      for (int r = 1; r <= 3; ++r)
        if (!read_data_line("fff", {m(r, 1, 1), m(r, 2, 1), m(r, 3, 1)})) return false;
      // Set only after all three rows were read, so the flag never stands for a partly filled
      // matrix.
      editor_model::Phase_Tables.UB_Given(1) = true;
    }
  }
  return true;
}

bool read_linear_restraints() {
  auto& j = Job_Controls;
  // Checked before the loop, because k indexes a table of fixed size. Zero or a negative NLI reads
  // nothing.
  if (j.NLI > editor_model::Max_Linear_Restraints) {
    store_error({format_line("(a,i8,a)", {" Number of linear restraints NLI =", j.NLI, " above 30"})});
    return false;
  }
  const auto restraint_error = [&] {
    store_error({format_line("(a,i3,a)", {" Error reading the", j.NLI, " linear restraints# "})});
    return false;
  };
  for (int k = 1; k <= j.NLI; ++k) {
    auto& r = editor_model::Job_Tables.Linear_Restraints(k);
    if (!read_data_line("8iff", {r.Name, r.N_Coeff, r.Value, r.Sigma})) return restraint_error();
    // Keeps the copy below inside the ten places of c and v.
    if (r.N_Coeff > editor_model::Max_Linear_Coeffs || r.N_Coeff < 0) {
      store_error({format_line("(a,i3,a,i8,a)", {" Linear restraint", k, ": N_Coeff =", r.N_Coeff,
                                                 " outside 0 to 10"})});
      return false;
    }
    float c[10] = {};
    int v[10] = {};
    // The line has room for ten pairs of coefficient and variable, and only the first N_Coeff are
    // kept.
    if (!read_data_line("fifififififififififi", {c[0], v[0], c[1], v[1], c[2], v[2], c[3], v[3], c[4], v[4], c[5],
                                                 v[5], c[6], v[6], c[7], v[7], c[8], v[8], c[9], v[9]}))
      return restraint_error();
    for (int i = 0; i < r.N_Coeff; ++i) {
      r.Coeff[i] = c[i];
      r.Variable[i] = v[i];
    }
  }
  return true;
}

}  // namespace

void Editor_Read_Pattern_Block() {
  auto& j = Job_Controls;
  if (!read_data_line("i", {j.N_Refined_Params})) return;
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    const int job = std::abs(Pattern_Tables.Job(n));
    // One pattern with such a job is enough to clear the count for the whole run.
    if (job > 1 && job != 4) j.N_Refined_Params = 0;
  }
  // The count sizes the clearing of the MaxPARAM limit arrays.
  if (j.N_Refined_Params > Run_Dimensions.MaxPARAM) {
    store_error({format_line("(a,i8,a,i8)", {" Number of refined parameters", j.N_Refined_Params, " above MaxPARAM =",
                                             Run_Dimensions.MaxPARAM})});
    return;
  }
  // With Nre at 0, read_limits returns without reading a line.
  if (j.Cry == 4) j.N_Refined_Params = j.Nre = 0;
  if (j.Cry == 0)
    for (int n = 1; n <= Run_Dimensions.NPATT; ++n)
      if (!Pattern_Tables.Int(n) && !read_pattern_lines(n)) return;
  // The head ends after the background lines of the patterns; no phase line has been read yet.
  if (Read_Head_Only) return;
  if (!Skip_Phase_Loop && !read_phases()) return;
  // The limits come before the calculation lines, both in the file and because Cry 2 and 3 take
  // their parameter count from them.
  if (!read_limits()) return;
  if (!read_calculation_lines()) return;
  // The result can be dropped: nothing follows, and a failure is already in FindFMT_Error_Code.
  read_linear_restraints();
}

}  // namespace qv::editor_reader
