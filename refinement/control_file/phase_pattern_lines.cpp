// Reading the lines of a phase for each pattern.
#include "refinement/control_file/phase_pattern_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/kvectors/propagation_group.h"
#include "library/text/findfmt.h"
#include "library/pcr_rules/line_rules.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/cell_constraints.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file {

using namespace detail;
using tables::Pattern_Tables;
using tables::Phase_Line_Tables;
using tables::Phase_Parameters;

namespace {

// The cell-check file of FILE_HKL is read on unit 15.
constexpr int Check_Unit = 15;

// Pairs a phase with a pattern, both counted from 1. The accessors are const yet return writable
// references into the parameter tables, so a const Block still lets the readers below store values
// and codewords.
struct Block {
  int ph, n;
  float& v(int slot) const { return Phase_Parameters.Value(ph, slot, n); }
  float& c(int slot) const { return Phase_Parameters.Code(ph, slot, n); }
};

// One line of reals into the values (or codewords) of `slots`.
bool read_slots(const Block& b, const std::vector<int>& slots, bool codes) {
  // Each item refers to the table slot itself, so a line is stored as it is read. The format is
  // one 'f' per slot: six slots give "ffffff".
  std::vector<runtime::In_Item> items;
  items.reserve(slots.size());
  for (int s : slots) items.emplace_back(codes ? b.c(s) : b.v(s));
  return read_data_line(std::string(slots.size(), 'f'), items);
}
// The usual layout of the file is a line of values followed by a line of codewords for the same
// slots. The && keeps that order and leaves the second line unread when the first fails.
bool read_pair(const Block& b, const std::vector<int>& slots) {
  return read_slots(b, slots, false) && read_slots(b, slots, true);
}
std::vector<int> run(int first, int count) {
  std::vector<int> s;
  for (int k = 0; k < count; ++k) s.push_back(first + k);
  return s;
}

std::string tag(std::string_view text, int ph) { return format_line("(a,i3)", {text, ph}); }

// ---- Scale and profile lines -------------------------------------------------

void jbt_rule(const Block& b) {
  // Clears the value and codeword of slot 17, so it has to run after both lines holding them have
  // been read. Both scale readers call it at that point.
  if (std::abs(tables::Phase_Tables(b.ph).Jbt) == 2 && Pattern_Tables(b.n).Uni == 1) b.v(17) = b.c(17) = 0.0f;
}

// Strain_Model and Size_Model come from these lines but are kept per phase, so each pattern's
// block replaces them. The later steps of the same block, from size_model_fits to read_strain,
// choose their lines from the values stored here.
bool read_profile_scale(const Block& b) {
  auto& pl = Phase_Line_Tables(b.ph);
  const int npr = tables::Phase_Pattern_Tables(b.ph, b.n).Npr;
  if (!read_data_line("ffffffi", {b.v(1), b.v(17), b.v(2), b.v(18), b.v(19), b.v(20), pl.Strain_Model})) return false;
  if (npr < 4 || npr == 7) b.v(17) = 0.0f;
  // Keeps slot 17 strictly positive for this profile, even if the file gives zero or a negative
  // number. The later jbt_rule may still set it to zero.
  if (npr == 5) b.v(17) = std::max(b.v(17), 1.0e-5f);
  if (!read_slots(b, {1, 17, 2, 18, 19, 20}, true)) return false;
  // Done after the codeword line, which would otherwise put back what is cleared here.
  if (npr < 4)
    for (int s = 17; s <= 20; ++s) b.c(s) = 0.0f;
  jbt_rule(b);
  if (!read_data_line("fffffffi", {b.v(3), b.v(4), b.v(5), b.v(15), b.v(16), b.v(34), b.v(51), pl.Size_Model}))
    return false;
  // Absolute values are summed so that terms of opposite sign do not cancel: 0.02 and -0.02 give
  // 0.04, not 0. Only a line that is zero throughout, in a pattern with Res 0, is refused.
  float sum = 0.0f;
  for (int s : {3, 4, 5, 15, 16, 34, 51}) sum += std::fabs(b.v(s));
  if (sum < 1.0e-6f && Pattern_Tables(b.n).Res == 0) {
    store_error({format_line("(a,i2,a)", {" Zero half-width parameters for phase", b.ph, " and NO resolution-file provided! "}),
                 " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y .."});
    return false;
  }
  return read_slots(b, {3, 4, 5, 15, 16, 34, 51}, true);
}

// ---- Integrated intensities ---------------------------------------------------

// The slots of the scale-factor groups: Sc1 to Sc6, Sc7 to Sc12, Sc13 to
// Sc18, Sc19 to Sc24 (Dom k takes the slot of Sc(k+1)).
const std::vector<int>& scale_group(int g) {
  // The slot numbers jump where other parameters lie between them: the first group goes from 5 to
  // 12 and the fourth from 34 to 36, because slot 35 belongs to the x-Lambda/2 line.
  static const std::vector<int> groups[4] = {
      {1, 2, 3, 4, 5, 12}, {20, 21, 22, 23, 24, 25}, {26, 27, 28, 29, 30, 31}, {32, 33, 34, 36, 37, 38}};
  return groups[g];
}

// The fourth group of scale factors or domains was read: slots 36 to 38 (and
// slot 39 of the 24th domain) belong to it, not to the x-Lambda/2 line.
bool fourth_group(int ph, int n) {
  const int nd = tables::Phase_Tables(ph).N_Domains;
  return nd > 18 || (nd == 0 && Phase_Line_Tables(ph, n).Num_ScaleFact > 18);
}

// With domains the first line holds six numbers only; without them it also carries Num_ScaleFact,
// which then decides how many further groups follow. Strain_Model and Size_Model are set to 0
// because these lines do not give them.
bool read_integrated_scales(const Block& b) {
  auto& pl = Phase_Line_Tables(b.ph);
  auto& ppl = Phase_Line_Tables(b.ph, b.n);
  const int nd = tables::Phase_Tables(b.ph).N_Domains;
  pl.Strain_Model = 0;
  if (nd > tables::Max_Domains) {
    store_error({tag(" More than 24 domains or scale factors do not fit the lines -> Phase#", b.ph)});
    return false;
  }
  const auto& g1 = scale_group(0);
  if (nd != 0) {
    if (!read_slots(b, g1, false)) return false;
  } else if (!read_data_line("ffffffi", {b.v(g1[0]), b.v(g1[1]), b.v(g1[2]), b.v(g1[3]), b.v(g1[4]), b.v(g1[5]),
                                         ppl.Num_ScaleFact})) {
    return false;
  }
  // Tested before the count is used to choose groups, since there are only four groups of six
  // slots.
  if (ppl.Num_ScaleFact > tables::Max_Domains || ppl.Num_ScaleFact < 0) {
    store_error({tag(" More than 24 domains or scale factors do not fit the lines -> Phase#", b.ph)});
    return false;
  }
  if (!read_slots(b, g1, true)) return false;
  // A further pair of lines is read for each started group of six. With a count of 8, 8 > 6 reads
  // the second group and 8 > 12 fails, so four slots of that group lie beyond the count but are
  // still read.
  const int count = nd != 0 ? nd : ppl.Num_ScaleFact;
  for (int g = 1; g < 4; ++g)
    if (count > 6 * g && !read_pair(b, scale_group(g))) return false;
  jbt_rule(b);
  pl.Size_Model = 0;
  if (!read_data_line("fffffffi", {b.v(13), b.v(14), b.v(15), b.v(16), b.v(17), b.v(18), b.v(19), pl.Ext_Model}))
    return false;
  if (!read_slots(b, run(13, 7), true)) return false;
  // A codeword on slot 13 asks for its refinement, which needs a model, so model 1 is chosen when
  // the file gives 0.
  if (std::fabs(b.c(13)) > 0.001f && pl.Ext_Model == 0) pl.Ext_Model = 1;
  return true;
}

// ---- Cell line -----------------------------------------------------------------

// The FILE_HKL cell check: line 2 of the file, "CELL:" and six numbers read
// from the character right after the colon.
void check_cell(const Block& b) {
  // Replaces the cell values just read from the control file only when the reflection file gives a
  // clearly different cell. A blank name, a short file, a missing "CELL:" or unreadable numbers
  // leave the values as they were.
  const auto& name = tables::Phase_Pattern_Tables(b.ph, b.n).Hkl_File_Name;
  if (name.is_blank()) return;
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(Check_Unit, name.trimmed(), opt) != runtime::Io_Ok) {
    run_services::Stop_Warning_Box(" => Error opening the file " + std::string(name.trimmed()) +
                                       " when checking cell parameters",
                                   1);
    return;
  }
  std::string line;
  // The second read overwrites the first, so line holds the second record afterwards.
  const bool two = runtime::Read_Record(Check_Unit, line) == runtime::Io_Ok &&
                   runtime::Read_Record(Check_Unit, line) == runtime::Io_Ok;
  // Closed, not only rewound: the space-group check of the next reading
  // opens the same file on the same unit.
  runtime::Close_Unit(Check_Unit);
  if (!two) return;
  const std::size_t k = line.find("CELL:");
  if (k == std::string::npos) return;
  std::array<float, 6> cell{};
  if (!list_read(std::string_view(line).substr(k + 5),
                 {cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]}))
    return;
  // Lengths and angles are added into one sum. Three axes each off by 0.5 give 1.5 and the control
  // file's cell stays; a gamma of 90 against 120 gives 30 and all six values are replaced.
  float diff = 0.0f;
  for (int i = 0; i < 6; ++i) diff += std::fabs(b.v(6 + i) - cell[static_cast<std::size_t>(i)]);
  if (diff > 4.0f)
    for (int i = 0; i < 6; ++i) b.v(6 + i) = cell[static_cast<std::size_t>(i)];
}

