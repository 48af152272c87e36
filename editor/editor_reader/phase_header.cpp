// The phase header: the name line, the COMMANDS block with its keywords,
// the phase lines of both layouts with the per-pattern rules, the
// bond-valence lines, the space-group line with the reflection-file check,
// and the magnetic-group input; then the symmetry block.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_reader/pattern_block.h"
#include "editor/editor_reader/reader_io.h"
#include "library/magnetic/magnetic_builders.h"
#include "library/math/math3d.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/structure/chem_tables.h"
#include "library/pcr_rules/line_rules.h"
#include "library/text/findfmt.h"
#include "library/text/text_basics.h"
#include "platform/runtime/units.h"

namespace qv::editor_reader {

using namespace detail;
using editor_model::Job_Controls;
using editor_model::Pattern_Tables;
using editor_model::Phase_Pattern_Tables;
using editor_model::Phase_Tables;
using editor_model::Run_Dimensions;

namespace {

// The key of a line: upper-cased, then left-adjusted.
std::string key_of(std::string_view s) { return left_adjusted(text::Upper_Case(s)); }

// A string shorter than `key` compares unequal, since `substr` clamps to its length, so short and
// empty lines need no test of their own.
bool begins_with(std::string_view s, std::string_view key) { return s.substr(0, key.size()) == key; }

// At most `n` characters are copied and a shorter string is not padded. This is how the callers
// apply the column limits, such as 132 for command lines or 164 for the phase name.
std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// The key after the first occurrence of `word`, to column 132.
std::string after_word(const std::string& key, std::string_view word) {
  // An absent word gives an empty string. `word` must be upper case, because the key has already
  // been upper-cased.
  const std::size_t k = key.find(word);
  return k == std::string::npos ? std::string() : cut(key.substr(k + word.size()), 132);
}

// Stores one line made of `text` followed by the phase number in three columns, so the text itself
// has to end with its own separator.
void phase_error(std::string_view text, int i) { store_error({format_line("(a,i3)", {text, i})}); }

// Code 100 and `line` added after the lines already stored.
void add_error_line(std::string_view line) {
  // The code is set even when the report is full; then only the text is dropped. A negative count
  // is taken as an empty report, so the line lands in slot 1.
  text::FindFMT_Error_Code = 100;
  auto& rep = text::FindFMT_Message_Lines;
  if (rep.count < 0) rep.count = 0;
  if (rep.count < text::FindFMT_Report_Lines) rep.line(++rep.count) = line;
}

// ---- The magnetic domain set of a phase --------------------------------------

int domain_set_of(int i) {
  // Searches backwards for the nearest earlier phase that owns a domain set and takes the next
  // number. With set 1 used by phase 1 and none by phase 2, phase 3 gets 2; without an earlier
  // owner the result is 1. The phases must therefore be read in ascending order. The result may
  // exceed `N_Domain_Sets`, which `act_on_command` tests before it calls `read_domain`.
  int d = 1;
  for (int k = i - 1; k >= 1; --k)
    if (Phase_Tables.Domain_Set_Index(k) > 0) {
      d = Phase_Tables.Domain_Set_Index(k) + 1;
      break;
    }
  return d;
}

// ---- The name line and the COMMANDS block ------------------------------------

// CONTENT: symbol-count pairs from column 8 of the stored line. A line that
// does not read is kept as a command only.
void read_content(std::string_view line, int i) {
  // The stored line is read here, not the upper-cased key. The seven characters skipped are as
  // long as the word CONTENT.
  std::string rest = line.size() > 7 ? cut(line.substr(7), 125) : std::string();
  std::string types;
  // Builds "2i2i...", one two-character symbol and one integer for each possible species. FindFMT
  // turns this into the edit format that fits the line.
  for (int k = 0; k < editor_model::Max_Content_Species; ++k) types += "2i";
  runtime::Fixed_Text<512> fmt;
  // Reading is tentative: the number of messages is remembered here and put back after the
  // attempt, and the error code is cleared, so a CONTENT line that does not read leaves no error
  // behind.
  const int saved_count = text::FindFMT_Message_Lines.count;
  text::FindFMT(0, rest, types, fmt);
  std::array<editor_model::Text<2>, editor_model::Max_Content_Species> sym;
  std::array<int, editor_model::Max_Content_Species> cnt{};
  bool ok = text::FindFMT_Error_Code == 0;
  if (ok) {
    std::vector<runtime::In_Item> items;
    for (int k = 0; k < editor_model::Max_Content_Species; ++k) {
      items.emplace_back(sym[static_cast<std::size_t>(k)]);
      items.emplace_back(cnt[static_cast<std::size_t>(k)]);
    }
    runtime::Edit_Format parsed;
    ok = runtime::Parse_Edit_Format(fmt.trimmed(), parsed) == runtime::Io_Ok &&
         runtime::Read_Internal(rest, parsed, items) == runtime::Io_Ok;
  }
  text::FindFMT_Error_Code = 0;
  text::FindFMT_Message_Lines.count = saved_count;
  if (!ok) return;
  auto& table = editor_model::Job_Tables.Content_Table(1);
  // The first zero count ends the list, as `cnt` starts out zeroed. Counts 2, 3, 0 give two
  // species, and a pair standing after a zero is ignored.
  int n = 0;
  while (n < editor_model::Max_Content_Species && cnt[static_cast<std::size_t>(n)] != 0) ++n;
  table.N_Species = n;
  for (int k = 0; k < n; ++k) {
    int z = 0;
    chem_tables::Extract_Chem_Symbol(sym[static_cast<std::size_t>(k)].view(), table.Symbol[k].ref(), z);
    table.Count[k] = cnt[static_cast<std::size_t>(k)];
    table.Z[k] = z;
  }
  // Set only after the table is filled; a line that failed to read has returned earlier and leaves
  // the flag as it was.
  Phase_Tables.Content_Given(i) = true;
}

// A MAGDOM or MAGDOMT line: domain m of set d. False with the error stored.
bool read_domain(int i, int d, int& m, const std::string& key) {
  // `m` is the number of domains read so far for this phase, kept by the caller across command
  // lines. It is raised here once the limit is checked, and the domain's arrays are then addressed
  // with m - 1.
  auto& set = editor_model::Job_Tables.Magnetic_Domain_Sets(d);
  Phase_Tables.Domain_Set_Index(i) = d;
  if (m >= editor_model::Max_Domains) {
    store_error({format_line("(a,i3,a,i3)", {" Too many magnetic domains in Phase: ", i, " # limited to: ",
                                             editor_model::Max_Domains})});
    return false;
  }
  ++m;
  set.N_Domains = m;
  if (key.find("TWIN") != std::string::npos) set.Twin = 1;
  const bool with_translation = key.find("MAGDOMT") != std::string::npos;
  const std::size_t k = key.find("MAGDOM");
  // Skips the keyword and the one character after it. In "MAGDOM X,Y,Z:1 0" the keyword is at 0,
  // so the start is 7, the colon is at 12 and the operator is the five characters "X,Y,Z". MAGDOMT
  // is one letter longer and starts at 8.
  const std::size_t start = k + (with_translation ? 7 : 6) + 1;
  const std::size_t colon = key.find(':');
  // A colon ahead of the operator is refused along with a missing one; otherwise the unsigned
  // difference `colon - start` below would wrap round to a huge length.
  if (colon == std::string::npos || colon < start) {
    phase_error(" Error reading population of magnetic domains. Phase: ", i);
    return false;
  }
  const std::string op = with_translation ? cut(key.substr(start, colon - start), 30) : key.substr(start, colon - start);
  math3d::Matrix3<int> rot;
  math3d::Vector3<float> tr{};
  float value = 0.0f;
  // Only the MAGDOMT form fills `tr`, and only the plain form fills `value`. The other one keeps
  // its zero, so a plain domain has no translation and a MAGDOMT line never switches on the
  // chirality by itself.
  if (with_translation) {
    set.Translations_Given = 1;
    symmetry::Read_SymOp_String(op, 1, rot, &tr);
  } else {
    symmetry::Read_Magnetic_SymOp_String(op, rot, value);
  }
  if (symmetry::Symmetry_Error_State.flag) {
    store_error({format_line("(a,a,a,i3,a,i6)", {" Error in the operator of a magnetic domain: ", runtime::Trim_Right(op),
                                                  "  Phase: ", i, " at line", text::FindFMT_Line_Number})});
    // The symmetry error state is global, so it is cleared once the message is stored. Left set,
    // it would make the next operator or space group look wrong.
    symmetry::Reset_Symmetry_Error();
    return false;
  }
  const int dm = m - 1;
  // The table is indexed by domain, column, row, the reverse of `rot(r, c)`, and from zero.
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) set.Matrix[dm][c - 1][r - 1] = rot(r, c);
  for (int c = 0; c < 3; ++c) set.Translation[dm][c] = tr[static_cast<std::size_t>(c)];
  // The flag belongs to the whole set and is not cleared here, so the domains read after it also
  // need the long form. With it set, "0.5 0.5 0 0" gives two populations and two codes; without it
  // a domain has one population and one code.
  if (value > 0.001f) set.Chirality = 1;
  const std::string rest = cut(key.substr(colon + 1), 132);
  float* pop = set.Population[dm];
  float* code = set.Population_Code[dm];
  const bool ok = set.Chirality != 0 ? list_read(rest, {pop[0], pop[1], code[0], code[1]})
                                     : list_read(rest, {pop[0], code[0]});
  if (!ok) {
    phase_error(" Error reading population of magnetic domains. Phase: ", i);
    return false;
  }
  return true;
}

// The keywords of one stored command line. False with the error stored.
bool act_on_command(int i, int d, int& m, const std::string& line) {
  // Keywords are looked for anywhere in the upper-cased line, not just at its start. CONTENT and
  // NN_GRID let the search go on, a LAYER keyword ends it, and of the remaining keywords at most
  // one takes effect. A line without a known keyword is no error; it simply stays stored.
  auto& ph = Phase_Tables;
  const std::string key = key_of(line);
  if (key.find("CONTENT") != std::string::npos) read_content(line, i);
  if (key.find("NN_GRID") != std::string::npos &&
      !list_read(after_word(key, "NN_GRID"), {ph.NN_Grid(1, i), ph.NN_Grid(2, i), ph.NN_Grid(3, i)})) {
    phase_error(" Error reading the grid for density map in phase number: ", i);
    return false;
  }
  static constexpr std::string_view layers[] = {"LAYER_A", "LAYER_B", "LAYER_C"};
  // The axis number follows from the place in the list: "LAYER_B 4" sets the axis to 2 and the
  // order to 4.
  for (int a = 0; a < 3; ++a)
    if (key.find(layers[a]) != std::string::npos) {
      ph.Layer_Axis(i) = a + 1;
      if (!list_read(after_word(key, layers[a]), {ph.Layer_Order(i)})) {
        phase_error(" Error reading the order of the supercell in layered structure. Phase: ", i);
        return false;
      }
      return true;
    }
  // The order of the tests decides which keyword wins when a line holds several. A MAGDOM line of
  // a phase whose set number lies beyond `N_Domain_Sets` fails the last test and is kept as text
  // only.
  if (key.find("MAG_MERGE") != std::string::npos)
    ph.Mag_Merge(i) = true;
  else if (key.find("EFF_MOMENT") != std::string::npos)
    ph.Eff_Moment(i) = true;
  else if (key.find("SAVE_MAG_STRF") != std::string::npos)
    ph.Save_Mag_Strf(i) = true;
  else if (key.find("MAGDOM") != std::string::npos && d <= editor_model::N_Domain_Sets)
    return read_domain(i, d, m, key);
  return true;
}

bool read_name_and_commands(int i) {
  auto& ph = Phase_Tables;
  const int d = domain_set_of(i);
  std::string rec;
  for (;;) {
    if (read_record(rec) != runtime::Io_Ok) {
      phase_error(" Error reading the phase name in PCR file. Phase: ", i);
      return false;
    }
    // Only lines with "!" in column 1 are skipped before the name. An empty record is accepted as
    // an empty name, and testing for it first keeps `rec[0]` valid.
    if (rec.empty() || rec[0] != '!') break;
  }
  ph.Phase_Name(i) = cut(rec, 164);

  std::string key;
  for (;;) {
    // This line may turn out to belong to the next reader, so it is read with `false` and passed
    // to `list_line` only once it is known to be a comment or the COMMANDS line.
    if (read_record(rec, false) != runtime::Io_Ok) {
      phase_error(" Error reading the command lines of Phase: ", i);
      return false;
    }
    key = key_of(cut(rec, 132));
    if (!(begins_with(key, "!") || begins_with(key, "#"))) break;
    list_line(rec);
  }
  if (!begins_with(key, "COMMANDS")) {
    // A phase without a COMMANDS block: the line just read is the first of the phase lines, so it
    // is handed back for `read_phase_lines`.
    give_back();
    return true;
  }
  list_line(rec);
  int k = 0, m = 0;
  for (;;) {
    if (const int st = read_record(rec); st != runtime::Io_Ok) {
      // A block without its END line runs to the end of the file.
      store_record_failure(st, "the COMMANDS block");
      // The text is copied before `store_error` is called, because both calls write to the same
      // report.
      const std::string where(text::FindFMT_Message_Lines.line(1).trimmed());
      store_error({format_line("(a,i3)", {" Error reading the command lines of Phase: ", i}), where});
      return false;
    }
    const std::string line = cut(rec, 132);
    if (begins_with(key_of(line), "END")) break;
    ++k;
    // Surplus lines are still read and counted up to END, but neither stored nor acted on. The
    // error for them is raised after the loop.
    if (k > editor_model::Max_Command_Lines) continue;
    ph.Phase_Commands(k, i) = line;
    if (!act_on_command(i, d, m, line)) return false;
  }
  if (k > editor_model::Max_Command_Lines) {
    store_error({format_line("(a,i3,a,i3)", {" Too many command lines for Phase: ", i, " # limited to: ",
                                             editor_model::Max_Command_Lines})});
    return false;
  }
  ph.N_Commands(i) = k;
  return true;
}

// ---- The phase lines ---------------------------------------------------------

bool no_atoms_check(int i, int n, bool multi) {
  // True means the phase may go on. Refused is only the combination of |Jbt| 2, Irf 0 and a
  // pattern Job above 1. Irf and Jbt must have been read before the call, which is why it follows
  // the line that holds them.
  if (!(std::abs(Phase_Tables.Jbt(i)) == 2 && Phase_Pattern_Tables.Irf(i, n) == 0 && Pattern_Tables.Job(n) > 1))
    return true;
  const std::string first =
      multi ? format_line("(a,i2,a,i2)", {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase ",
                                          i, " and pattern #", n})
            : format_line("(a,i2)", {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase ",
                                     i});
  store_error({first, "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!! "});
  return false;
}

bool read_phase_lines(int i) {
  auto& ph = Phase_Tables;
  auto& pp = Phase_Pattern_Tables;
  const int npatt = Run_Dimensions.NPATT;
  // The third field counts the angle restraints in every phase, the More
  // line's Mom the moment restraints: the file format the refinement program
  // reads and writes. A phase without a More line has no moment restraints.
  ph.Mom(i) = 0;
  // The single-pattern layout puts the values of pattern 1 on the phase line and the More line.
  // The other layout, also used for one pattern when the flag is off, gives them lines of their
  // own.
  if (npatt == 1 && Job_Controls.Single_Pattern_Layout) {
    if (!read_data_line("iiifffiiiiifiii",
                        {ph.Nat(i), ph.Dis(i), ph.Ang(i), pp.Pref_Direction(i, 1, 1), pp.Pref_Direction(i, 2, 1),
                         pp.Pref_Direction(i, 3, 1), ph.Jbt(i), pp.Irf(i, 1), ph.Isy(i), ph.Str(i), ph.Furth(i),
                         ph.ATZ(i), ph.Nvk(i), pp.Npr(i, 1), ph.More(i)}))
      return false;
    pp.Jtyp(i, 1) = Pattern_Tables.Job(1);
    if (!no_atoms_check(i, 1, false)) return false;
    if (ph.More(i) != 0) {
      if (!read_data_line("iiiiiiffffiiii", {ph.Jvi(i), ph.Jdi(i), ph.Hel(i), ph.Sol(i), ph.Mom(i), ph.Ter(i),
                                             pp.Brind(i, 1), pp.RMua(i, 1), pp.RMub(i, 1), pp.RMuc(i, 1),
                                             pp.Jtyp(i, 1), pp.Nsp_Ref(i, 1), pp.Ph_Shift(i, 1), ph.N_Domains(i)}))
        return false;
      if (ph.N_Domains(i) != 0) Job_Controls.Domains_Present = true;
      // The More line has a field for Jtyp that must be read to keep the fields after it in place,
      // but the Job of the pattern always replaces its value.
      pp.Jtyp(i, 1) = Pattern_Tables.Job(1);
    }
    // This layout has no contribution line, so the only pattern is marked as contributing.
    pp.Contribution(i, 1) = 1;
    return true;
  }
  if (!read_data_line("iiiiiiifii", {ph.Nat(i), ph.Dis(i), ph.Ang(i), ph.Jbt(i), ph.Isy(i), ph.Str(i), ph.Furth(i),
                                     ph.ATZ(i), ph.Nvk(i), ph.More(i)}))
    return false;
  if (ph.More(i) != 0) {
    if (!read_data_line("iiiiiii",
                        {ph.Jvi(i), ph.Jdi(i), ph.Hel(i), ph.Sol(i), ph.Mom(i), ph.Ter(i), ph.N_Domains(i)}))
      return false;
    if (ph.N_Domains(i) != 0) Job_Controls.Domains_Present = true;
  }
  std::vector<runtime::In_Item> items;
  for (int n = 1; n <= npatt; ++n) items.emplace_back(pp.Contribution(i, n));
  // The type string allows for 82 integers, while only the first NPATT have somewhere to go.
  if (!read_data_line(std::string(82, 'i'), items)) return false;
  for (int n = 1; n <= npatt; ++n) {
    // A pattern to which the phase does not contribute has no lines in the file. Reading for it
    // would take the lines of the next pattern and put the rest of the phase out of step.
    if (pp.Contribution(i, n) == 0) continue;
    if (!read_data_line("iiiii", {pp.Irf(i, n), pp.Npr(i, n), pp.Jtyp(i, n), pp.Nsp_Ref(i, n), pp.Ph_Shift(i, n)}))
      return false;
    if (!no_atoms_check(i, n, true)) return false;
    pp.Jtyp(i, n) = Pattern_Tables.Job(n);
    if (!read_data_line("fffffff", {pp.Pref_Direction(i, 1, n), pp.Pref_Direction(i, 2, n), pp.Pref_Direction(i, 3, n),
                                    pp.Brind(i, n), pp.RMua(i, n), pp.RMub(i, n), pp.RMuc(i, n)}))
      return false;
  }
  return true;
}

// ---- The phase name, reflection files and per-pattern defaults ---------------

// |Jbt| 6: "VARY xyz" blanked, "FIX xyz" written when the name lacks it, by
// the rule the refinement program shares (cut at column 164).
void edit_mode_phase_name(int i) {
  std::string name(Phase_Tables.Phase_Name(i).view());
  // The name is padded with blanks to its full 164 columns before the shared rule is applied to
  // it.
  name.resize(164, ' ');
  pcr_rules::Mark_Fixed_Positions_Name(name);
  Phase_Tables.Phase_Name(i) = name;
}

// FILE_HKL commands of a |Jbt| 3 phase. False with the error stored.
bool read_hkl_file_names(int i) {
  // Works on the stored command lines, so `N_Commands` must already be set. In "FILE_HKL 2
  // data.hkl" the pattern is 2 and the name is "data.hkl". When no number can be read the pattern
  // is 1.
  for (int c = 1; c <= Phase_Tables.N_Commands(i); ++c) {
    const std::string line(Phase_Tables.Phase_Commands(c, i).view());
    if (!begins_with(key_of(line), "FILE_HKL")) continue;
    int p = 1;
    if (!list_read(line.size() > 8 ? cut(line.substr(8), 124) : std::string(), {p})) p = 1;
    if (p < 1 || p > Run_Dimensions.NPATT) {
      store_error({format_line("(a,i6,a,i3)", {" The pattern number", p, " of FILE_HKL is not in use. Phase: ", i})});
      return false;
    }
    // The file name is the last blank-separated word, taken from the line as stored so that its
    // case is kept. Trailing blanks go first, or that word would be empty. A name containing
    // blanks cannot be given.
    const std::string trimmed(runtime::Trim_Right(line));
    const std::size_t b = trimmed.find_last_of(' ');
    Phase_Pattern_Tables.Hkl_File(i, p) = b == std::string::npos ? trimmed : trimmed.substr(b + 1);
  }
  return true;
}

// Runs over every pattern, including those the phase does not contribute to. Irf is settled in the
// first loop, and the second loop relies on those final values.
void apply_pattern_defaults(int i) {
  auto& ph = Phase_Tables;
  auto& pp = Phase_Pattern_Tables;
  const int cry = Job_Controls.Cry;
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    if (Pattern_Tables.Int(n)) pp.Irf(i, n) = 4;
    float& pr3 = pp.Pref_Direction(i, 3, n);
    // A direction that is practically zero becomes 0 0 1, since only the third component is
    // replaced.
    if (std::fabs(pp.Pref_Direction(i, 1, n)) + std::fabs(pp.Pref_Direction(i, 2, n)) + std::fabs(pr3) < 0.01f) pr3 = 1.0f;
    if (pp.Brind(i, n) < 1.0e-15f) pp.Brind(i, n) = 1.0f;
    if (pp.Npr(i, n) == 0) pp.Npr(i, n) = Pattern_Tables.Npr(n);
    if (pp.Jtyp(i, n) == 0 && ph.More(i) == 0) pp.Jtyp(i, n) = Pattern_Tables.Job(n);
    int& irf = pp.Irf(i, n);
    // The order of the branches matters. An Irf of 4 or -4 is handled first, whatever Cry is; with
    // Cry 4 another Irf stays as read; with other nonzero values of Cry it becomes 4. Where Irf is
    // 4 or -4 on entry or is forced to 4, an RMua below 1.0e-5 becomes 1.
    if (std::abs(irf) == 4) {
      Job_Controls.Irf4_Flag = 1;
      if (irf == -4 && std::abs(ph.Jbt(i)) == 1) irf = 4;
      if (pp.RMua(i, n) < 1.0e-5f) pp.RMua(i, n) = 1.0f;
    } else if (cry == 4) {
      Job_Controls.Irf4_Flag = 1;
    } else if (cry != 0) {
      irf = 4;
      if (pp.RMua(i, n) < 1.0e-5f) pp.RMua(i, n) = 1.0f;
    }
  }
  // An integrated-intensity pattern clears any Sol, as the refinement
  // program reads it; only Sol 1 clears Fou of an Irf 1 pattern before it.
  int s = ph.Sol(i);
  // With Sol 1 and Irf 1, 4, 1 in three patterns, pattern 1 loses its Fou, pattern 2 clears Sol
  // and ends the loop, and pattern 3 keeps its Fou.
  for (int n = 1; n <= Run_Dimensions.NPATT && s != 0; ++n) {
    if (s == 1 && pp.Irf(i, n) == 1) Pattern_Tables.Fou(n) = 0;
    if (std::abs(pp.Irf(i, n)) == 4 || cry == 4) ph.Sol(i) = s = 0;
  }
}

