// The lines of a phase for each pattern it contributes to: scale and
// profile (or scale factors, domains and extinction), cell, orientation and
// asymmetry, shifts, size, strain, TLS and special reflections, closed by
// the cell constraints and the metric; then the propagation vectors and the
// chiral fractions of the phase. Which lines a block has is decided by the
// shared control-file rules, as in the refinement program's reader and both
// writers.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/editor_model/allocation.h"
#include "editor/editor_model/control_rules.h"
#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/dynamic_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_reader/pattern_block.h"
#include "editor/editor_reader/reader_io.h"
#include "library/kvectors/propagation_group.h"
#include "library/pcr_rules/laue_terms.h"
#include "library/pcr_rules/line_rules.h"
#include "library/structure/reflections.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"

namespace qv::editor_reader {

using namespace detail;
using editor_model::Job_Controls;
using editor_model::Pattern_Tables;
using editor_model::Phase_Pattern_Tables;
using editor_model::Phase_Tables;

namespace {

// The FILE_HKL cell check reads the reflection file on unit 15.
constexpr int Check_Unit = 15;
// A count of 24 passes the checks and a larger one is refused, since scale_group has four groups
// of six slots.
constexpr int Max_Domain_Lines = 24;  // four lines of six scale factors or domains
// The conditions go to slots 64 to 73 (63 + m), so this limit bounds the slots as well as the
// lines.
constexpr int Max_Shift_Conditions = 10;
constexpr int Max_Size_Conditions = 10;
// TLS parameter m goes to slot 97 + m. Slots 95 to 97 belong to the Ph_Shift line, so the TLS run
// starts just above them.
constexpr int Further_Slot_Base = 97;

// One phase in one pattern, the key to the parameter tables. Both accessors return references into
// the tables, so a const Block still writes through them, and a value just read is at once visible
// to the later steps.
struct Block {
  int ph, n;
  float& v(int slot) const { return Phase_Pattern_Tables.Phase_Param_Value(ph, slot, n); }
  float& c(int slot) const { return Phase_Pattern_Tables.Phase_Param_Code(ph, slot, n); }
};

// One line of reals into the values (or codewords) of `slots`.
bool read_slots(const Block& b, const std::vector<int>& slots, bool codes) {
  // The items refer to the table entries themselves, so the line is read straight into the tables
  // with one real field for each slot listed.
  std::vector<runtime::In_Item> items;
  items.reserve(slots.size());
  for (int s : slots) items.emplace_back(codes ? b.c(s) : b.v(s));
  return read_data_line(std::string(slots.size(), 'f'), items);
}
// The usual layout of the block: a line of values, then a line of codewords for the same slots in
// the same order. If the first line fails, the second is not read.
bool read_pair(const Block& b, const std::vector<int>& slots) {
  return read_slots(b, slots, false) && read_slots(b, slots, true);
}
// Consecutive slots, so run(6, 6) gives 6 to 11, the cell.
std::vector<int> run(int first, int count) {
  std::vector<int> s;
  for (int k = 0; k < count; ++k) s.push_back(first + k);
  return s;
}
// The slots of `count` Laue-class terms from term `from` on; a line that
// holds more fields than the class has terms reads the further fields into
// the slots that follow the last term.
std::vector<int> term_run(const pcr_rules::Laue_Terms& t, int from, int count, int first) {
  // Terms are counted from 0. With four terms, the last in slot s, fields 4 and 5 go to s + 1 and
  // s + 2. A class without terms falls back to the plain run that starts at `first`.
  std::vector<int> s;
  for (int k = from; k < from + count; ++k)
    s.push_back(k < t.count ? t.slot[static_cast<std::size_t>(k)]
                            : (t.count > 0 ? t.slot[static_cast<std::size_t>(t.count - 1)] + k - t.count + 1
                                           : first + k));
  return s;
}

std::string tag(std::string_view text, int ph) { return format_line("(a,i3)", {text, ph}); }

// |Jbt| 2 on a time-of-flight pattern has no extinction term.
void jbt_rule(const Block& b) {
  // It has to follow the codeword line as well as the value line, because reading either would put
  // a number back.
  if (std::abs(Phase_Tables.Jbt(b.ph)) == 2 && Pattern_Tables.Uni(b.n) == 1) b.v(17) = b.c(17) = 0.0f;
}

// ---- Scale and profile lines -------------------------------------------------

bool read_profile_scale(const Block& b) {
  const int npr = Phase_Pattern_Tables.Npr(b.ph, b.n);
  // The strain model belongs to the phase, not to the pattern, so each contributing pattern reads
  // it again and the last one read stays in force.
  int& strain = Phase_Tables.Strain_Model(b.ph);
  if (!read_data_line("ffffffi", {b.v(1), b.v(17), b.v(2), b.v(18), b.v(19), b.v(20), strain})) return false;
  if (npr < 4 || npr == 7) b.v(17) = 0.0f;
  // Shape 5 keeps slot 17 strictly positive; a zero in the file becomes 0.00001.
  if (npr == 5) b.v(17) = std::max(b.v(17), 1.0e-5f);
  if (!read_slots(b, {1, 17, 2, 18, 19, 20}, true)) return false;
  // Below shape 4 the codewords of slots 17 to 20 are dropped after they are read, so none of
  // these parameters is refined. The values of 18 to 20 stay as read.
  if (npr < 4)
    for (int s = 17; s <= 20; ++s) b.c(s) = 0.0f;
  jbt_rule(b);
  if (!read_data_line("fffffffi",
                      {b.v(3), b.v(4), b.v(5), b.v(15), b.v(16), b.v(34), b.v(51), Phase_Tables.Size_Model(b.ph)}))
    return false;
  // Absolute values are summed because the width terms may differ in sign: 0.5 and -0.5 must not
  // pass for a profile without width. All seven near zero is accepted when Res names a resolution
  // file for the pattern.
  float sum = 0.0f;
  for (int s : {3, 4, 5, 15, 16, 34, 51}) sum += std::fabs(b.v(s));
  if (sum < 1.0e-6f && Pattern_Tables.Res(b.n) == 0) {
    store_error({format_line("(a,i2,a)", {" Zero half-width parameters for phase", b.ph,
                                          " and NO resolution-file provided! "}),
                 " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y .."});
    return false;
  }
  return read_slots(b, {3, 4, 5, 15, 16, 34, 51}, true);
}

// ---- Integrated intensities ---------------------------------------------------

// The slots of the scale-factor groups: Sc1 to Sc6, Sc7 to Sc12, Sc13 to
// Sc18, Sc19 to Sc24 (Dom k takes the slot of Sc(k+1)); slot 35 holds
// x-Lambda/2.
const std::vector<int>& scale_group(int g) {
  static const std::vector<int> groups[4] = {
      {1, 2, 3, 4, 5, 12}, {20, 21, 22, 23, 24, 25}, {26, 27, 28, 29, 30, 31}, {32, 33, 34, 36, 37, 38}};
  return groups[g];
}

// The fourth group of scale factors or domains was read: slots 36 to 38 (and
// slot 39 with 24 domains) belong to it, not to the x-Lambda/2 line.
bool fourth_group(int ph, int n) {
  // These tests must agree with the count > 18 step of read_integrated_scales, which is what fills
  // the fourth group. A domain count other than zero takes precedence over the scale-factor count
  // in both places.
  const int nd = Phase_Tables.N_Domains(ph);
  return nd > 18 || (nd == 0 && Phase_Pattern_Tables.Num_ScaleFact(ph, n) > 18);
}

// Reads the first group in every case and the further ones by count. The number of scale factors
// stands on the first line, and is read there when the phase has no domains; with domains the line
// has the six reals alone.
bool read_integrated_scales(const Block& b) {
  int& nsf = Phase_Pattern_Tables.Num_ScaleFact(b.ph, b.n);
  const int nd = Phase_Tables.N_Domains(b.ph);
  // The lines of this case carry no strain model, and further down no size model, so both are set
  // to 0 and the size and strain steps that follow do not act on stale numbers.
  Phase_Tables.Strain_Model(b.ph) = 0;
  if (nd > Max_Domain_Lines || nd < 0) {
    store_error({tag(" More than 24 domains or scale factors do not fit the lines -> Phase#", b.ph)});
    return false;
  }
  const auto& g1 = scale_group(0);
  if (nd != 0) {
    if (!read_slots(b, g1, false)) return false;
  } else if (!read_data_line("ffffffi", {b.v(g1[0]), b.v(g1[1]), b.v(g1[2]), b.v(g1[3]), b.v(g1[4]), b.v(g1[5]),
                                         nsf})) {
    return false;
  }
  // The count has just come from the file, so it is checked before it decides how many further
  // lines are consumed.
  if (nsf > Max_Domain_Lines || nsf < 0) {
    store_error({tag(" More than 24 domains or scale factors do not fit the lines -> Phase#", b.ph)});
    return false;
  }
  if (!read_slots(b, g1, true)) return false;
  const int count = nd != 0 ? nd : nsf;
  // Group g is read when more than 6g factors are declared. With 14, the groups for g = 1 and 2
  // are read (14 > 6, 14 > 12) and the last is skipped (14 is not > 18).
  for (int g = 1; g < 4; ++g)
    if (count > 6 * g && !read_pair(b, scale_group(g))) return false;
  jbt_rule(b);
  int& ext = Phase_Tables.Ext_Model(b.ph);
  Phase_Tables.Size_Model(b.ph) = 0;
  if (!read_data_line("fffffffi", {b.v(13), b.v(14), b.v(15), b.v(16), b.v(17), b.v(18), b.v(19), ext}))
    return false;
  if (!read_slots(b, run(13, 7), true)) return false;
  // A codeword on slot 13 asks for its refinement, which needs an extinction model; when the file
  // gives 0, model 1 is switched on.
  if (std::fabs(b.c(13)) > 0.001f && ext == 0) ext = 1;
  return true;
}

// ---- Cell line -----------------------------------------------------------------

// The FILE_HKL cell check: line 2 of the reflection file, "CELL:" and six
// numbers after it. A file that cannot be opened is a reading error; a file
// of fewer than two lines or an unreadable list leaves the cell as read.
bool check_cell(const Block& b) {
  // Called between the value line and the codeword line of the cell, so it replaces values just
  // read and leaves the codewords to the file.
  const auto& name = Phase_Pattern_Tables.Hkl_File(b.ph, b.n);
  if (name.is_blank()) return true;
  runtime::Open_Options opt;
  // Status Old makes a missing file an opening error instead of creating an empty one.
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(Check_Unit, name.trimmed(), opt) != runtime::Io_Ok) {
    store_error({" => Error opening the file " + std::string(name.trimmed()) + " when checking cell parameters"});
    return false;
  }
  std::string line;
  const bool two = runtime::Read_Record(Check_Unit, line) == runtime::Io_Ok &&
                   runtime::Read_Record(Check_Unit, line) == runtime::Io_Ok;
  runtime::Close_Unit(Check_Unit);
  if (!two) return true;
  const std::size_t k = line.find("CELL:");
  if (k == std::string::npos) return true;
  std::array<float, 6> cell{};
  if (!list_read(std::string_view(line).substr(k + 5), {cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]}))
    return true;
  // Lengths and angles are added into one sum. A cubic edge of 5.00 against 5.43 in the file gives
  // 1.29 and the typed cell stays; a gamma of 90 against 120 gives 30 and all six numbers are
  // taken from the file.
  float diff = 0.0f;
  for (int i = 0; i < 6; ++i) diff += std::fabs(b.v(6 + i) - cell[static_cast<std::size_t>(i)]);
  if (diff > 4.0f)
    for (int i = 0; i < 6; ++i) b.v(6 + i) = cell[static_cast<std::size_t>(i)];
  return true;
}