bool read_cell(const Block& b) {
  if (!read_slots(b, run(6, 6), false)) return false;
  // Taken between the two lines of the cell, while the current line is still that of the values.
  // The text is kept from the '#' itself onwards, and only pattern 1 sets it for the phase.
  const std::size_t hash = Current_Line.find('#');
  if (hash != std::string::npos && b.n == 1)
    Phase_Line_Tables(b.ph).Cell_Info = runtime::Trim_Right(std::string_view(Current_Line).substr(hash));
  // Comes before the codeword line and works on the values alone; the codewords that follow apply
  // to whichever cell was kept.
  if (std::abs(tables::Phase_Tables(b.ph).Jbt) == 3) check_cell(b);
  return read_slots(b, run(6, 6), true);
}

// ---- Orientation, asymmetry and the rest of the profile case -------------------

bool read_x_lambda(const Block& b) {
  // Drops the cell codewords that read_cell has just stored, so the codewords given in the file
  // have no effect on the cell in the integrated case.
  for (int s = 6; s <= 11; ++s) b.c(s) = 0.0f;
  if (!fourth_group(b.ph, b.n)) return read_pair(b, run(35, 5));
  // Slots 36 to 38 (and 39 for 24 domains) hold scale factors or domain
  // fractions; the line's items 2 to 5 go nowhere.
  std::array<float, 5> v{}, c{};
  if (!read_data_line("fffff", {b.v(35), v[1], v[2], v[3], v[4]})) return false;
  if (!read_data_line("fffff", {b.c(35), c[1], c[2], c[3], c[4]})) return false;
  // Of the layouts that fill the fourth group, only 24 domains needs slot 39 for a fraction. With
  // 19 to 23 domains, or with more than 18 scale factors and no domains, the fifth item is stored
  // there as usual.
  if (tables::Phase_Tables(b.ph).N_Domains < tables::Max_Domains) {  // slot 39 holds no fraction
    b.v(39) = v[4];
    b.c(39) = c[4];
  }
  return true;
}