// ---- The bond-valence lines and the space-group line -------------------------

bool read_bond_valence_lines(int i) {
  auto& ph = Phase_Tables;
  if (!read_data_line("ff3", {ph.Bvs_Max_Dist(i), ph.Bvs_Max_Angle(i), ph.Bvs_Keyword(i)})) return false;
  text::Upper_Case_In_Place(ph.Bvs_Keyword(i).ref());
  // Another keyword is no error. The species lines are then not expected, and the next line is the
  // space-group line.
  if (ph.Bvs_Keyword(i).trimmed() != "BVS") return true;
  if (!read_data_line("iif", {ph.N_cations(i), ph.N_anions(i), ph.Bvs_Tolerance(i)})) return false;
  // Checked before the names are read, because the counts later serve as loop limits over an array
  // of 16 names.
  for (int* count : {&ph.N_cations(i), &ph.N_anions(i)})
    if (*count < 0 || *count > 16) {
      store_error({format_line("(a,i6,a,i3)", {" Bond-valence species:", *count, " ! limited to 16 per line. Phase: ", i})});
      return false;
    }
  // The cation line comes first, then the anion line. Both are read even when a count is 0, so the
  // file must hold both; names beyond the count are dropped.
  for (const bool cations : {true, false}) {
    std::array<editor_model::Text<4>, 16> names;
    std::vector<runtime::In_Item> items(names.begin(), names.end());
    if (!read_data_line("4444444444444444", items)) return false;
    const int count = cations ? ph.N_cations(i) : ph.N_anions(i);
    for (int k = 1; k <= count; ++k)
      (cations ? ph.Bvs_Cations(k, i) : ph.Bvs_Anions(k, i)) = names[static_cast<std::size_t>(k - 1)].view();
  }
  return true;
}