bool read_cell(const Block& b) {
  if (!read_slots(b, run(6, 6), false)) return false;
  // The comment must be taken now, while Current_Line still holds the value line; reading the
  // codewords replaces it. Text from the # on is kept for pattern 1, so the other patterns do not
  // overwrite it.
  const std::size_t hash = Current_Line.find('#');
  if (hash != std::string::npos && b.n == 1)
    Phase_Tables.Cell_Info(b.ph) = runtime::Trim_Right(std::string_view(Current_Line).substr(hash));
  if (std::abs(Phase_Tables.Jbt(b.ph)) == 3 && !check_cell(b)) return false;
  return read_slots(b, run(6, 6), true);
}

// ---- Orientation, asymmetry and the rest of the profile case -------------------

bool read_x_lambda(const Block& b) {
  // Clears the cell codewords that read_cell has just stored, so the cell is not refined from
  // integrated intensities. This step must therefore come after the cell line.
  for (int s = 6; s <= 11; ++s) b.c(s) = 0.0f;
  if (!fourth_group(b.ph, b.n)) return read_pair(b, run(35, 5));
  // Slots 36 to 38 (and 39 with 24 domains) hold scale factors or domain
  // fractions: items 2 to 5 of the line overwrite none of them.
  std::array<float, 5> v{}, c{};
  // The whole line is still consumed to keep the reader in step with the file. Items 2 to 4 land
  // in the local arrays and are dropped; item 5 is stored below when slot 39 is free.
  if (!read_data_line("fffff", {b.v(35), v[1], v[2], v[3], v[4]})) return false;
  if (!read_data_line("fffff", {b.c(35), c[1], c[2], c[3], c[4]})) return false;
  if (Phase_Tables.N_Domains(b.ph) < Max_Domain_Lines) {
    b.v(39) = v[4];
    b.c(39) = c[4];
  }
  return true;
}