bool read_march_dollase(const Block& b) {
  auto& ppl = Phase_Line_Tables(b.ph, b.n);
  if (!read_data_line("ii", {ppl.naxes, ppl.N_Int_steps})) return false;
  // A zero step count would leave this orientation model without integration steps, so 20 is
  // supplied.
  if (ppl.N_Int_steps == 0 && Pattern_Tables(b.n).Nor == 3) ppl.N_Int_steps = 20;
  // Checked before the loop because the axis array and the slots are sized for this maximum.
  if (ppl.naxes > tables::Max_March_Dollase_Axes) {
    store_error({"  Maximum 5 preferred orientation directions"}, -2);
    return false;
  }
  for (int d = 1; d <= ppl.naxes; ++d) {
    auto& h = ppl.Pref_Hkl[static_cast<std::size_t>(d)];
    // Each axis takes two neighbouring slots, the first for its coefficient and the second for its
    // fraction: axis 1 has 85 and 86, axis 5 has 93 and 94, just below the phase-shift slots that
    // start at 95.
    const int r = 85 + 2 * (d - 1), f = r + 1;
    if (!read_data_line("fffffff", {h[0], h[1], h[2], b.v(r), b.c(r), b.v(f), b.c(f)})) return false;
    // A coefficient of 1 is the March-Dollase value for no preferred orientation. Zero, negative
    // and tiny values all become 1.
    if (b.v(r) < 1.0e-5f) b.v(r) = 1.0f;
  }
  // The fraction of the last axis is not left free, whatever codeword the file gives. With three
  // axes this is slot 86 + 2 * 2 = 90.
  if (ppl.naxes >= 1) b.c(86 + 2 * (ppl.naxes - 1)) = 0.0f;
  return true;
}