// The reflection files of a |Jbt| 3 phase: the text between ":" and ";" of
// a file's second line names the space group when it does not hold the
// symbol of the control file. A file that cannot be opened ends the
// reading with a message (code 100), as any other reading error.
bool check_hkl_files(int i, std::string& symbol) {
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    const auto& name = Phase_Pattern_Tables.Hkl_File(i, n);
    // Patterns without a FILE_HKL command have a blank name and are passed over.
    if (name.is_blank()) continue;
    int unit = 0;
    text::Get_Free_Unit(unit);
    runtime::Open_Options opt;
    opt.status = runtime::File_Status::Old;
    opt.action = runtime::File_Action::Read;
    if (unit <= 0 || runtime::Open_Unit(unit, name.trimmed(), opt) != runtime::Io_Ok) {
      store_error({" => Error opening the file " + std::string(name.trimmed()) + " when checking space group"});
      return false;
    }
    std::string first, second;
    // A file with fewer than two records, or without ":" followed by ";" in the second, leaves the
    // symbol alone and is no error.
    if (runtime::Read_Record(unit, first) == runtime::Io_Ok && runtime::Read_Record(unit, second) == runtime::Io_Ok) {
      const std::size_t c1 = second.find(':');
      const std::size_t c2 = c1 == std::string::npos ? std::string::npos : second.find(';', c1 + 1);
      if (c2 != std::string::npos) {
        const std::string between = second.substr(c1 + 1, c2 - c1 - 1);
        // The comparison is exact in case and spacing. A replaced symbol, cut to 20 characters, is
        // the one the file of the next pattern is compared with.
        if (between.find(runtime::Trim_Right(symbol)) == std::string::npos) symbol = cut(left_adjusted(between), 20);
      }
    }
    runtime::Close_Unit(unit);
  }
  return true;
}