bool read_march_dollase(const Block& b) {
  int& naxes = Phase_Pattern_Tables.naxes(b.ph, b.n);
  int& steps = Phase_Pattern_Tables.N_Int_steps(b.ph, b.n);
  if (!read_data_line("ii", {naxes, steps})) return false;
  // The number of integration steps has a default of 20 when Nor is 3 and the file gives 0.
  if (steps == 0 && Pattern_Tables.Nor(b.n) == 3) steps = 20;
  // The limit is checked before the loop, since both the axis table and the slots below 95 have
  // room for five directions.
  if (naxes > editor_model::Max_Pref_Axes) {
    store_error({"  Maximum 5 preferred orientation directions"}, -2);
    return false;
  }
  auto& ax = Phase_Pattern_Tables;
  for (int m = 1; m <= naxes; ++m) {
    // Each axis has two neighbouring slots: axis 1 has 85 and 86, axis 5 has 93 and 94. On the
    // line, each value is followed directly by its codeword.
    const int r = 83 + 2 * m, f = r + 1;
    if (!read_data_line("fffffff", {ax.Pref_Axes(b.ph, 1, m, b.n), ax.Pref_Axes(b.ph, 2, m, b.n),
                                    ax.Pref_Axes(b.ph, 3, m, b.n), b.v(r), b.c(r), b.v(f), b.c(f)}))
      return false;
    // In the March-Dollase function a coefficient of 1 means no texture, while 0 would lead to a
    // division by zero, so a blank or zero field becomes 1.
    if (b.v(r) < 1.0e-5f) b.v(r) = 1.0f;
  }
  // The second parameter of the last axis loses its codeword, so it is not refined on its own.
  // With three axes that is slot 90.
  if (naxes >= 1) b.c(84 + 2 * naxes) = 0.0f;
  return true;
}