bool read_orientation(const Block& b) {
  const int npr = tables::Phase_Pattern_Tables(b.ph, b.n).Npr;
  const auto& pat = Pattern_Tables(b.n);
  // This profile has two more items, slots 41 and 42, on the same lines. With Uni 1 the lines are
  // still read in full, then everything except slots 12 and 13 is cleared.
  if (npr == 7) {
    if (!read_pair(b, {12, 13, 14, 35, 36, 37, 41, 42})) return false;
    if (pat.Uni == 1)
      for (int s : {14, 35, 36, 37, 41, 42}) b.v(s) = b.c(s) = 0.0f;
  } else if (!read_pair(b, {12, 13, 14, 35, 36, 37})) {
    return false;
  }
  if (pat.Uni == 1 && npr == 10) {
    // The last two items of each line are read only to consume them; they are stored in no table.
    float unused[2][2] = {};
    if (!read_data_line("ffffff", {b.v(60), b.v(61), b.v(62), b.v(63), unused[0][0], unused[0][1]}) ||
        !read_data_line("ffffff", {b.c(60), b.c(61), b.c(62), b.c(63), unused[1][0], unused[1][1]}))
      return false;
  }
  if (tables::Phase_Pattern_Tables(b.ph, b.n).Ph_Shift != 0 && !read_pair(b, {95, 96, 97})) return false;
  if (pat.Nor == 1 && b.v(12) < 1.0e-5f) b.v(12) = 1.0f;
  if (pcr_rules::March_Dollase_Block(tables::Phase_Pattern_Tables(b.ph, b.n).Irf, tables::Job_Controls.Cry, pat.Nor) &&
      !read_march_dollase(b))
    return false;
  return true;
}

// ---- Shift lines -----------------------------------------------------------------

bool read_groups(const Block& b, int first, const std::array<int, 4>& counts) {
  // Reads consecutive slots, a value line and a codeword line per group, up to the first zero
  // count. From slot 18, counts {3, 2, 0, 0} fill 18 to 20 and then 21 to 22; a count after a zero
  // is ignored.
  int slot = first;
  for (int n : counts) {
    if (n == 0) break;
    if (!read_pair(b, run(slot, n))) return false;
    slot += n;
  }
  return true;
}

// ModS, read on the first line, decides what follows: one axis line for 1 or -1, grouped
// coefficients for a Laue model, or one line per condition for -2 and below. For any other value
// no more lines are read.
bool read_shifts(const Block& b) {
  auto& pl = Phase_Line_Tables(b.ph);
  if (!read_data_line("fffi", {b.v(38), b.v(39), b.v(40), pl.ModS})) return false;
  if (!read_slots(b, {38, 39, 40}, true)) return false;
  const int mods = pl.ModS;
  if (std::abs(mods) == 1) return read_data_line("fff", {pl.Shift_Axis[0], pl.Shift_Axis[1], pl.Shift_Axis[2]});
  if (pcr_rules::Laue_Shift_Model(mods)) {
    const auto g = pcr_rules::Laue_Shift_Groups(mods);
    if (!read_pair(b, run(64, g.n[0]))) return false;
    // The later groups start at slot 70 whatever the length of the first one, which starts at 64.
    return read_groups(b, 70, {g.n[1], g.n[2], g.n[3], 0});
  }
  if (mods < -1) {
    if (-mods > tables::Max_Shift_Conditions) {
      store_error({" Too many shift conditions! "});
      return false;
    }
    // Value and codeword share the line here. ModS -3 reads three lines into slots 64, 65 and 66.
    for (int c = 1; c <= -mods; ++c) {
      auto& k = pl.Shift_Conditions[static_cast<std::size_t>(c)];
      if (!read_data_line("iiiiiff", {k[0], k[1], k[2], k[3], k[4], b.v(63 + c), b.c(63 + c)})) return false;
    }
  }
  return true;
}

// ---- Size and strain lines -------------------------------------------------------

