// The phase header: name line, command block with its keywords, phase
// lines (both layouts), bond-valence lines and the space-group line, then
// the symmetry block; and the writer's lines of the same.
#include "refinement/control_file/phase_header.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/math/math3d.h"
#include "library/pcr_rules/line_rules.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/structure/chem_tables.h"
#include "library/text/findfmt.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/nuclear_atoms.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/phase_rules.h"
#include "refinement/control_file/phase_symmetry.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file {

using namespace detail;
using tables::Job_Controls;
using tables::Pattern_Tables;
using tables::Phase_Pattern_Tables;
using tables::Phase_Tables;

namespace {

// Positions found in this text are also valid in left_adjusted(s), which keeps the case as
// written; read_domain relies on that to find a keyword here and cut the operator out of the
// original.
std::string upper_left(std::string_view s) { return text::Upper_Case(left_adjusted(s)); }

bool begins_with(std::string_view s, std::string_view key) { return s.substr(0, key.size()) == key; }

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// Text after the first occurrence of `key` in `u` (empty when absent).
std::string after_key(const std::string& u, std::string_view key) {
  const std::size_t k = u.find(key);
  return k == std::string::npos ? std::string() : u.substr(k + key.size());
}

void phase_error(std::string_view text, int n) { store_error({format_line("(a,i3)", {text, n})}); }

// Code 100 and `line` as the next stored line.
void add_error_line(std::string_view line) {
  text::FindFMT_Error_Code = 100;
  // Lines already stored are kept. When the store is full the new line is dropped, but the error
  // code is still set.
  auto& rep = text::FindFMT_Message_Lines;
  if (rep.count < text::FindFMT_Report_Lines) rep.line(++rep.count) = line;
}

// CONTENT: symbol-count pairs from column 8 of the line as written. A line
// that does not read is kept as text only.
void read_content(std::string_view line, tables::Phase_Entry& ph) {
  std::string rest = line.size() > 7 ? cut(line.substr(7), 125) : std::string();
  std::string types;
  for (int i = 0; i < 16; ++i) types += "2i";
  runtime::Fixed_Text<512> fmt;
  // FindFMT may add its own message lines when the text does not fit, so the count is remembered
  // here and put back after the attempt.
  const int saved_count = text::FindFMT_Message_Lines.count;
  text::FindFMT(0, rest, types, fmt);
  std::array<runtime::Fixed_Text<2>, 17> sym;
  std::array<int, 17> cnt{};
  bool ok = text::FindFMT_Error_Code == 0;
  if (ok) {
    std::vector<runtime::In_Item> items;
    for (int i = 1; i <= 16; ++i) {
      items.emplace_back(sym[static_cast<std::size_t>(i)]);
      items.emplace_back(cnt[static_cast<std::size_t>(i)]);
    }
    runtime::Edit_Format parsed;
    ok = runtime::Parse_Edit_Format(fmt.trimmed(), parsed) == runtime::Io_Ok &&
         runtime::Read_Internal(rest, parsed, items) == runtime::Io_Ok;
  }
  // Not an error: the store is left as it was.
  text::FindFMT_Error_Code = 0;
  text::FindFMT_Message_Lines.count = saved_count;
  if (!ok) return;
  auto& cc = tables::Cell_Content;
  // Species are taken up to the first zero count: counts 2, 5, 0 give N_Species 2, and whatever
  // follows the zero is ignored. Cell_Content is one table for the whole job, so a later CONTENT
  // line that reads well replaces it.
  int ns = 0;
  while (ns < 16 && cnt[static_cast<std::size_t>(ns + 1)] != 0) ++ns;
  cc.N_Species = ns;
  for (int i = 1; i <= ns; ++i) {
    auto k = static_cast<std::size_t>(i);
    int z = 0;
    chem_tables::Extract_Chem_Symbol(sym[k].view(), cc.Symbol[k].ref(), z);
    cc.Count[k] = cnt[k];
    cc.Z[k] = z;
  }
  ph.Content_Given = true;
}

// MAGDOM and MAGDOMT: one domain of the phase's set. False when the store is set.
bool read_domain(int n, int slot, int& d, const std::string& line, const std::string& u) {
  auto& set = tables::Magnetic_Domain_Sets[static_cast<std::size_t>(slot)];
  auto& ph = Phase_Tables(n);
  // d is the caller's counter over the whole command block, so every MAGDOM line of the phase
  // takes the next place in the set, counted from 1.
  ++d;
  ph.Domain_Set_Index = slot;
  set.nd = d;
  if (u.find("TWIN") != std::string::npos) set.Twin = true;
  const bool with_translation = u.find("MAGDOMT") != std::string::npos;
  const std::size_t k = u.find("MAGDOM");
  // Steps over the keyword and the one character after it. In "MAGDOM x,y,z:0.5 11.0" the start is
  // 7 and the colon is at 12, which gives the operator "x,y,z". A colon before the start is
  // refused, since the length of the cut would otherwise wrap round.
  const std::size_t start = k + (with_translation ? 7 : 6) + 1;
  const std::size_t colon = u.find(':');
  if (colon == std::string::npos || colon < start) {
    phase_error(" Error reading population of magnetic domains. Phase: ", n);
    return false;
  }
  // Left-adjusted like u, so that start and colon point at the same characters, but with the
  // letters as written.
  const std::string written = left_adjusted(line);
  const std::string op = cut(written.substr(start, colon - start), 30);
  math3d::Matrix3<int> rot;
  math3d::Vector3<float> tr{};
  float phase = 0.0f;
  if (with_translation) {
    set.Translation = true;
    symmetry::Read_SymOp_String(op, 1, rot, &tr);
  } else {
    symmetry::Read_Magnetic_SymOp_String(op, rot, phase);
  }
  if (symmetry::Symmetry_Error_State.flag) {
    store_error({format_line("(a,a,a,i3)", {" Error in the operator of a magnetic domain: ",
                                            runtime::Trim_Right(op), "  Phase: ", n})});
    return false;
  }
  const auto dd = static_cast<std::size_t>(d);
  // rot is indexed from 1, while the set stores its rows and columns from 0.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      set.Rotation[dd][static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = rot(i, j);
  set.Translation_Vector[dd] = {tr[0], tr[1], tr[2]};
  // The first operator with a phase above 0.001 turns the whole set chiral and its number is
  // remembered. Domains before it were read with a single population, and the writer needs
  // Chirality_From to tell them apart. A MAGDOMT operator leaves phase at 0, so it cannot start
  // this by itself.
  if (phase > 0.001f && !set.Chirality) {
    set.Chirality = true;
    set.Chirality_From = d;
  }
  const std::string rest = written.substr(colon + 1);
  auto& pop = set.Population[dd];
  auto& code = set.Population_Code[dd];
  // Once the set is chiral, this domain and the later ones must give two populations followed by
  // two codes, even when their own phase is 0; before that, one of each.
  const bool ok = set.Chirality ? list_read(rest, {pop[0], pop[1], code[0], code[1]})
                                : list_read(rest, {pop[0], code[0]});
  if (!ok) {
    phase_error(" Error reading population of magnetic domains. Phase: ", n);
    return false;
  }
  return true;
}

// The keywords of one command line. False when the store is set.
bool act_on_command(int n, int slot, int& d, const std::string& line) {
  auto& ph = Phase_Tables(n);
  const std::string u = upper_left(line);
  // CONTENT and NN_GRID do not end the search, so the same line is still examined for the keywords
  // below. A LAYER_ keyword does end it: "LAYER_B 3" sets Layer_Axis 2 and Layer_Order 3.
  if (u.find("CONTENT") != std::string::npos) read_content(line, ph);
  if (u.find("NN_GRID") != std::string::npos) {
    auto& g = ph.NN_GRID;
    if (!list_read(after_key(u, "NN_GRID"), {g[0], g[1], g[2]})) {
      phase_error(" Error reading the grid for density map in phase number: ", n);
      return false;
    }
  }
  static constexpr std::string_view layers[] = {"LAYER_A", "LAYER_B", "LAYER_C"};
  for (int a = 0; a < 3; ++a)
    if (u.find(layers[a]) != std::string::npos) {
      ph.Layer_Axis = a + 1;
      if (!list_read(after_key(u, layers[a]), {ph.Layer_Order})) {
        phase_error(" Error reading the order of the supercell in layered structure. Phase: ", n);
        return false;
      }
      return true;
    }
  if (u.find("MAG_MERGE") != std::string::npos) {
    ph.MAG_MERGE = true;
  } else if (u.find("EFF_MOMENT") != std::string::npos) {
    ph.EFF_MOMENT = true;
  } else if (u.find("SAVE_MAG_STRF") != std::string::npos) {
    ph.SAVE_MAG_STRF = true;
  } else if (u.find("MAG_ONLY") != std::string::npos) {
    ph.MAG_ONLY = true;
  } else if (u.find("MAGDOM") != std::string::npos && slot < 4) {
    // A phase that would need set 4 or higher keeps its MAGDOM lines as stored text only; they are
    // not read as domains and Domain_Set_Index is not set.
    return read_domain(n, slot, d, line, u);
  }
  return true;
}

// Name line and command block. False when the store is set.
bool read_name_and_commands(int n) {
  auto& ph = Phase_Tables(n);
  // Domain sets are handed out in phase order, and a phase without domains uses none. If phase 1
  // has domains and phase 2 has not, phase 3 gets set 2. This needs the earlier phases to have
  // been read already.
  int slot = 1;
  for (int k = 1; k < n; ++k)
    if (Phase_Tables(k).Domain_Set_Index != 0) slot = Phase_Tables(k).Domain_Set_Index + 1;

  std::string rec;
  for (;;) {
    if (read_record(rec) != runtime::Io_Ok) {
      phase_error(" Error reading the phase name in PCR file. Phase: ", n);
      return false;
    }
    if (rec.empty() || rec[0] != '!') break;
  }
  ph.Name = cut(rec, 164);
  // The name line can carry MAG_ONLY as well as the command block. Here it is looked for in any
  // case of letters, within the first 132 characters.
  if (cut(upper_left(ph.Name.view()), 132).find("MAG_ONLY") != std::string::npos) ph.MAG_ONLY = true;

  std::string u;
  for (;;) {
    if (read_record(rec) != runtime::Io_Ok) {
      phase_error(" Error reading the command lines of Phase: ", n);
      return false;
    }
    u = upper_left(cut(rec, 132));
    if (!(begins_with(u, "!") || begins_with(u, "#"))) break;
  }
  // Without a command block the record just read is the first of the phase lines, so it is handed
  // back for read_phase_lines to take.
  if (!begins_with(u, "COMMANDS")) {
    push_back();
    return true;
  }
  int c = 0, d = 0;
  for (;;) {
    if (read_record(rec) != runtime::Io_Ok) {
      phase_error(" Error reading the command lines of Phase: ", n);
      return false;
    }
    const std::string line = cut(rec, 132);
    if (begins_with(upper_left(line), "END")) {
      // Lines beyond the limit were counted but not stored, so the block is read through to its
      // END before it is refused. Command_Count is set only on success, and so never exceeds the
      // table.
      if (c > tables::Max_Command_Lines) {
        store_error({format_line("(2(a,i3))", {" Too many command lines for Phase: ", n, " # limited to: ",
                                               tables::Max_Command_Lines})});
        return false;
      }
      ph.Command_Count = c;
      return true;
    }
    ++c;
    // Command_Lines is filled from index 1. Each line is stored before it is acted on, because the
    // writer and Interpret_Phase_Commands work from the stored text later.
    if (c <= tables::Max_Command_Lines) {
      ph.Command_Lines[static_cast<std::size_t>(c)] = line;
      if (!act_on_command(n, slot, d, line)) return false;
    }
  }
}

void calculation_without_atoms(int n, int p, bool multi) {
  const std::string first =
      multi ? format_line("(2(a,i2))", {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase ",
                                        n, " and pattern #", p})
            : format_line("(a,i2)", {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase ",
                                     n});
  store_error({first, "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!! "});
}

// Phase lines of both layouts. False when the store is set.
bool read_phase_lines(int n) {
  auto& ph = Phase_Tables(n);
  const int npatt = tables::Run_Dimensions.NPATT;
  int ang = 0;
  // The compact layout puts the pattern's items on the phase line itself, and it applies only when
  // the head of the file asked for it and the job has one pattern. write_phase_lines makes the
  // same test; the two must stay alike or a written file would not read back.
  if (tables::Control_File_Head.Single_Pattern_Form && npatt == 1) {
    auto& pp = Phase_Pattern_Tables(n, 1);
    const int job = Pattern_Tables(1).Job;
    // The type string holds one letter for each item in the same order, i for an integer and f for
    // a real, so adding or moving an item means changing both.
    if (!read_data_line("iiifffiiiiifiii", {ph.Nat, ph.Dis, ang, pp.Pr[0], pp.Pr[1], pp.Pr[2], ph.Jbt, pp.Irf,
                                            ph.Isy, ph.Str, ph.Furth, ph.ATZ, ph.Nvk, pp.Npr, ph.More}))
      return false;
    tables::Phase_Tables.Ang(n) = ang;
    pp.Jtyp = job;
    // Such a phase has no intensities to start from when Irf is 0 and the job is a calculation, so
    // it is refused here with the advice to use profile matching.
    if (std::abs(ph.Jbt) == 2 && pp.Irf == 0 && job > 1) {
      calculation_without_atoms(n, 1, false);
      return false;
    }
    if (ph.More != 0) {
      // The Jtyp in the file is read only to keep the items after it in place. Its value is
      // dropped and the pattern's Job is used instead.
      int jtyp = 0;
      if (!read_data_line("iiiiiiffffiiii", {ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, pp.Brind, pp.RMua,
                                             pp.RMub, pp.RMuc, jtyp, pp.Nsp_Ref, pp.Ph_Shift, ph.N_Domains}))
        return false;
      if (ph.N_Domains != 0) tables::Phase_Domains_Present = true;
      pp.Jtyp = job;
    }
    // This layout has no line of contribution flags, so the phase is marked as contributing to the
    // single pattern.
    pp.Contribution = 1;
    return true;
  }
  if (!read_data_line("iiiiiiifii", {ph.Nat, ph.Dis, ang, ph.Jbt, ph.Isy, ph.Str, ph.Furth, ph.ATZ, ph.Nvk, ph.More}))
    return false;
  tables::Phase_Tables.Ang(n) = ang;
  if (ph.More != 0) {
    if (!read_data_line("iiiiiii", {ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, ph.N_Domains})) return false;
    if (ph.N_Domains != 0) tables::Phase_Domains_Present = true;
  }
  // One flag for each pattern on a single line, so both the items and the type string grow with
  // the number of patterns.
  std::vector<runtime::In_Item> items;
  for (int p = 1; p <= npatt; ++p) items.emplace_back(Phase_Pattern_Tables(n, p).Contribution);
  if (!read_data_line(std::string(static_cast<std::size_t>(npatt), 'i'), items)) return false;
  for (int p = 1; p <= npatt; ++p) {
    auto& pp = Phase_Pattern_Tables(n, p);
    // A pattern the phase does not contribute to has no lines in the file. Trying to read them
    // would take the lines of the next pattern.
    if (pp.Contribution == 0) continue;
    int jtyp = 0;
    if (!read_data_line("iiiii", {pp.Irf, pp.Npr, jtyp, pp.Nsp_Ref, pp.Ph_Shift})) return false;
    if (std::abs(ph.Jbt) == 2 && pp.Irf == 0 && Pattern_Tables(p).Job > 1) {
      calculation_without_atoms(n, p, true);
      return false;
    }
    pp.Jtyp = Pattern_Tables(p).Job;
    if (!read_data_line("fffffff", {pp.Pr[0], pp.Pr[1], pp.Pr[2], pp.Brind, pp.RMua, pp.RMub, pp.RMuc})) return false;
  }
  return true;
}

// Jbt 6: "VARY xyz" out of the name, "FIX xyz" in, by the rule the editor
// shares.
void edit_mode_phase_name(tables::Phase_Entry& ph) {
  // The rule edits a string in place, hence the round trip through `name`. The changed words take
  // effect later, when Interpret_Phase_Commands looks for VARY and FIX in the name.
  std::string name = ph.Name.str();
  pcr_rules::Mark_Fixed_Positions_Name(name);
  ph.Name = name;
}

// FILE_HKL lines of a |Jbt| 3 phase. False when the store is set.
bool read_hkl_file_names(int n) {
  auto& ph = Phase_Tables(n);
  for (int c = 1; c <= ph.Command_Count; ++c) {
    const std::string line = ph.Command_Lines[static_cast<std::size_t>(c)].str();
    if (!begins_with(upper_left(line), "FILE_HKL")) continue;
    // The pattern number is optional. "FILE_HKL 2 nacl.hkl" gives pattern 2, while "FILE_HKL
    // nacl.hkl" does not read as a number and falls back to pattern 1. The file name is the last
    // word of the line in both cases.
    int p = 1;
    if (!list_read(line.size() > 8 ? line.substr(8) : std::string(), {p})) p = 1;
    if (p < 1 || p > tables::Run_Dimensions.NPATT) {
      store_error({format_line("(a,i6,a,i3)", {" The pattern number", p, " of FILE_HKL is not in use. Phase: ", n})});
      return false;
    }
    const std::string trimmed(runtime::Trim_Right(line));
    const std::size_t b = trimmed.find_last_of(' ');
    Phase_Pattern_Tables(n, p).Hkl_File_Name = b == std::string::npos ? trimmed : trimmed.substr(b + 1);
  }
  return true;
}

// The per-pattern defaults and consistency rules.
void apply_pattern_defaults(int n) {
  auto& ph = Phase_Tables(n);
  const int cry = Job_Controls.Cry;
  for (int p = 1; p <= tables::Run_Dimensions.NPATT; ++p) {
    auto& pp = Phase_Pattern_Tables(n, p);
    auto& pat = Pattern_Tables(p);
    // The order of these rules matters, because each one sees Irf as the rules before it left it.
    // With Cry 1 and Irf 0, Irf becomes 4 here, and the tests further down then clear Sol and
    // raise a zero RMua to 1.0.
    if (pat.Int_Pattern) pp.Irf = 4;
    if (std::abs(pp.Irf) == 4) {
      Job_Controls.Integrated_Intensity_Phase = true;
      if (std::abs(ph.Jbt) == 1 && pp.Irf == -4) pp.Irf = 4;
    } else if (cry == 4) {
      Job_Controls.Integrated_Intensity_Phase = true;
    } else if (cry != 0) {
      pp.Irf = 4;
    }
    // A direction of practically zero length is replaced by 0 0 1, so that later use never meets a
    // null vector.
    if (std::fabs(pp.Pr[0]) + std::fabs(pp.Pr[1]) + std::fabs(pp.Pr[2]) < 0.01f) pp.Pr[2] = 1.0f;
    if (ph.Sol == 1 && pp.Irf == 1) pat.Fou = 0;
    // Sol belongs to the phase and not to the pattern, so one integrated-intensity pattern clears
    // it for the patterns still to come in this loop as well.
    if (std::abs(pp.Irf) == 4 || cry == 4) ph.Sol = 0;
    if (std::abs(pp.Irf) == 4 && pp.RMua < 1e-5f) pp.RMua = 1.0f;
    // Zero and negative values both count as not given.
    if (pp.Brind < 1e-15f) pp.Brind = 1.0f;
    if (pp.Npr == 0) pp.Npr = pat.Npr;
    // Where the phase contributes, Jtyp already equals the pattern's Job, so this acts on patterns
    // with Contribution 0, whose lines were not read.
    if (pp.Jtyp == 0 && ph.More == 0) pp.Jtyp = pat.Job;
  }
}

// Bond-valence lines. False when the store is set.
bool read_bond_valence_lines(int n) {
  auto& ph = Phase_Tables(n);
  runtime::Fixed_Text<3> word;
  if (!read_data_line("ff3", {ph.Max_dst_Distance, ph.Max_dst_Angles, word})) return false;
  ph.BV_Switch = text::Upper_Case(word.trimmed());
  // Any other word, or none, ends the block here: the species counts and the two name lines follow
  // only after BVS.
  if (ph.BV_Switch.trimmed() != "BVS") return true;
  if (!read_data_line("iif", {ph.N_Cations, ph.N_Anions, ph.BV_Tolerance})) return false;
  // The counts later bound the loop over the names in the writer, so they are checked before any
  // name is read.
  for (int* count : {&ph.N_Cations, &ph.N_Anions})
    if (*count < 0 || *count > tables::Max_BV_Names) {
      store_error({format_line("(a,i6,a,i3)", {" Bond-valence species:", *count, " ! limited to 16 per line. Phase: ", n})});
      return false;
    }
  for (auto* names : {&ph.Cation_Names, &ph.Anion_Names}) {
    std::vector<runtime::In_Item> items;
    // All places are read whatever the counts say. The type string has sixteen letters, one for
    // each item, and has to change together with Max_BV_Names.
    for (int i = 1; i <= tables::Max_BV_Names; ++i) items.emplace_back((*names)[static_cast<std::size_t>(i)]);
    if (!read_data_line("4444444444444444", items)) return false;
  }
  return true;
}

// FILE_HKL of a |Jbt| 3 phase: the second line of the hkl file may name the
// space group between a colon and a semicolon.
void check_hkl_symbols(int n, std::string& symbol) {
  for (int p = 1; p <= tables::Run_Dimensions.NPATT; ++p) {
    const auto& name = Phase_Pattern_Tables(n, p).Hkl_File_Name;
    if (name.is_blank()) continue;
    int unit = 0;
    text::Get_Free_Unit(unit);
    runtime::Open_Options opt;
    opt.status = runtime::File_Status::Old;
    opt.action = runtime::File_Action::Read;
    if (unit <= 0 || runtime::Open_Unit(unit, name.trimmed(), opt) != runtime::Io_Ok) {
      run_services::Stop_Warning_Box(
          " => Error opening the file " + std::string(name.trimmed()) + " when checking space group", 1);
      return;
    }
    std::string first, second;
    if (runtime::Read_Record(unit, first) == runtime::Io_Ok && runtime::Read_Record(unit, second) == runtime::Io_Ok) {
      const std::size_t colon = second.find(':');
      const std::size_t semi = second.find(';');
      if (colon != std::string::npos && semi != std::string::npos && colon < semi) {
        const std::string between = second.substr(colon + 1, semi - colon - 1);
        // The symbol of the control file is kept when it occurs in the text of the hkl file and is
        // otherwise replaced by the first 20 characters of that text. With several files, each one
        // is compared with the symbol as the previous one left it.
        if (between.find(runtime::Trim_Right(symbol)) == std::string::npos) symbol = cut(left_adjusted(between), 20);
      }
    }
    runtime::Close_Unit(unit);
  }
}

// The space-group line and the group built from it. False when the store is set.
bool read_space_group_line(int n) {
  auto& ph = Phase_Tables(n);
  std::string rec;
  for (;;) {
    if (read_record(rec) != runtime::Io_Ok) {
      add_error_line(format_line("(a,i2)", {"  Error reading the space group symbol of phase ", n}));
      return false;
    }
    const std::string l = left_adjusted(rec);
    if (!l.empty() && l[0] != '!') break;
  }
  // The whole record becomes the first line of the magnetic group text, replacing whatever was
  // there; read_magnetic_group appends the lines that follow it.
  if (ph.Shubnikov_Phase) {
    ph.Magnetic_Group_Text.assign(1, runtime::Fixed_Text<256>(rec));
    ph.Magnetic_Group_Lines = 1;
  }
  // Columns 1 to 20 hold the symbol and 21 to 30 the remark. Padding to 30 keeps the cut at column
  // 21 valid for a short line.
  rec.resize(std::max<std::size_t>(rec.size(), 30), ' ');
  std::string symbol = rec.substr(0, 20);
  const std::string tail = rec.substr(20, 10);
  if (!ph.Shubnikov_Phase) {
    // The writer puts its "<--" at column 26, outside the symbol, so this cut serves lines typed
    // with a smaller gap. Runs of blanks are then reduced to one.
    const std::size_t lt = symbol.find('<');
    if (lt != std::string::npos) symbol.resize(lt);
    symbol = left_adjusted(symbol);
    for (std::size_t k; (k = symbol.find("  ")) != std::string::npos;) symbol.erase(k, 1);
  }
  if (std::abs(ph.Jbt) == 3) check_hkl_symbols(n, symbol);
  if (std::abs(ph.Jbt) == 2) {
    // These are switches of the whole job, so a single phase with |Jbt| 2 sets them for all
    // phases. A Dum that is already set is left alone.
    Job_Controls.Ias = 1;
    if (Job_Controls.Dum == 0) Job_Controls.Dum = 1;
  }
  ph.Mag_Symmetry_Below = 0;
  const int j = std::abs(ph.Jbt);
  // The writer puts " Magnetic symmetry below" right after the 20 columns of the symbol, so the
  // tail of such a line is " Magnetic " and the flag survives writing and reading.
  if ((j == 10 || j == 15 || ph.Shubnikov_Phase) && tail.find("Mag") != std::string::npos) ph.Mag_Symmetry_Below = 1;
  ph.Spg_Symbol = symbol;
  return true;
}

bool build_group_from_symbol(int n) {
  auto& ph = Phase_Tables(n);
  std::string symbol(ph.Spg_Symbol.trimmed());
  // The prefix is taken off and only the bare symbol is stored. Spg_Symbol_Kind 1 records that it
  // was there, and write_space_group_line puts it back.
  if (text::Upper_Case(symbol.substr(0, std::min<std::size_t>(4, symbol.size()))) == "HALL") {
    ph.Spg_Symbol_Kind = 1;
    symbol = left_adjusted(symbol.substr(4));
    ph.Spg_Symbol = symbol;
    symmetry::Set_SpaceGroup(symbol, ph.Space_Group, std::nullopt, std::nullopt, "HAL");
  } else {
    ph.Spg_Symbol_Kind = 0;
    symmetry::Set_SpaceGroup(symbol, ph.Space_Group);
  }
  // A group without operators counts as a failure even when the error flag is clear.
  if (symmetry::Symmetry_Error_State.flag || ph.Space_Group.Multiplicity == 0) {
    store_error({format_line("(a,a,a,i2)", {" Wrong space group symbol: ", symbol, " of phase ", n}),
                 std::string(runtime::Trim_Right(symmetry::Symmetry_Error_State.message.view()))});
    return false;
  }
  tables::Phase_Symmetry_Tables(n).Nsym = ph.Space_Group.Num_Reduced_Ops;
  return true;
}

// The magnetic space group of a Shubnikov phase: the lines after the
// space-group line up to the one holding "Atom" (consumed, not stored), the
// group built from them, and the phase's space group and multiplicities
// from the group. False when the store is set.
bool read_magnetic_group(int n) {
  auto& ph = Phase_Tables(n);
  auto& sym = tables::Phase_Symmetry_Tables(n);
  std::string rec;
  for (;;) {
    if (read_record(rec) != runtime::Io_Ok) {
      add_error_line("Error trying to read Shubnikov Group information ");
      return false;
    }
    if (rec.find("Atom") != std::string::npos) break;
    // The size already includes the space-group line stored by read_space_group_line, so the limit
    // covers the whole text handed to the loader.
    if (static_cast<int>(ph.Magnetic_Group_Text.size()) >= tables::Max_Magnetic_Group_Lines) {
      add_error_line(format_line("(a,i3,a,i5)", {" Too many lines in the magnetic group of phase", n,
                                                 " # limited to: ", tables::Max_Magnetic_Group_Lines}));
      return false;
    }
    ph.Magnetic_Group_Text.emplace_back(rec);
  }
  ph.Magnetic_Group_Lines = static_cast<int>(ph.Magnetic_Group_Text.size());
  std::vector<std::string> lines;
  lines.reserve(ph.Magnetic_Group_Text.size());
  for (const auto& l : ph.Magnetic_Group_Text) lines.emplace_back(l.view());
  // The error state is shared and outlives a call, so an earlier failure has to be cleared before
  // the flag can speak for this group.
  magnetic::Reset_Magnetic_Error();
  magnetic::Magnetic_Space_Group_Type group;
  magnetic::Load_Magnetic_Space_Group(lines, 1, ph.Magnetic_Group_Lines, group, "PCR", "uvw");
  if (magnetic::Magnetic_Error_State.flag) {
    // A message of several lines (the database's) goes on one line.
    std::string m(magnetic::Magnetic_Error_State.message.trimmed());
    for (char& c : m)
      if (c == '\r' || c == '\n') c = ' ';
    add_error_line(m);
    return false;
  }
  // A centre code of 0 is raised to 1, so that it cannot turn the products below into zero.
  sym.Cen = std::max(group.Centre_Code, 1);
  sym.Num_Lattice_Translations = group.Centring_Count + group.Anticentring_Count;
  sym.Multiplicity_Real = static_cast<float>(sym.Cen * sym.Num_Lattice_Translations);
  sym.Multiplicity_Int = sym.Cen * sym.Num_Lattice_Translations * sym.Cen * sym.Num_Lattice_Translations;
  // Has to come before the move into Phase_Magnetic_Groups, after which `group` no longer holds
  // its operators.
  Set_SpaceGroup_From_Magnetic(group, ph.Space_Group);
  sym.Nsym = ph.Space_Group.Num_Reduced_Ops;
  tables::Phase_Magnetic_Groups[static_cast<std::size_t>(n)] = std::move(group);
  return true;
}

}  // namespace