bool read_orientation(const Block& b) {
  const int npr = Phase_Pattern_Tables.Npr(b.ph, b.n);
  const bool tof = Pattern_Tables.Uni(b.n) == 1;
  // Shape 7 has eight fields on this line, the other shapes six. On time of flight, shape 7 keeps
  // just slots 12 and 13; the rest is read to consume the fields and then cleared.
  if (npr == 7) {
    if (!read_pair(b, {12, 13, 14, 35, 36, 37, 41, 42})) return false;
    if (tof)
      for (int s : {14, 35, 36, 37, 41, 42}) b.v(s) = b.c(s) = 0.0f;
  } else if (!read_pair(b, {12, 13, 14, 35, 36, 37})) {
    return false;
  }
  if (tof && npr == 10) {
    // The last two fields of these lines have no slot; they are read into a scratch array so that
    // the line keeps its six fields.
    float unused[2][2] = {};
    if (!read_data_line("ffffff", {b.v(60), b.v(61), b.v(62), b.v(63), unused[0][0], unused[0][1]}) ||
        !read_data_line("ffffff", {b.c(60), b.c(61), b.c(62), b.c(63), unused[1][0], unused[1][1]}))
      return false;
  }
  if (Phase_Pattern_Tables.Ph_Shift(b.ph, b.n) != 0 && !read_pair(b, {95, 96, 97})) return false;
  const int nor = Pattern_Tables.Nor(b.n);
  // The same default as for the axes of read_march_dollase: with Nor = 1 a coefficient near zero
  // would be meaningless, and 1 stands for no texture.
  if (nor == 1 && b.v(12) < 1.0e-5f) b.v(12) = 1.0f;
  if (pcr_rules::March_Dollase_Block(Phase_Pattern_Tables.Irf(b.ph, b.n), Job_Controls.Cry, nor) &&
      !read_march_dollase(b))
    return false;
  return true;
}

// ---- Shift lines -----------------------------------------------------------------

// Lines of `counts` terms each, from term `from` of the class on.
bool read_groups(const Block& b, const pcr_rules::Laue_Terms& t, int from, int first, const std::array<int, 4>& counts) {
  // The counts are used up to the first zero, and k carries on from line pair to line pair. Counts
  // of 6, 3, 0, 0 from term 0 read terms 0 to 5 and then 6 to 8.
  int k = from;
  for (int n : counts) {
    if (n == 0) break;
    if (!read_pair(b, term_run(t, k, n, first))) return false;
    k += n;
  }
  return true;
}

bool read_shifts(const Block& b) {
  // Held by reference because the first line fills it, and its new value then selects the lines
  // that follow.
  int& mods = Phase_Tables.ModS(b.ph);
  if (!read_data_line("fffi", {b.v(38), b.v(39), b.v(40), mods})) return false;
  if (!read_slots(b, {38, 39, 40}, true)) return false;
  auto& ph = Phase_Tables;
  if (std::abs(mods) == 1)
    return read_data_line("fff", {ph.Shift_Axis(1, b.ph), ph.Shift_Axis(2, b.ph), ph.Shift_Axis(3, b.ph)});
  // The second-order terms come first on a line pair of their own; the fourth-order terms start at
  // t.second and take up to three more pairs. The closing 0 fills the fourth place of the counts.
  if (pcr_rules::Laue_Shift_Model(mods)) {
    const auto g = pcr_rules::Laue_Shift_Groups(mods);
    const auto t = pcr_rules::Laue_Term_Tables.Shift_Terms(mods);
    if (!read_pair(b, term_run(t, 0, g.n[0], pcr_rules::Shift_Second_First))) return false;
    return read_groups(b, t, t.second, pcr_rules::Shift_Fourth_First, {g.n[1], g.n[2], g.n[3], 0});
  }
  // A negative model gives the number of conditions: -3 means three lines, with the parameters in
  // slots 64, 65 and 66. Value and codeword share a line here, so no codeword line follows.
  if (mods < -1) {
    if (-mods > Max_Shift_Conditions) {
      store_error({" Too many shift conditions! "});
      return false;
    }
    for (int m = 1; m <= -mods; ++m)
      if (!read_data_line("iiiiiff", {ph.Shift_Integers(1, m, b.ph), ph.Shift_Integers(2, m, b.ph),
                                      ph.Shift_Integers(3, m, b.ph), ph.Shift_Integers(4, m, b.ph),
                                      ph.Shift_Integers(5, m, b.ph), b.v(63 + m), b.c(63 + m)}))
        return false;
  }
  return true;
}

// ---- Size and strain lines -------------------------------------------------------

bool read_size(const Block& b) {
  auto& ph = Phase_Tables;
  const int sm = ph.Size_Model(b.ph);
  if (std::abs(sm) == 1)
    return read_data_line("fff", {ph.Size_Axis(1, b.ph), ph.Size_Axis(2, b.ph), ph.Size_Axis(3, b.ph)});
  if (sm <= -2 && sm >= -9) {
    // Reset first because the count belongs to the phase, while the lines are read again for each
    // contributing pattern; otherwise the counts would add up over the patterns.
    ph.N_Zero_Size_Conditions(b.ph) = 0;
    for (int m = 1; m <= -sm && m <= Max_Size_Conditions; ++m) {
      auto r = [&](int k) -> float& { return ph.Size_Conditions(k, m, b.ph); };
      if (!read_data_line("iiifffffff", {ph.Size_Hkl(1, m, b.ph), ph.Size_Hkl(2, m, b.ph), ph.Size_Hkl(3, m, b.ph),
                                         r(1), r(2), r(3), r(4), r(5), b.v(50 + m), b.c(50 + m)}))
        return false;
      // Counts the conditions whose first three numbers are exactly zero.
      if (r(1) == 0.0f && r(2) == 0.0f && r(3) == 0.0f) ++ph.N_Zero_Size_Conditions(b.ph);
    }
    return true;
  }
  // A size model without Laue terms has a count of 0 and reads no line here.
  if (const auto t = pcr_rules::Laue_Term_Tables.Size_Terms(std::abs(sm)); t.count > 0) {
    constexpr int first = pcr_rules::Size_Terms_First;
    if (!read_pair(b, term_run(t, 0, 6, first))) return false;
    const int a = std::abs(sm);
    // These three models have more than six terms, so terms 6 to 8 follow on a second line pair.
    if ((a == 15 || a == 16 || a == 21) && !read_pair(b, term_run(t, 6, 3, first))) return false;
  }
  return true;
}