bool read_space_group_line(int i) {
  auto& ph = Phase_Tables;
  std::string line;
  for (;;) {
    std::string rec;
    if (read_record(rec) != runtime::Io_Ok) {
      add_error_line(format_line("(a,i2)", {"  Error reading the space group symbol of phase ", i}));
      return false;
    }
    line = left_adjusted(cut(rec, 512));
    if (line.empty() || line[0] != '!') break;
  }
  const int jbt = std::abs(ph.Jbt(i));
  // In such a phase this line is also the first line of the magnetic-group text. The list is
  // cleared first, and `read_magnetic_group` goes on counting from what is stored here.
  if (pcr_rules::Magnetic_Group_Phase(ph.Jbt(i), ph.Isy(i))) {
    auto& lines = editor_model::Symmetry_Text_Lines.lines(i);
    lines.clear();
    editor_model::Symmetry_Text_Lines(1, i) = line;
  }
  // Padding to 30 characters keeps the two `substr` calls below in range for short lines. The
  // columns count from the first non-blank character, as the line is already left-adjusted.
  line.resize(std::max<std::size_t>(line.size(), 30), ' ');
  std::string symbol = line.substr(0, 20);
  const std::string tail = line.substr(20, 10);
  if (const std::size_t lt = symbol.find('<'); lt != std::string::npos) symbol.resize(lt);
  symbol = left_adjusted(symbol);
  // Runs of blanks shrink to one, so "P  n   m a" becomes "P n m a". This has to come before the
  // file check, which looks for the symbol literally.
  for (std::size_t k; (k = symbol.find("  ")) != std::string::npos;) symbol.erase(k, 1);
  // May replace the symbol, hence its place before the symbol is stored.
  if (jbt == 3 && !check_hkl_files(i, symbol)) return false;
  if (jbt == 2) {
    Job_Controls.Ias = 1;
    if (Job_Controls.Dum == 0) Job_Controls.Dum = 1;
  }
  // "Mag" must stand in characters 21 to 30 with exactly this case; for other kinds of phase the
  // mark is ignored and the value is 0.
  ph.Mag_Symmetry_Below(i) =
      (jbt == 10 || jbt == 15 || pcr_rules::Magnetic_Group_Phase(ph.Jbt(i), ph.Isy(i))) && tail.find("Mag") != std::string::npos ? 1 : 0;
  ph.Spg_Symbol(i) = symbol;
  return true;
}