void Set_SpaceGroup_From_Magnetic(const magnetic::Magnetic_Space_Group_Type& mg, symmetry::SpaceGroup_Type& sg) {
  // Starts from an empty group, so nothing of a previous space group remains in fields that are
  // not set below.
  sg = symmetry::SpaceGroup_Type{};
  sg.Number = mg.Parent_Number;
  sg.HM_Symbol = mg.Parent_Symbol.view();
  sg.Crystal_System = mg.Crystal_System.view();
  sg.Lattice_Symbol = mg.BNS_Symbol.view().substr(0, 2);
  sg.Setting_Type = runtime::Trim_Right(mg.Transform_From_Parent.view());
  sg.Centring_Vectors.clear();
  // Both kinds of centring vectors go into one list, the ordinary ones first, and
  // Num_Lattice_Points counts them together. Each loop is bounded by the stated count and by the
  // real length of the vector.
  for (int i = 0; i < mg.Centring_Count && i < static_cast<int>(mg.Centring_Vectors.size()); ++i)
    sg.Centring_Vectors.push_back(mg.Centring_Vectors[static_cast<std::size_t>(i)]);
  for (int i = 0; i < mg.Anticentring_Count && i < static_cast<int>(mg.Anticentring_Vectors.size()); ++i)
    sg.Centring_Vectors.push_back(mg.Anticentring_Vectors[static_cast<std::size_t>(i)]);
  sg.Num_Lattice_Points = static_cast<int>(sg.Centring_Vectors.size());
  sg.Centre_Text = mg.Centre_Text.view();
  sg.Centrosymmetry = mg.Centre_Code;
  sg.Centre_Coord = mg.Centre_Point;
  sg.Num_Reduced_Ops = mg.Reduced_Count;
  // The stated multiplicity is cut to what both operator lists really hold, and a negative value
  // becomes 0, so Ops and Op_Texts both end up Multiplicity long.
  const int n = std::min({mg.Multiplicity, static_cast<int>(mg.Operators.size()), static_cast<int>(mg.Operator_Text.size())});
  sg.Multiplicity = std::max(n, 0);
  sg.Ops.assign(mg.Operators.begin(), mg.Operators.begin() + sg.Multiplicity);
  sg.Op_Texts.clear();
  for (int i = 0; i < sg.Multiplicity; ++i) sg.Op_Texts.emplace_back(mg.Operator_Text[static_cast<std::size_t>(i)].view());
}