// Str and the size and strain models together decide which lines exist. The order of the tests is
// the order of the lines in the file, so moving one would put numbers into the wrong slots.
bool read_strain(const Block& b) {
  auto& ph = Phase_Tables;
  const int str = ph.Str(b.ph), model = ph.Strain_Model(b.ph);
  if (str == 0) {
    if (model == 7 &&
        !read_data_line("fff", {ph.Strain_Axis(1, b.ph), ph.Strain_Axis(2, b.ph), ph.Strain_Axis(3, b.ph)}))
      return false;
    if (model >= 9 && !read_pair(b, run(21, 5))) return false;
  }
  if ((str == 2 || ph.Size_Model(b.ph) == 30) && !read_pair(b, run(51, 6))) return false;
  if (std::abs(str) == 1 || str == 4) {
    // Model 0 is the general case without Laue terms: twelve parameters in slots 21 to 32, on two
    // line pairs of six.
    if (model == 0) return read_pair(b, run(21, 6)) && read_pair(b, run(27, 6));
    // Str = -1 puts the six parameters of slots 51 to 56 ahead of the strain terms, so they must
    // be read before read_groups.
    if (str == -1 && !read_pair(b, run(51, 6))) return false;
    const auto t = str == 4 ? pcr_rules::Laue_Term_Tables.Strain_Harmonic_Terms(model)
                            : pcr_rules::Laue_Term_Tables.Strain_Quartic_Terms(model);
    if (t.count > 0)
      return read_groups(b, t, 0, pcr_rules::Strain_Terms_First, pcr_rules::Strain_Read_Counts(model, str));
  }
  if (str == 3) return read_pair(b, run(51, 6)) && read_pair(b, run(21, 6)) && read_pair(b, run(27, 6));
  return true;
}

// The size models that no line of the file can carry for this phase (the
// writers write no line for them).
bool size_model_fits(int ph) {
  const int sm = Phase_Tables.Size_Model(ph);
  const int str = Phase_Tables.Str(ph);
  // The exception is for +30 alone; -30 has the same absolute value but is refused.
  if (std::abs(sm) >= 23 && sm != 30) {
    store_error({format_line("(a,i6,a,i3)", {" Size-Model", sm, " is no size model -> Phase#", ph})});
    return false;
  }
  if ((str == 2 || str == 3) && pcr_rules::Size_Model_Has_Lines(sm)) {
    store_error({format_line("(a,i4,a,i2,a,i3)",
                             {" Size-Model", sm, " has size lines, which a phase with Str", str, " has not -> Phase#", ph})});
    return false;
  }
  return true;
}

// ---- TLS lines and the closing step ----------------------------------------------

bool read_tls(const Block& b) {
  auto& ph = Phase_Tables;
  const int furth = ph.Furth(b.ph);
  if (!pcr_rules::TLS_Lines(furth, ph.Jbt(b.ph))) return true;
  // Checked before the loop, since each line writes slot 97 + m and the last of them must lie
  // below N_Phase_Slots.
  if (furth < 0 || Further_Slot_Base + furth >= editor_model::N_Phase_Slots) {
    store_error({format_line("(a,i8,a,i3)", {" Furth =", furth, " TLS parameters pass the last parameter slot -> Phase#",
                                             b.ph})});
    return false;
  }
  for (int m = 1; m <= furth; ++m) {
    // Each line holds a label of up to nine characters, a value and a codeword.
    runtime::Fixed_Text<9> word;
    if (!read_data_line("9ff", {word, b.v(Further_Slot_Base + m), b.c(Further_Slot_Base + m)})) return false;
    ph.Phase_Param_Label(b.ph, m) = word.trimmed();
  }
  // Special reflections take the slots after the TLS run. With furth = 6 the TLS parameters fill
  // 98 to 103, the base is 103 and the first special reflection starts at 104.
  ph.Spec_Slot_Base(b.ph) = Further_Slot_Base + furth;
  return true;
}

// The quadratic form of an axis with slots 6 to 11, which is a squared length once close_block has
// replaced the cell in those slots by the metric. The cross terms are added as stored, without a
// factor here.
float length2(const Block& b, float h, float k, float l) {
  return b.v(6) * h * h + b.v(7) * k * k + b.v(8) * l * l + b.v(9) * k * l + b.v(10) * h * l + b.v(11) * h * k;
}