bool read_size(const Block& b) {
  // Size_Model selects the layout: a single vector for 1 or -1, one line per condition for -2 to
  // -9, and coefficient lines for 15 to 22 of either sign. Other models read nothing here.
  auto& pl = Phase_Line_Tables(b.ph);
  const int sm = pl.Size_Model;
  if (std::abs(sm) == 1)
    return read_data_line("fff", {pl.Platelet_Vector[0], pl.Platelet_Vector[1], pl.Platelet_Vector[2]});
  if (sm <= -2 && sm >= -9) {
    // Reset first, since the phase's counter is filled again by every pattern that has these
    // lines.
    pl.Size_Condition_Zero_Count = 0;
    for (int j = 1; j <= -sm; ++j) {
      auto& e = pl.Size_Conditions[static_cast<std::size_t>(j)];
      // Condition j puts its size in slot 50 + j, so Size_Model -4 fills slots 51 to 54 from four
      // lines.
      if (!read_data_line("iiifffffff",
                          {e.n[0], e.n[1], e.n[2], e.r[0], e.r[1], e.r[2], e.r[3], e.r[4], b.v(50 + j), b.c(50 + j)}))
        return false;
      if (e.r[0] == 0.0f && e.r[1] == 0.0f && e.r[2] == 0.0f) ++pl.Size_Condition_Zero_Count;
    }
    return true;
  }
  if (std::abs(sm) >= 15 && std::abs(sm) <= 22) {
    if (!read_pair(b, run(51, 6))) return false;
    const int a = std::abs(sm);
    if ((a == 15 || a == 16 || a == 21) && !read_pair(b, run(57, 3))) return false;
  }
  return true;
}

// The lines depend on Str together with Strain_Model, and the tests follow the order of the lines
// in the file. Moving one would make the reader take a line meant for other slots.
bool read_strain(const Block& b) {
  auto& pl = Phase_Line_Tables(b.ph);
  const int str = tables::Phase_Tables(b.ph).Str, model = pl.Strain_Model;
  if (str == 0) {
    if (model == 7 &&
        !read_data_line("fff", {pl.Axial_Strain_Vector[0], pl.Axial_Strain_Vector[1], pl.Axial_Strain_Vector[2]}))
      return false;
    if (model >= 9 && !read_pair(b, run(21, 5))) return false;
  }
  // Size_Model 30 has its six coefficients in slots 51 to 56 and they are read here, not in
  // read_size.
  if ((str == 2 || pl.Size_Model == 30) && !read_pair(b, run(51, 6))) return false;
  if (std::abs(str) == 1 || str == 4) {
    // Without a numbered strain model the full set of twelve coefficients is read, six per line,
    // into slots 21 to 32.
    if (model == 0) return read_pair(b, run(21, 6)) && read_pair(b, run(27, 6));
    if (str == -1 && !read_pair(b, run(51, 6))) return false;
    if (model == -2 || (model >= 1 && model <= 14)) return read_groups(b, 18, pcr_rules::Strain_Read_Counts(model, str));
  }
  // Three pairs of lines: the size coefficients in slots 51 to 56, then the strain coefficients in
  // 21 to 32.
  if (str == 3) return read_pair(b, run(51, 6)) && read_pair(b, run(21, 6)) && read_pair(b, run(27, 6));
  return true;
}

// Refuses the size models that no line of the file can carry for this phase.
bool size_model_fits(int ph) {
  // Runs as soon as the model number is known, before any line that depends on it. Accepted are
  // -22 to 22 and 30; for Str 2 or 3 a model with size lines of its own is refused as well.
  const int sm = Phase_Line_Tables(ph).Size_Model;
  const int str = tables::Phase_Tables(ph).Str;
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
  auto& ph = tables::Phase_Tables(b.ph);
  auto& pl = Phase_Line_Tables(b.ph);
  if (pcr_rules::TLS_Lines(ph.Furth, ph.Jbt)) {
    // Names are indexed from 1, hence the extra element. The list only grows, and each pattern's
    // lines overwrite the names of the one before.
    if (ph.Furth > 0 && static_cast<int>(pl.TLS_Names.size()) < ph.Furth + 1)
      pl.TLS_Names.resize(static_cast<std::size_t>(ph.Furth) + 1);
    for (int j = 1; j <= ph.Furth; ++j) {
      runtime::Fixed_Text<9> word;
      if (!read_data_line("9ff", {word, b.v(97 + j), b.c(97 + j)})) return false;
      pl.TLS_Names[static_cast<std::size_t>(j)] = word.trimmed();
    }
    // Moves the start of the special-reflection slots past the Furth slots just filled. It has to
    // be set before close_block, which reads those reflections.
    ph.Special_Reflection_Base = tables::Further_Slot_Base + ph.Furth;
  }
  return true;
}