// Reads the parts of the header in the order they have in the file and stops at the first failure,
// leaving the error code for the caller to test. The steps depend on one another: the phase lines
// give Jbt, Isy and Nvk, which decide how everything after them is read.
void Read_Phase_Header(int n) {
  auto& ph = Phase_Tables(n);
  if (!read_name_and_commands(n)) return;
  if (!read_phase_lines(n)) return;
  const int j = std::abs(ph.Jbt);
  // Must be known before the space-group line is read, because a Shubnikov phase keeps that line
  // whole as the start of its group text.
  ph.Shubnikov_Phase = (j == 10 && ph.Isy == 2) || ph.Jbt == -6;
  if (j == 6) edit_mode_phase_name(ph);
  // Only the sign changes, so the j taken above stays valid.
  if (ph.Isy == -2 && ph.Jbt == -1) ph.Jbt = 1;
  if (j == 3 && ph.Command_Count > 0 && !read_hkl_file_names(n)) return;
  apply_pattern_defaults(n);
  if (ph.Dis != 0 || ph.Mom != 0 || tables::Phase_Tables.Ang(n) != 0) Job_Controls.Phase_Listing_Asked = true;
  // A negative Nvk asks for the opposite of every vector as well, which doubles the places needed,
  // so only half the table may be used.
  const int max_nvk = ph.Nvk < 0 ? tables::Max_Propagation_Vectors / 2 : tables::Max_Propagation_Vectors;
  if (std::abs(ph.Nvk) > max_nvk) {
    store_error({format_line("(a,i6,a,i3,a,i4)", {" Too many propagation vectors:", ph.Nvk, " in Phase: ", n,
                                                  " # limited to: ", ph.Nvk < 0 ? -max_nvk : max_nvk})});
    return;
  }
  // The sign moves into Nvk_Opposites and Nvk becomes a plain count: -2 is kept as "Y" and 2, and
  // write_phase_lines turns it back into -2.
  ph.Nvk_Opposites = ph.Nvk < 0 ? "Y" : "N";
  ph.Nvk = std::abs(ph.Nvk);
  if (ph.More != 0 && (ph.Jdi == 3 || ph.Jdi == 4) && !read_bond_valence_lines(n)) return;
  if (!read_space_group_line(n)) return;
  if (const std::string refusal = Phase_Refusal(n, false); !refusal.empty()) {
    store_error({refusal});
    return;
  }
  auto& sym = tables::Phase_Symmetry_Tables(n);
  // With Isy 0 the group comes from the symbol alone. A Shubnikov phase with Isy 0 also takes this
  // path and then has no magnetic group lines to read.
  if (ph.Isy == 0 && !build_group_from_symbol(n)) return;
  if (ph.Shubnikov_Phase) {
    if (ph.Isy != 0) read_magnetic_group(n);
    return;
  }
  // The symbol is not interpreted when Isy is not 0, so the multiplicities that a group would give
  // are set to 1 before the symmetry block is read.
  if (ph.Isy != 0) {
    ph.Spg_Symbol_Kind = 2;
    sym.Multiplicity_Int = 1;
    sym.Multiplicity_Real = 1.0f;
  }
  Read_Phase_Symmetry(n, ph.Spg_Symbol.view(), tables::Max_Operator_Matrices);
}