// The cell constraints of the phase's Laue class (the shared rule); a cell
// that forms no cell record is a reading error naming the phase and pattern.
bool apply_cell_constraints(const Block& b) {
  if (editor_model::Editor_Apply_Cell_Constraints(b.ph, b.n)) return true;
  auto& w = editor_model::Job_Tables.Work_Cell;
  store_error({format_line("(a,6f10.4,a,i3,a,i3)", {" Bad cell parameters", w(1), w(2), w(3), w(4), w(5), w(6),
                                                    " for phase", b.ph, " and pattern", b.n})});
  return false;
}

bool close_block(const Block& b) {
  auto& w = editor_model::Job_Tables.Work_Cell;
  // Work_Cell and Work_Cell_Metric are shared work tables. The cell goes in here, the constraint
  // step works on it, and the results are copied out below before another phase or pattern uses
  // the tables.
  for (int k = 1; k <= 6; ++k) w(k) = b.v(5 + k);
  if (!apply_cell_constraints(b)) return false;
  // The constrained cell is saved first, because slots 6 to 11 are about to lose the lengths and
  // angles.
  for (int k = 1; k <= 6; ++k) Phase_Pattern_Tables.Cell_Params(b.ph, k, b.n) = w(k);
  const int jbt = std::abs(Phase_Tables.Jbt(b.ph));
  int& laue = Phase_Tables.Laue(b.ph);
  // A cell with angles 90, 90, 120 whose sixth codeword is set is treated as hexagonal: the Laue
  // class becomes 10 unless it already lies in 8 to 12. The three deviations together must stay
  // below 0.001 degrees.
  if ((jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15) && !(laue >= 8 && laue <= 12) &&
      std::fabs(w(4) - 90.0f) + std::fabs(w(5) - 90.0f) + std::fabs(w(6) - 120.0f) < 0.001f &&
      std::fabs(b.c(11)) > 0.5f)
    laue = 10;
  const auto& q = editor_model::Job_Tables.Work_Cell_Metric;
  b.v(6) = q(1, 1);
  b.v(7) = q(2, 2);
  b.v(8) = q(3, 3);
  b.v(9) = q(2, 3);
  b.v(10) = q(1, 3);
  b.v(11) = q(1, 2);
  auto& ph = Phase_Tables;
  // The fourth component of an axis holds its squared length in the metric just stored. These
  // three axes belong to the phase, so the metric of the last contributing pattern decides them.
  ph.Strain_Axis(4, b.ph) = length2(b, ph.Strain_Axis(1, b.ph), ph.Strain_Axis(2, b.ph), ph.Strain_Axis(3, b.ph));
  ph.Size_Axis(4, b.ph) = length2(b, ph.Size_Axis(1, b.ph), ph.Size_Axis(2, b.ph), ph.Size_Axis(3, b.ph));
  ph.Shift_Axis(4, b.ph) = length2(b, ph.Shift_Axis(1, b.ph), ph.Shift_Axis(2, b.ph), ph.Shift_Axis(3, b.ph));
  auto& pp = Phase_Pattern_Tables;
  const auto axis = [&](int m) {
    pp.Pref_Axes(b.ph, 4, m, b.n) =
        length2(b, pp.Pref_Axes(b.ph, 1, m, b.n), pp.Pref_Axes(b.ph, 2, m, b.n), pp.Pref_Axes(b.ph, 3, m, b.n));
  };
  pp.Pref_Direction(b.ph, 4, b.n) = length2(b, pp.Pref_Direction(b.ph, 1, b.n), pp.Pref_Direction(b.ph, 2, b.n),
                                            pp.Pref_Direction(b.ph, 3, b.n));
  const int nor = Pattern_Tables.Nor(b.n);
  if ((nor == 2 || nor == 3) && pp.naxes(b.ph, b.n) > 0)
    for (int m = 1; m <= std::min(pp.naxes(b.ph, b.n), editor_model::Max_Pref_Axes); ++m) axis(m);
  // This reader returns nothing, so its success is judged by the error code. It relies on
  // Spec_Slot_Base, which read_tls sets, and therefore comes after the TLS lines.
  Editor_Read_Special_Reflections(b.ph, b.n);
  return text::FindFMT_Error_Code == 0;
}

// The steps follow the order of the lines in the file, and each one consumes exactly its own.
// Early lines supply the size, strain and extinction models that later conditions test, so neither
// the calls nor the tests can be reordered.
bool read_block(const Block& b) {
  const int irf = Phase_Pattern_Tables.Irf(b.ph, b.n), npr = Phase_Pattern_Tables.Npr(b.ph, b.n);
  const int uni = Pattern_Tables.Uni(b.n);
  const bool integrated = pcr_rules::Integrated_Case(irf, Job_Controls.Cry);
  if (integrated ? !read_integrated_scales(b) : !read_profile_scale(b)) return false;
  if (!size_model_fits(b.ph)) return false;
  if (pcr_rules::Second_Profile_Line(irf, npr, uni) && !read_pair(b, run(46, 5))) return false;
  if (!read_cell(b)) return false;
  if (integrated ? !read_x_lambda(b) : !read_orientation(b)) return false;
  if (Pattern_Tables.Lambda2_UVW(b.n) == 1 && !read_pair(b, {43, 44, 45})) return false;
  // Here the two values and their codewords alternate on a single line. Shape 7 is left out
  // because read_orientation has already read its slots 41 and 42.
  if ((npr == 4 || npr > 7) && !read_data_line("ffff", {b.v(41), b.c(41), b.v(42), b.c(42)})) return false;
  if (pcr_rules::Shift_Lines(Phase_Tables.Sol(b.ph)) && !read_shifts(b)) return false;
  if (pcr_rules::Size_Lines(Phase_Tables.Str(b.ph)) && !read_size(b)) return false;
  if (!read_strain(b)) return false;
  if (pcr_rules::Lorentzian_Strain_Line(Phase_Tables.Strain_Model(b.ph), npr) &&
      !read_data_line("ff", {b.v(33), b.c(33)}))
    return false;
  if (!read_tls(b)) return false;
  return close_block(b);
}