// ---- The space group and the magnetic-group input ----------------------------

bool build_group_from_symbol(int i) {
  auto& ph = Phase_Tables;
  auto& group = editor_model::Phase_Space_Group(i);
  std::string symbol(ph.Spg_Symbol(i).trimmed());
  // "Hall -P 2ac 2n" gives kind 1 and the stored symbol "-P 2ac 2n"; the word itself survives only
  // as the kind.
  if (text::Upper_Case(cut(symbol, 4)) == "HALL") {
    ph.Spg_Kind(i) = 1;
    symbol = left_adjusted(symbol.substr(4));
    ph.Spg_Symbol(i) = symbol;
    symmetry::Set_SpaceGroup(symbol, group, std::nullopt, std::nullopt, "HAL");
  } else {
    ph.Spg_Kind(i) = 0;
    symmetry::Set_SpaceGroup(symbol, group);
  }
  // A symbol that builds no group would leave the phase without operators.
  if (symmetry::Symmetry_Error_State.flag || group.Multiplicity == 0) {
    store_error({format_line("(a,a,a,i2,a,i6)", {" Wrong space group symbol: ", symbol, " of phase ", i, " at line",
                                                  text::FindFMT_Line_Number}),
                 std::string(runtime::Trim_Right(symmetry::Symmetry_Error_State.message.view()))});
    symmetry::Reset_Symmetry_Error();
    return false;
  }
  ph.Nsym(i) = group.Num_Reduced_Ops;
  return true;
}