// ---- Writer -----------------------------------------------------------------

namespace {

void write_command_block(Control_File_Lines& out, int n) {
  auto& ph = Phase_Tables(n);
  if (ph.Command_Count <= 0) return;
  if (ph.Domain_Set_Index != 0) {
    auto& set = tables::Magnetic_Domain_Sets[static_cast<std::size_t>(ph.Domain_Set_Index)];
    // The last code of the last domain is set to zero, the second one if the set is chiral and the
    // first one otherwise. This changes the table itself and not just the text.
    if (set.nd >= 1) set.Population_Code[static_cast<std::size_t>(set.nd)][set.Chirality ? 1 : 0] = 0.0f;
    int d = 0;
    for (int c = 1; c <= ph.Command_Count; ++c) {
      auto& stored = ph.Command_Lines[static_cast<std::size_t>(c)];
      const std::string line = stored.str();
      const std::size_t colon = line.find(':');
      if (text::Upper_Case(line).find("MAGDOM") == std::string::npos || colon == std::string::npos) continue;
      // d counts the MAGDOM lines in the same order as read_domain did, which ties each line to
      // its own populations.
      if (++d > set.nd) break;
      const auto& pop = set.Population[static_cast<std::size_t>(d)];
      const auto& code = set.Population_Code[static_cast<std::size_t>(d)];
      const char* twin = set.Twin ? "TWIN" : "    ";
      // A domain read before the set turned chiral was read with one
      // population and one code, and is written so.
      const bool two = set.Chirality && d >= set.Chirality_From;
      const std::string values =
          two ? F(out, pop[0], 10, 5) + F(out, pop[1], 10, 5) + F(out, code[0], 8, 2) + F(out, code[1], 8, 2) + "    " + twin
                        : F(out, pop[0], 10, 5) + F(out, code[0], 8, 2) + "    " + twin;
      // Everything up to the colon is kept and the numbers after it are made anew: "MAGDOM
      // x,y,z:0.5 11.0" with unchanged values becomes "MAGDOM x,y,z:   0.50000   11.00". The
      // stored line is replaced too.
      stored = line.substr(0, colon + 1) + values;
    }
  }
  out.line("COMMANDS");
  for (int c = 1; c <= ph.Command_Count; ++c) out.line(ph.Command_Lines[static_cast<std::size_t>(c)].trimmed());
  out.line("END COMMANDS");
}

// Fills or cuts to exactly 20 characters, the width read_space_group_line gives to the symbol.
std::string a20(std::string_view s) { return runtime::Format_Text("(a20)", {s}); }

void write_phase_lines(Control_File_Lines& out, int n) {
  auto& ph = Phase_Tables(n);
  const int npatt = tables::Run_Dimensions.NPATT;
  // Halved only once the set-up has joined each vector by -k.
  const bool doubled = tables::Phase_Line_Tables(n).Vectors_Doubled;
  // With opposites, an Nvk of 4 after the doubling is written as -2, the number the user gave;
  // before the doubling an Nvk of 2 is written as -2 as well.
  const int nvk = ph.Nvk_Opposites == "Y" ? -(doubled ? ph.Nvk / 2 : ph.Nvk) : ph.Nvk;
  const int ang = tables::Phase_Tables.Ang(n);
  if (tables::Control_File_Head.Single_Pattern_Form && npatt == 1) {
    auto& pp = Phase_Pattern_Tables(n, 1);
    out.line("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More");
    out.line(I(out, ph.Nat, 4) + I(out, ph.Dis, 4) + I(out, ang, 4) + F(out, pp.Pr[0], 4, 1) + F(out, pp.Pr[1], 4, 1) +
             F(out, pp.Pr[2], 4, 1) + I(out, ph.Jbt, 4) + I(out, pp.Irf, 4) + I(out, ph.Isy, 4) + I(out, ph.Str, 4) +
             I(out, ph.Furth, 4) + F(out, ph.ATZ, 15, 3) + I(out, nvk, 4) + I(out, pp.Npr, 4) + I(out, ph.More, 4));
    out.line("!");
    if (ph.More != 0) {
      out.line("!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains");
      out.line(I(out, ph.Jvi, 4) + I(out, ph.Jdi, 4) + I(out, ph.Hel, 4) + I(out, ph.Sol, 4) + I(out, ph.Mom, 4) +
               I(out, ph.Ter, 4) + F(out, pp.Brind, 8, 4) + F(out, pp.RMua, 8, 4) + F(out, pp.RMub, 8, 4) +
               F(out, pp.RMuc, 8, 4) + I(out, pp.Jtyp, 5) + I(out, pp.Nsp_Ref, 7) + I(out, pp.Ph_Shift, 7) +
               I(out, ph.N_Domains, 7));
      out.line("!");
    }
    return;
  }
  out.line("!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More");
  out.line(I(out, ph.Nat, 4) + I(out, ph.Dis, 4) + I(out, ang, 4) + I(out, ph.Jbt, 4) + I(out, ph.Isy, 4) +
           I(out, ph.Str, 4) + I(out, ph.Furth, 4) + F(out, ph.ATZ, 16, 4) + I(out, nvk, 4) + I(out, ph.More, 4));
  if (ph.More != 0) {
    out.line("!Jvi Jdi Hel Sol Mom Ter  N_Domains");
    out.line(I(out, ph.Jvi, 4) + I(out, ph.Jdi, 4) + I(out, ph.Hel, 4) + I(out, ph.Sol, 4) + I(out, ph.Mom, 4) +
             I(out, ph.Ter, 4) + I(out, ph.N_Domains, 7));
  }
  out.line(format_line("(a,i3,a)", {"!Contributions (0/1) of this phase to the", npatt, " patterns"}));
  std::string contributions;
  for (int p = 1; p <= npatt; ++p) contributions += I(out, Phase_Pattern_Tables(n, p).Contribution, 2);
  out.line(contributions);
  for (int p = 1; p <= npatt; ++p) {
    auto& pp = Phase_Pattern_Tables(n, p);
    // The reader expects no lines for a pattern whose flag is 0, so none are written.
    if (pp.Contribution == 0) continue;
    // Also changes the table. read_phase_lines refuses such a phase when Irf is 0 and Job is above
    // 1, and a file written with 2 passes that test.
    if (std::abs(ph.Jbt) == 2) pp.Irf = 2;
    out.line(format_line("(a,i3)", {"!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#", p}));
    out.line(I(out, pp.Irf, 4) + I(out, pp.Npr, 4) + I(out, pp.Jtyp, 5) + I(out, pp.Nsp_Ref, 7) + I(out, pp.Ph_Shift, 7));
    out.line(format_line("(a,i3)", {"! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#", p}));
    out.line(F(out, pp.Pr[0], 7, 3) + F(out, pp.Pr[1], 7, 3) + F(out, pp.Pr[2], 7, 3) + F(out, pp.Brind, 7, 3) +
             F(out, pp.RMua, 7, 3) + F(out, pp.RMub, 7, 3) + F(out, pp.RMuc, 7, 3));
  }
  out.line("!");
}

void write_bond_valence_lines(Control_File_Lines& out, int n) {
  auto& ph = Phase_Tables(n);
  if (!(ph.Jdi == 3 || ph.Jdi == 4)) return;
  out.line("! Max_dst(dist) (angles)  Bond-Valence Calc.");
  out.line(F(out, ph.Max_dst_Distance, 12, 4) + F(out, ph.Max_dst_Angles, 12, 4) + "        " +
           runtime::Format_Text("(a3)", {ph.BV_Switch.view()}));
  if (ph.BV_Switch.trimmed() == "BVS") {
    out.line("!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions");
    out.line(I(out, ph.N_Cations, 8) + "    " + I(out, ph.N_Anions, 8) + "    " + "        " +
             F(out, ph.BV_Tolerance, 8, 2));
    // Only the counted names are written. A count of 0 still gives a line, because the reader asks
    // for one line of cations and one of anions.
    for (auto [names, count] : {std::pair{&ph.Cation_Names, ph.N_Cations}, std::pair{&ph.Anion_Names, ph.N_Anions}}) {
      std::string line;
      for (int i = 1; i <= count; ++i) line += (*names)[static_cast<std::size_t>(i)].str() + " ";
      out.line(line);
    }
  }
  out.line("!");
}

void write_space_group_line(Control_File_Lines& out, int n) {
  auto& ph = Phase_Tables(n);
  if (ph.Shubnikov_Phase) {
    // The group text goes back as it was read, beginning with the space-group line. The "Atom"
    // line that ended it was not stored, so it does not appear here.
    for (int i = 1; i <= ph.Magnetic_Group_Lines && i <= static_cast<int>(ph.Magnetic_Group_Text.size()); ++i)
      out.line(ph.Magnetic_Group_Text[static_cast<std::size_t>(i - 1)].trimmed());
    return;
  }
  const std::string prefix = ph.Spg_Symbol_Kind == 1 ? "HALL " : "";
  if (ph.Mag_Symmetry_Below == 1) {
    out.line(prefix + a20(ph.Spg_Symbol.view()) + " Magnetic symmetry below");
  } else if (ph.Spg_Symbol_Kind == 1) {
    out.line(prefix + a20(ph.Spg_Symbol.view()));
  } else {
    const int j = std::abs(ph.Jbt);
    // The reader skips this line as a comment while it looks for the symbol.
    out.line("!");
    out.line(a20(ph.Spg_Symbol.view()) +
             (j == 1 || j == 5 ? "     <--Space group symbol for hkl generation" : "     <--Space group symbol"));
  }
}

}  // namespace