// Each cross term is added once, from the upper triangle: x = (1, 1, 0) gives q[0][0] + q[1][1] +
// q[0][1]. The off-diagonal elements must therefore already contain the factor 2 of the quadratic
// form, or the result is too small.
float length2(const std::array<std::array<float, 3>, 3>& q, const std::array<float, 3>& x) {
  return q[0][0] * x[0] * x[0] + q[1][1] * x[1] * x[1] + q[2][2] * x[2] * x[2] + q[1][2] * x[1] * x[2] +
         q[0][2] * x[0] * x[2] + q[0][1] * x[0] * x[1];
}

// Runs once the lines before the special reflections are stored. It constrains the cell, replaces
// it in slots 6 to 11 by the elements of Q, and derives the squared lengths of the phase's vectors
// from the same Q.
bool close_block(const Block& b) {
  auto& w = tables::Working_Cell;
  for (int i = 0; i < 6; ++i) w.Cell[static_cast<std::size_t>(i)] = b.v(6 + i);
  if (!Apply_Cell_Constraints(b.ph, b.n)) return false;
  auto& ppl = Phase_Line_Tables(b.ph, b.n);
  // Kept here because slots 6 to 11 stop holding lengths and angles a few lines further on.
  ppl.Pattern_Cell = w.Cell;
  const int jbt = std::abs(tables::Phase_Tables(b.ph).Jbt);
  int& laue = tables::Phase_Symmetry_Tables(b.ph).Laue_Class_Number;
  // The angle test adds the three deviations from 90, 90 and 120, so all of them must agree to
  // within 0.001 together. A class already between 8 and 12 is kept, and a gamma without a
  // codeword changes nothing. The class is stored per phase, so the change holds for its other
  // patterns too.
  if ((jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15) && !(laue >= 8 && laue <= 12) &&
      std::fabs(w.Cell[3] - 90.0f) + std::fabs(w.Cell[4] - 90.0f) + std::fabs(w.Cell[5] - 120.0f) < 0.001f &&
      std::fabs(b.c(11)) > 0.5f)
    laue = 10;
  const auto& q = w.Q;
  // The elements go in the order of the cell they replace: the diagonal in place of a, b, c, then
  // the 12, 02 and 01 elements in place of alpha, beta, gamma.
  b.v(6) = q[0][0];
  b.v(7) = q[1][1];
  b.v(8) = q[2][2];
  b.v(9) = q[1][2];
  b.v(10) = q[0][2];
  b.v(11) = q[0][1];
  auto& pl = Phase_Line_Tables(b.ph);
  pl.Axial_Strain_Length2 = length2(q, pl.Axial_Strain_Vector);
  pl.Platelet_Length2 = length2(q, pl.Platelet_Vector);
  pl.Shift_Axis_Length2 = length2(q, pl.Shift_Axis);
  ppl.Pref_Length2 = length2(q, tables::Phase_Pattern_Tables(b.ph, b.n).Pr);
  const int nor = Pattern_Tables(b.n).Nor;
  if ((nor == 2 || nor == 3) && ppl.naxes > 0)
    for (int d = 1; d <= std::min(ppl.naxes, tables::Max_March_Dollase_Axes); ++d)
      ppl.Pref_Hkl_Length2[static_cast<std::size_t>(d)] = length2(q, ppl.Pref_Hkl[static_cast<std::size_t>(d)]);
  // The special-reflection lines close the block, and their reader also reports the result of the
  // whole block.
  return Read_Special_Reflections(b.ph, b.n);
}

// The order of the steps is the order of the lines in the file. Each step relies on the previous
// one having used up exactly its own lines, and the first failure ends the block.
bool read_block(const Block& b) {
  const auto& pp = tables::Phase_Pattern_Tables(b.ph, b.n);
  const auto& phase = tables::Phase_Tables(b.ph);
  const bool integrated = pcr_rules::Integrated_Case(pp.Irf, tables::Job_Controls.Cry);
  if (integrated ? !read_integrated_scales(b) : !read_profile_scale(b)) return false;
  if (!size_model_fits(b.ph)) return false;
  if (pcr_rules::Second_Profile_Line(pp.Irf, pp.Npr, Pattern_Tables(b.n).Uni) && !read_pair(b, run(46, 5))) return false;
  if (!read_cell(b)) return false;
  if (integrated ? !read_x_lambda(b) : !read_orientation(b)) return false;
  if (Pattern_Tables(b.n).Ratio_Was_Negative == 1 && !read_pair(b, {43, 44, 45})) return false;
  const int npr = tables::Phase_Pattern_Tables(b.ph, b.n).Npr;
  if ((npr == 4 || npr > 7) && !read_data_line("ffff", {b.v(41), b.c(41), b.v(42), b.c(42)})) return false;
  if (pcr_rules::Shift_Lines(phase.Sol) && !read_shifts(b)) return false;
  if (pcr_rules::Size_Lines(phase.Str) && !read_size(b)) return false;
  if (!read_strain(b)) return false;
  if (pcr_rules::Lorentzian_Strain_Line(Phase_Line_Tables(b.ph).Strain_Model, pp.Npr) &&
      !read_data_line("ff", {b.v(33), b.c(33)}))
    return false;
  if (!read_tls(b)) return false;
  return close_block(b);
}