// The phase's space group taken from its magnetic group.
void space_group_from_magnetic(const magnetic::Magnetic_Space_Group_Type& mg, symmetry::SpaceGroup_Type& sg) {
  sg = symmetry::SpaceGroup_Type{};
  // The IT number of the parent group: the magnetic group's own serial
  // number is no IT number.
  sg.Number = mg.Parent_Number;
  const std::string_view symbol = mg.BNS_Symbol.view();
  sg.HM_Symbol = symbol;
  sg.Hall_Symbol = symbol;
  sg.Generalized_Hall = symbol;
  sg.Bravais_Text = symbol;
  sg.Lattice_Symbol = symbol.substr(0, 2);
  sg.Crystal_System = mg.Crystal_System.view();
  sg.Centring_Vectors.clear();
  // Centring and anticentring vectors go into one list, so a plain space group counts both as
  // lattice points: 2 and 2 give 4. The size tests guard against a count larger than the vector it
  // describes.
  for (int k = 0; k < mg.Centring_Count && k < static_cast<int>(mg.Centring_Vectors.size()); ++k)
    sg.Centring_Vectors.push_back(mg.Centring_Vectors[static_cast<std::size_t>(k)]);
  for (int k = 0; k < mg.Anticentring_Count && k < static_cast<int>(mg.Anticentring_Vectors.size()); ++k)
    sg.Centring_Vectors.push_back(mg.Anticentring_Vectors[static_cast<std::size_t>(k)]);
  sg.Num_Lattice_Points = static_cast<int>(sg.Centring_Vectors.size());
  sg.Centre_Text = mg.Centre_Text.view();
  sg.Centrosymmetry = mg.Centre_Code;
  sg.Centre_Coord = mg.Centre_Point;
  sg.Num_Reduced_Ops = mg.Reduced_Count;
  // The smallest of the three numbers is used, so operators and their texts have the same length
  // and the iterator range below stays inside the vector. A negative multiplicity becomes 0.
  const int n = std::min({mg.Multiplicity, static_cast<int>(mg.Operators.size()), static_cast<int>(mg.Operator_Text.size())});
  sg.Multiplicity = std::max(n, 0);
  sg.Ops.assign(mg.Operators.begin(), mg.Operators.begin() + sg.Multiplicity);
  sg.Op_Texts.clear();
  for (int k = 0; k < sg.Multiplicity; ++k) sg.Op_Texts.emplace_back(mg.Operator_Text[static_cast<std::size_t>(k)].view());
}