void Write_Phase_Header(Control_File_Lines& out, int n) {
  auto& ph = Phase_Tables(n);
  // The atom writer's counters run on from phase to phase, so writing has to start with phase 1
  // for them to begin afresh.
  if (n == 1) Reset_Atom_Writer_Counters();
  const std::string rule = "!" + std::string(79, '-');
  out.line(rule);
  for (int p = 1; p <= tables::Run_Dimensions.NPATT; ++p) {
    const auto& pp = Phase_Pattern_Tables(n, p);
    // These headings begin with "!", so the reader passes over them on its way to the phase name;
    // the R_Bragg values are information for the user and are not read back.
    if (tables::Control_File_Head.Pattern_Use_Flags[static_cast<std::size_t>(p)] == 0 || pp.Contribution == 0) continue;
    out.line(format_line("(a,i3,a,i3,a)", {"!  Data for PHASE number: ", n, "  ==> Current R_Bragg for Pattern#", p, ": "}) +
             F(out, pp.R_Bragg, 8, 2));
  }
  out.line(rule);
  out.line(ph.Name.trimmed());
  out.line("!");
  // The order of these calls is the order in which Read_Phase_Header reads the parts, so neither
  // can be rearranged alone.
  write_command_block(out, n);
  write_phase_lines(out, n);
  write_bond_valence_lines(out, n);
  write_space_group_line(out, n);
  Write_Phase_Symmetry(out, n);
}

}  // namespace qv::control_file