// ---- Propagation vectors and chirality --------------------------------------------

// k is equivalent to -k in the phase's lattice. A lattice of operators given
// in the file (letter Z) is tested on its own centring vectors: 2k and 2k.t
// integral for every t.
bool k_equal_minus_k(float k1, float k2, float k3, const symmetry::SpaceGroup_Type& g) {
  const std::string letter(g.Bravais_Letter.view());
  if (letter != "Z") return kvectors::Check_K_Equal_Minus_K({k1, k2, k3}, letter);
  auto integral = [](float x) { return std::fabs(x - std::round(x)) < reflections::Hkl_Tolerance; };
  // k and -k are equivalent when 2k is a reciprocal-lattice vector. With centring (1/2, 1/2, 0), k
  // = (1/2, 0, 0) gives 2k.t = 1/2 and fails, while k = (0, 0, 1/2) gives 0 and passes.
  const float h[3] = {2.0f * k1, 2.0f * k2, 2.0f * k3};
  if (!integral(h[0]) || !integral(h[1]) || !integral(h[2])) return false;
  for (const auto& t : g.Centring_Vectors)
    if (!integral(h[0] * t[0] + h[1] * t[1] + h[2] * t[2])) return false;
  return true;
}

bool read_vectors(int i) {
  auto& ph = Phase_Tables;
  const int nvk = ph.Nvk(i);
  if (nvk <= 0) return true;
  if (nvk > editor_model::Max_Operators) {
    store_error({format_line("(a,i8,a,i3)", {" Nvk =", nvk, " propagation vectors, more than 384 -> Phase#", i})});
    return false;
  }
  for (int v = 1; v <= nvk; ++v) {
    if (!read_data_line("fff", {ph.Prop_Vector(v, 1, i), ph.Prop_Vector(v, 2, i), ph.Prop_Vector(v, 3, i)}) ||
        !read_data_line("fff", {ph.Prop_Vector_Code(v, 1, i), ph.Prop_Vector_Code(v, 2, i),
                                ph.Prop_Vector_Code(v, 3, i)}))
      return false;
  }
  // The search for a chiral line is made for |Jbt| = 1 alone; for other phases the vectors and
  // their codewords are the end of this part.
  if (std::abs(ph.Jbt(i)) != 1) return true;
  ph.Kvec_Chiral(i) = false;
  const auto& group = editor_model::Phase_Space_Group(i);
  // One vector that is not equivalent to its negative is enough, so the search stops there.
  for (int v = 1; v <= nvk; ++v) {
    if (!k_equal_minus_k(ph.Prop_Vector(v, 1, i), ph.Prop_Vector(v, 2, i), ph.Prop_Vector(v, 3, i), group)) {
      ph.Kvec_Chiral(i) = true;
      break;
    }
  }
  const int npatt = editor_model::Run_Dimensions.NPATT;
  if (ph.Kvec_Chiral(i)) {
    if (nvk == 1 && ph.Nvk_Negative(i).view() != "Y") {
      store_error({"  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!"}, -2);
      return false;
    }
    std::string rec;
    // The chiral line is optional. The end of the file here means that it is absent, so the error
    // code is cleared and reading goes on as a success.
    if (read_record(rec, false) != runtime::Io_Ok) {
      text::FindFMT_Error_Code = 0;
      ph.Kvec_Chiral(i) = false;
    } else if (contains(rec, "Chiral")) {
      list_line(rec);
      // The chiral fraction has a slot of its own: slot 39 is Shift2.
      for (int n = 1; n <= npatt; ++n)
        if (!read_data_line("ff", {Phase_Pattern_Tables.Phase_Param_Value(i, editor_model::Chiral_Fraction_Slot, n),
                                   Phase_Pattern_Tables.Phase_Param_Code(i, editor_model::Chiral_Fraction_Slot, n)}))
          return false;
    } else {
      // The record belongs to whatever follows, so it is given back. After this part Kvec_Chiral
      // says that chiral fractions were read, not merely that some k differs from -k.
      ph.Kvec_Chiral(i) = false;
      give_back();
    }
  }
  // The change is made after the pattern blocks, whose choice of lines was based on Irf as given
  // in the file.
  for (int n = 1; n <= npatt; ++n)
    if (Phase_Pattern_Tables.Irf(i, n) == 0) Phase_Pattern_Tables.Irf(i, n) = -1;
  return true;
}