// Magnetic-group input: the lines up to the one holding "Atom" (consumed,
// not stored) build the phase's magnetic group.
bool read_magnetic_group(int i) {
  auto& ph = Phase_Tables;
  auto& stored = editor_model::Symmetry_Text_Lines;
  // Starts from the lines already stored, normally the space-group line, so that the new ones
  // follow without a gap.
  int count = static_cast<int>(stored.lines(i).size());
  for (;;) {
    std::string rec;
    if (read_record(rec) != runtime::Io_Ok) {
      add_error_line(format_line("(a,i3)", {" End of the magnetic-group lines before the \"Atom\" line of Phase: ", i}));
      return false;
    }
    if (rec.find("Atom") != std::string::npos) break;
    if (count >= editor_model::Max_Symmetry_Text_Lines) {
      add_error_line(format_line("(a,i3,a,i5)", {" Too many lines in the magnetic group of phase", i, " # limited to: ",
                                                 editor_model::Max_Symmetry_Text_Lines}));
      return false;
    }
    stored(++count, i) = cut(rec, 512);
  }
  ph.N_Symmetry_Text_Lines(i) = count;
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (const auto& l : stored.lines(i)) lines.emplace_back(l.view());
  // Cleared before the load so that the flag tested afterwards can only come from this group.
  magnetic::Reset_Magnetic_Error();
  auto& group = editor_model::Phase_Magnetic_Group(i);
  group = magnetic::Magnetic_Space_Group_Type{};
  magnetic::Load_Magnetic_Space_Group(lines, 1, count, group, "PCR", "uvw");
  if (magnetic::Magnetic_Error_State.flag) {
    std::string m(magnetic::Magnetic_Error_State.message.trimmed());
    // The message must fit one report line, so its line breaks become blanks.
    for (char& c : m)
      if (c == '\r' || c == '\n') c = ' ';
    add_error_line(cut(m, 132));
    magnetic::Reset_Magnetic_Error();
    return false;
  }
  // At least 1, as on every other path: a centre away from the origin (0)
  // would make the factors 0.
  const int cen = std::max(group.Centre_Code, 1);
  const int n_lat = group.Centring_Count + group.Anticentring_Count;
  ph.Cen(i) = cen;
  // The square of the factor, as on every other path.
  ph.Symmetry_Factor_Sq(i) = (cen * n_lat) * (cen * n_lat);
  // With a centre code of 2, one centring and one anticentring vector, the factor is 2 * 2 = 4 and
  // its square is 16.
  ph.Symmetry_Factor(i) = static_cast<float>(cen * n_lat);
  Editor_Set_SpaceGroup_From_Magnetic(group, editor_model::Phase_Space_Group(i));
  return true;
}

}  // namespace