// ---- Propagation vectors and chirality --------------------------------------------

// k is equivalent to -k in the phase's lattice. A lattice of the operators
// given in the file (letter Z) is tested on its own centring vectors: 2k and
// 2k.t integral for every t.
bool k_equal_minus_k(const std::array<float, 3>& v, const symmetry::SpaceGroup_Type& g) {
  // For a Z lattice with k = (0.5, 0, 0), 2k = (1, 0, 0) is integral, but a centring vector (0.5,
  // 0.5, 0) gives 2k.t = 0.5, so k and -k differ. Without that centring vector they would be
  // equivalent.
  const std::string letter(g.Bravais_Letter.view());
  if (letter != "Z") return kvectors::Check_K_Equal_Minus_K({v[0], v[1], v[2]}, letter);
  auto integral = [](float x) { return std::fabs(x - std::round(x)) < reflections::Hkl_Tolerance; };
  const float h[3] = {2.0f * v[0], 2.0f * v[1], 2.0f * v[2]};
  if (!integral(h[0]) || !integral(h[1]) || !integral(h[2])) return false;
  for (const auto& t : g.Centring_Vectors)
    if (!integral(h[0] * t[0] + h[1] * t[1] + h[2] * t[2])) return false;
  return true;
}

bool read_vectors(int ph) {
  auto& phase = tables::Phase_Tables(ph);
  auto& pl = Phase_Line_Tables(ph);
  // A negative Nvk reads no vectors, and a larger one is cut to the size of the arrays.
  const int nvk = std::min(phase.Nvk, tables::Max_Vectors_Per_Phase);
  for (int k = 1; k <= nvk; ++k) {
    auto& v = pl.Vk[static_cast<std::size_t>(k)];
    auto& c = pl.Vk_Code[static_cast<std::size_t>(k)];
    if (!read_data_line("fff", {v[0], v[1], v[2]}) || !read_data_line("fff", {c[0], c[1], c[2]})) return false;
  }
  if (nvk <= 0 || std::abs(phase.Jbt) != 1) return true;
  pl.Chiral_Fraction_Flag = 0;
  // One vector that differs from its opposite is enough to make the chiral line possible. The flag
  // -1 is provisional: it stays only if that line is found below.
  for (int k = 1; k <= nvk; ++k) {
    if (!k_equal_minus_k(pl.Vk[static_cast<std::size_t>(k)], phase.Space_Group)) {
      pl.Chiral_Fraction_Flag = -1;
      break;
    }
  }
  if (pl.Chiral_Fraction_Flag == -1) {
    if (nvk == 1 && phase.Nvk_Opposites == "N") {
      store_error({"  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!"}, -2);
      return false;
    }
    // The look-ahead line goes to the debug listing only when it is kept.
    std::string rec;
    // The chiral line is optional, so failing to read another record here, as at the end of the
    // file, is no error: the code is cleared and the flag returns to 0.
    if (read_record(rec, false) != runtime::Io_Ok) {
      text::FindFMT_Error_Code = 0;
      pl.Chiral_Fraction_Flag = 0;
    } else if (runtime::Trim_Right(rec).find("Chiral") != std::string_view::npos) {
      if (Debug_Listing_Unit > 0) runtime::Write_Record(Debug_Listing_Unit, runtime::Trim_Right(rec));
      // The number lines follow the record with the word, one for each pattern of the job,
      // including those to which the phase does not contribute.
      for (int n = 1; n <= tables::Run_Dimensions.NPATT; ++n)
        if (!read_data_line("ff", {Phase_Parameters.Value(ph, tables::Chiral_Fraction_Slot, n),
                                   Phase_Parameters.Code(ph, tables::Chiral_Fraction_Slot, n)}))
          return false;
    } else {
      pl.Chiral_Fraction_Flag = 0;
      // The record belongs to whatever follows this phase, so it is handed back for the next
      // reader.
      push_back();
    }
  }
  // Reached only by phases with |Jbt| 1 and at least one vector; an Irf other than 0 is kept.
  for (int n = 1; n <= tables::Run_Dimensions.NPATT; ++n)
    if (tables::Phase_Pattern_Tables(ph, n).Irf == 0) tables::Phase_Pattern_Tables(ph, n).Irf = -1;
  return true;
}