// Room in Spec_Ref_Hkl for `need` reflections of every phase and pattern;
// what is held is kept when the table grows, and the bytes added are
// counted.
void size_special_reflections(int need) {
  auto& s = editor_model::Spec_Ref_Hkl;
  // The extent is at least 200 and does not shrink, so a phase with few reflections cannot cut off
  // those already held.
  const int e = std::max({200, need, s.exists() ? s.extent(2) : 0});
  if (s.exists() && e == s.extent(2)) return;
  // The copy is made before the table is created anew, as the entries are put back from it.
  editor_model::Dynamic_Table<int, 4> old = s;
  editor_model::Create_Spec_Ref_Hkl(e);
  if (old.exists())
    for (int n = 1; n <= old.extent(4); ++n)
      for (int p = 1; p <= old.extent(3); ++p)
        for (int r = 1; r <= old.extent(2); ++r)
          for (int item = 1; item <= 4; ++item) s(item, r, p, n) = old(item, r, p, n);
  const int nph = std::max(Job_Controls.Nph, 0), npatt = std::max(editor_model::Run_Dimensions.NPATT, 0);
  const std::int64_t before = old.exists() ? old.extent(2) : 0;
  // Four integers of four bytes make 16 bytes a reflection. Growing from 200 to 250 for one phase
  // and two patterns adds 16 * 50 * 1 * 2 = 1600 bytes.
  editor_model::Add_To_Allocated_Memory(16 * (e - before) * nph * npatt);
}

// The layered phases hold the coordinate along the layer axis in angstroms
// in the file; the model holds fractions (the writer multiplies back when
// Layer_Coordinates_Fractional is set). Rigid-body phases: the group head's
// origin.
void layer_coordinates_to_fractions(int i) {
  auto& ph = Phase_Tables;
  const int axis = ph.Layer_Axis(i);
  // The flag keeps the coordinates from being divided twice. Without a stored cell there is no
  // length to divide by.
  if (axis < 1 || axis > 3 || ph.Layer_Coordinates_Fractional(i) || !ph.Phase_Cell_Stored(i)) return;
  if (!pcr_rules::Atom_Block_Present(ph.Jbt(i), ph.Nat(i))) return;
  const float len = editor_model::Phase_Cell(i).Lengths[static_cast<std::size_t>(axis - 1)];
  if (!(len > 0.0f)) return;
  // The atoms of the phases follow one another in one table. If phases 1 and 2 have 4 and 3 atoms,
  // phase 3 starts at atom 8.
  int first = 0;
  for (int p = 1; p < i; ++p) first += std::max(ph.Nat(p), 0);
  auto& at = editor_model::Atom_Tables;
  const bool rigid = std::abs(ph.Jbt(i)) == 4;
  for (int k = first + 1; k <= first + ph.Nat(i) && k <= editor_model::Max_Atoms; ++k) {
    if (rigid) {
      // In a rigid-body phase the label tells which atoms are group heads; their origin lies in
      // parameters 12 to 14, and the other atoms are left alone.
      if (editor_model::Editor_Find_Digit_Code_Alt(at.Atom_Label(k).view())) at.Atom_Param_Value(11 + axis, k) /= len;
    } else {
      at.Atom_Param_Value(axis, k) /= len;
    }
  }
  ph.Layer_Coordinates_Fractional(i) = true;
}

}  // namespace

void Editor_Read_Special_Reflections(int p, int q) {
  const int count = Phase_Pattern_Tables.Nsp_Ref(p, q);
  if (count == 0) return;
  const int base = Phase_Tables.Spec_Slot_Base(p);
  int before = 0;
  // Within a pattern the phases share one run of slots, so this phase starts after the reflections
  // of the phases before it.
  for (int k = 1; k < p; ++k) before += std::max(Phase_Pattern_Tables.Nsp_Ref(k, q), 0);
  // Computed in long and tested before anything is read, so the run must end below the slot of the
  // chiral fraction.
  const long last = static_cast<long>(base) + 5L * before + 5L * std::max(count, 0);
  if (last >= editor_model::Chiral_Fraction_Slot) {
    store_error({format_line("(a,i3,a,i3)",
                             {" Too many special reflections for the parameter slots -> Phase#", p, " Pattern#", q})});
    return;
  }
  size_special_reflections(count);
  Block b{p, q};
  auto& idx = editor_model::Spec_Ref_Hkl;
  for (int k = 1; k <= count; ++k) {
    // Five slots for each reflection: with base 97 and two reflections before, the first here
    // takes 97 + 15 - 4 = 108 to 112, directly after slot 107.
    const int j0 = base + 5 * (before + k) - 4;
    if (!read_data_line("iiiiffffffffff",
                        {idx(1, k, p, q), idx(2, k, p, q), idx(3, k, p, q), idx(4, k, p, q), b.v(j0), b.c(j0),
                         b.v(j0 + 1), b.c(j0 + 1), b.v(j0 + 2), b.c(j0 + 2), b.v(j0 + 3), b.c(j0 + 3), b.v(j0 + 4),
                         b.c(j0 + 4)}))
      return;
  }
}

// Patterns without a contribution have no lines and are skipped. The first failure ends the phase,
// leaving the vectors unread and the layer coordinates unconverted. The conversion comes last
// because it changes the atom table.
void Editor_Read_Phase_Block(int i) {
  for (int n = 1; n <= editor_model::Run_Dimensions.NPATT; ++n) {
    if (Phase_Pattern_Tables.Contribution(i, n) == 0) continue;
    if (!read_block({i, n})) return;
  }
  if (!read_vectors(i)) return;
  layer_coordinates_to_fractions(i);
}

}  // namespace qv::editor_reader