// Reads one phase header in the order of the file; each step starts where the one before it
// stopped, so the calls cannot be rearranged. `n` is 0 until the phase lines are read and then
// holds the number of atoms. A later step can still fail with `n` already set, so success has to
// be judged by the stored error, not by `n`.
void Editor_Read_Phase_Header(int i, int& n) {
  auto& ph = Phase_Tables;
  n = 0;
  if (i < 1 || i > editor_model::Max_Phases) {
    store_error({format_line("(a,i8,a)", {" Phase number", i, " outside 1 to 16"})});
    return;
  }
  if (!read_name_and_commands(i)) return;
  if (!read_phase_lines(i)) return;
  const int jbt = std::abs(ph.Jbt(i));
  if (jbt == 6) edit_mode_phase_name(i);
  if (ph.Isy(i) == -2 && ph.Jbt(i) == -1) ph.Jbt(i) = 1;
  // Must come before the space-group line, whose file check uses the names set here.
  if (jbt == 3 && ph.N_Commands(i) > 0 && !read_hkl_file_names(i)) return;
  n = ph.Nat(i);
  apply_pattern_defaults(i);
  if (ph.Dis(i) != 0 || ph.Ang(i) != 0 || ph.Mom(i) != 0) Job_Controls.Restraints_Present = true;
  // A negative count is allowed only half as many vectors as a positive one.
  const int max_nvk = ph.Nvk(i) < 0 ? editor_model::Max_Operators / 2 : editor_model::Max_Operators;
  if (std::abs(ph.Nvk(i)) > max_nvk) {
    store_error({format_line("(a,i6,a,i3,a,i4)", {" Too many propagation vectors:", ph.Nvk(i), " in Phase: ", i,
                                                  " # limited to: ", ph.Nvk(i) < 0 ? -max_nvk : max_nvk})});
    return;
  }
  // The sign is saved before it is removed in the next statement; from there on Nvk is a plain
  // count.
  ph.Nvk_Negative(i) = ph.Nvk(i) < 0 ? "Y" : "N";
  ph.Nvk(i) = std::abs(ph.Nvk(i));
  if (ph.More(i) != 0 && (ph.Jdi(i) == 3 || ph.Jdi(i) == 4) && !read_bond_valence_lines(i)) return;
  if (!read_space_group_line(i)) return;
  const int isy = ph.Isy(i);
  if (isy == 0 && !build_group_from_symbol(i)) return;
  // A phase in a magnetic space group (|Jbt| 10 with Isy 2, and every
  // Jbt -6 phase) has no symmetry block, as the refinement program reads
  // it: with Isy not 0 the lines up to the atom header give its magnetic
  // group.
  if (pcr_rules::Magnetic_Group_Phase(ph.Jbt(i), ph.Isy(i))) {
    // The result needs no test: a failure has stored its error, and the function returns either
    // way.
    if (isy != 0) read_magnetic_group(i);
    return;
  }
  // Operators given; the kind only decides the HALL word when it is written.
  if (isy != 0) ph.Spg_Kind(i) = 2;
  ph.Symmetry_Factor_Sq(i) = 1;
  ph.Symmetry_Factor(i) = 1.0f;
  Editor_Read_Symmetry_Block(i, ph.Spg_Symbol(i).view(), editor_model::Max_Matrices);
}

// Makes the conversion available outside this unnamed namespace; `read_magnetic_group` uses the
// same entry.
void Editor_Set_SpaceGroup_From_Magnetic(const magnetic::Magnetic_Space_Group_Type& mg, symmetry::SpaceGroup_Type& sg) {
  space_group_from_magnetic(mg, sg);
}

}  // namespace qv::editor_reader