// Room for Nsp_Ref reflections of every phase and pattern of the job; what
// is held is kept when the array grows.
void size_special_reflections(int need) {
  auto& s = tables::Special_Reflection_Indices;
  const int nph = std::max(tables::Job_Controls.Nph, 1), npatt = std::max(tables::Run_Dimensions.NPATT, 1);
  // Room for at least 200 reflections, never less than is already held. Together with the test
  // below this means the array is rebuilt only when one of its three dimensions has to grow.
  const int e = std::max({200, need, s.E});
  if (s.allocated() && e == s.E && nph <= s.Nph && npatt <= s.NPATT) return;
  tables::Special_Reflection_Indices_Type grown;
  grown.E = e;
  grown.Nph = std::max(nph, s.Nph);
  grown.NPATT = std::max(npatt, s.NPATT);
  // Four integers per reflection, all zero at first: 200 reflections, 2 phases and 1 pattern take
  // 1600 elements. Entries already held are then copied by their indices.
  grown.data_.assign(static_cast<std::size_t>(4) * grown.E * grown.Nph * grown.NPATT, 0);
  for (int n = 1; n <= s.NPATT; ++n)
    for (int p = 1; p <= s.Nph; ++p)
      for (int i = 1; i <= s.E; ++i)
        for (int item = 1; item <= 4; ++item) grown(item, i, p, n) = s(item, i, p, n);
  s = std::move(grown);
}

}  // namespace

// Stores four integers per reflection in the index array and five parameters in slots following
// those of the earlier phases in the same pattern. A count of zero reads nothing and succeeds.
bool Read_Special_Reflections(int phase, int pattern) {
  const int count = tables::Phase_Pattern_Tables(phase, pattern).Nsp_Ref;
  if (count == 0) return true;
  const int base = tables::Phase_Tables(phase).Special_Reflection_Base;
  int before = 0;
  // Relies on the counts of all lower-numbered phases being known already. If they have 2 and 3
  // reflections, before is 5 and this phase's first reflection uses base + 26 to base + 30.
  for (int p = 1; p < phase; ++p) before += std::max(tables::Phase_Pattern_Tables(p, pattern).Nsp_Ref, 0);
  // The highest slot needed, tested before anything is read or stored. It must stay below the
  // chiral-fraction slot, which a larger count would overwrite.
  const long last = static_cast<long>(base) + 5L * before + 5L * std::max(count, 0);
  if (last >= tables::Chiral_Fraction_Slot) {
    store_error({format_line("(a,i3,a,i3)",
                             {" Too many special reflections for the parameter slots -> Phase#", phase, " Pattern#",
                              pattern})});
    return false;
  }
  size_special_reflections(count);
  Block b{phase, pattern};
  auto& idx = tables::Special_Reflection_Indices;
  for (int i = 1; i <= count; ++i) {
    const int s = base + 5 * before + 5 * (i - 1);
    if (!read_data_line("iiiiffffffffff",
                        {idx(1, i, phase, pattern), idx(2, i, phase, pattern), idx(3, i, phase, pattern),
                         idx(4, i, phase, pattern), b.v(s + 1), b.c(s + 1), b.v(s + 2), b.c(s + 2), b.v(s + 3),
                         b.c(s + 3), b.v(s + 4), b.c(s + 4), b.v(s + 5), b.c(s + 5)}))
      return false;
  }
  return true;
}

// Reads one block per contributing pattern, then the propagation vectors, which belong to the
// whole phase and so come once. Nothing is returned: after a failed block the remaining patterns
// and the vectors are skipped, and the caller has to look at the error store.
void Read_Phase_Pattern_Lines(int ph) {
  for (int n = 1; n <= tables::Run_Dimensions.NPATT; ++n) {
    // A pattern without a contribution from this phase has no block in the file, so reading one
    // would consume the next pattern's lines.
    if (tables::Phase_Pattern_Tables(ph, n).Contribution == 0) continue;
    if (!read_block({ph, n})) return;
  }
  read_vectors(ph);
}

}  // namespace qv::control_file
