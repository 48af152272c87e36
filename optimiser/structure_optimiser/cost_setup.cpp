/*
 * Turns the command lines of a job into the state that the cost evaluation works from, and prints
 * two summaries of it. Anti-bump relations are collected in a pass of their own; a second pass
 * takes the other commands in file order, so earlier lines can affect later ones. Only then are
 * the weights scaled and, for the terms that need them, the atoms copied and the neighbour tables
 * sized. Results go to Cost_Setup and Cost_Error_State, which exist once per thread, and to
 * Optimiser_Run, whose atoms and space group must be filled beforehand.
 */
#include "optimiser/structure_optimiser/cost_setup.h"

#include <algorithm>
#include <string>

#include "library/geometry/coordination.h"
#include "library/geometry/geometry_error.h"
#include "library/instruments/console_messages.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::structure_optimiser {

// The position in this array is the term index used by term_active, term_weight and term_cost.
// Keywords must stay lower case, because they are searched for in a lower-cased line, and none may
// be contained in another, or one word would switch on two terms.
const std::array<std::string_view, N_Cost_Terms> Cost_Term_Keywords = {
    "f2obs-f2cal", "fobs-fcal",   "dis-restr",    "ang-restr",  "tor-restr",      "bond-valence",
    "bvs_coulomb", "fofc-powder", "coordination", "anti_bump",  "powder_profile", "powder_wprofile"};

namespace {

// Labels of the set-up listing; the final listing differs for terms 0 and 11.
constexpr std::array<std::string_view, N_Cost_Terms> setup_labels = {
    "  => Cost(F2obs-F2cal): Optimization of C0=Sum|F2obs-F2cal|/Sum|F2obs|, with weight: ",
    "  => Cost(Fobs-Fcal): Optimization of C1=Sum|Fobs-Fcal|/Sum|Fobs|, with weight: ",
    "  => Cost(dis-restr): Optimization of C2=Sum{w(dobs-dcal)^2}, w=1/var(d),with weight: ",
    "  => Cost(Ang-restr): Optimization of C3=Sum{w(Ang_obs-Ang_cal)^2}, w=1/var(Ang),with weight: ",
    "  => Cost(Tor-restr): Optimization of C4=Sum{w(Tor_obs-Tor_cal)^2}, w=1/var(Tor),with weight: ",
    "  => Cost(bond-valence): Optimization of C5=Sum{|q-BVS|/tot_Atoms}, with weight: ",
    "  => Cost(Coulomb): Optimization of C6=Sum{qi qj/dij},          with weight: ",
    "  => Cost(FoFc-Powder): Optimization of C7=Sum|Gobs-Sum(Fcal)|/Sum|Gobs|, with weight: ",
    "  => Cost(Coordination): Optimization of C8=Sum|Coord-Efcn|/Sum|Coord|, with weight: ",
    "  => Cost(Anti_Bump): Optimization of C9=Sum{(dmin/d)**power}, with weight: ",
    "  => Cost(Powder_Profile): Optimization of C10=Sum{|yiobs-yicalc|/|yiobs|}, with weight: ",
    "  => Cost(Powder_WProfile): Optimization of C11=Sum{w(yiobs-yicalc)^2/(N-P)}=Chi2, with weight: "};
constexpr std::string_view bvs_coulomb_first_label =
    "  => Cost(bond-valence): Optimization of C5=Sum{|q-BVS|/tot_Atoms}}, with weight: ";
constexpr std::string_view final_label_0 =
    "  => Cost(F2obs-F2cal): Optimization of C1=Sum|F2obs-F2cal|/Sum|F2obs|, with weight: ";
constexpr std::string_view final_label_11 =
    "  => Cost(Powder_WProfile): Optimization of C11=Sum{w(yiobs-yicalc)^2/(N-P)}, with weight: ";

void put(int unit, std::string_view line) { runtime::Write_Record(unit, line); }

// The text from 1-based column `col` on ("" beyond the end).
std::string_view from_column(std::string_view s, std::size_t col) {
  // Testing the size first keeps substr from throwing on a line that is shorter than the column
  // asked for.
  return col - 1 < s.size() ? s.substr(col - 1) : std::string_view{};
}

// One real read list-directed from the text; false when none reads.
bool read_real(std::string_view text, float& v) {
  // Reads into a local, so a failed read leaves v as it was; callers rely on this to keep their
  // defaults.
  float x = 0.0f;
  if (runtime::List_Read_Text(text, {x}) != runtime::Io_Ok) return false;
  v = x;
  return true;
}

void read_anti_bump(const structure_files::File_Lines_Type& lines) {
  Cost_Setup_Type& cs = Cost_Setup;
  const int n = structure_files::usable_lines(lines);
  // The first pass only counts, to reserve the space once and to leave early when there are no
  // such lines; the second pass does the reading.
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const std::string low = text::Lower_Case(runtime::Adjust_Left(lines.Lines[static_cast<std::size_t>(i)].view()));
    if (low.compare(0, 6, "damin ") == 0) ++count;
  }
  if (count == 0) return;
  cs.anti_bump.reserve(static_cast<std::size_t>(count));
  bool dropped = false;
  for (int i = 0; i < n; ++i) {
    const std::string_view line = lines.Lines[static_cast<std::size_t>(i)].view();
    const std::string low = text::Lower_Case(runtime::Adjust_Left(line));
    if (low.compare(0, 6, "damin ") != 0) continue;
    Anti_Bump_Relation r;
    // Column 7 of the line as written: an indented line reads the wrong
    // columns and is dropped.
    const int io = runtime::List_Read_Text(from_column(line, 7), {r.species1, r.species2, r.dmin, r.power});
    // With "damin Zn O 2.5 6" the text from column 7 is "Zn O 2.5 6". One leading blank still
    // works, since column 7 is then the blank behind the keyword; with two, the "n" of the keyword
    // is taken as the first species and everything shifts by one.
    if (io != runtime::Io_Ok) {
      dropped = true;
      continue;
    }
    cs.anti_bump.push_back(r);
  }
  if (dropped) instruments::Write_Console_Line(" => Warning: some anti-bump relations are badly written! ");
  // Taken from the vector and not from `count`, which includes the dropped lines.
  cs.anti_bump_count = static_cast<int>(cs.anti_bump.size());
}

// One `opti` line: every term keyword found switches its term on.
void read_opti(std::string_view line, bool coor_read) {
  // Every term is set on each call, found or not, so a later `opti` line replaces an earlier one
  // instead of adding to it. The weight is the number right behind the keyword: "opti dis-restr
  // anti_bump 2" gives term 2 the default weight 1, because "anti_bump" does not read as a number,
  // and term 9 the weight 2.
  Cost_Setup_Type& cs = Cost_Setup;
  for (int k = 0; k < N_Cost_Terms; ++k) {
    const std::size_t at = line.find(Cost_Term_Keywords[static_cast<std::size_t>(k)]);
    if (at == std::string_view::npos) {
      cs.term_active[static_cast<std::size_t>(k)] = 0;
      cs.term_weight[static_cast<std::size_t>(k)] = 0.0f;
      continue;
    }
    const std::string_view rest = line.substr(at + Cost_Term_Keywords[static_cast<std::size_t>(k)].size());
    if (k == 6) {
      float w5 = 1.0f, w6 = 1.0f;
      // Both weights go back to 1 if either fails to read, so a half-read pair is never used.
      if (runtime::List_Read_Text(rest, {w5, w6}) != runtime::Io_Ok) w5 = w6 = 1.0f;
      cs.term_active[6] = 1;
      // Term 5 gets a weight here while its own term_active may stay 0; the summaries therefore
      // print term 5 together with term 6. The loop has already handled term 5, so this weight
      // also overrides one given behind "bond-valence" on the same line.
      cs.term_weight[5] = w5;
      cs.term_weight[6] = w6;
      continue;
    }
    // Coordination can be switched on only if the latest `coor` line before this one was read
    // successfully; a `coor` line further down comes too late.
    if (k == 8 && !coor_read) {
      cs.term_active[8] = 0;
      cs.term_weight[8] = 0.0f;
      continue;
    }
    float w = 1.0f;
    if (!read_real(rest, w)) w = 1.0f;
    cs.term_active[static_cast<std::size_t>(k)] = 1;
    cs.term_weight[static_cast<std::size_t>(k)] = w;
  }
}

// The expected coordination numbers into free variable 4 of every atom.
bool read_coordination(std::string_view line) {
  auto& at = Optimiser_Run.atoms;
  const int n = std::min<int>(at.N_Atoms, static_cast<int>(at.Atoms.size()));
  // The line arrives left-adjusted, so columns count from its first letter. "coordination" fills
  // exactly 12 columns, and the values may follow directly; a shorter keyword must be padded with
  // blanks. Text beyond column 132 is ignored.
  std::string_view values = from_column(line.substr(0, std::min<std::size_t>(line.size(), 132)), 13);
  std::vector<float> c(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
  bool ok = n > 0;
  if (ok) {
    std::vector<runtime::In_Item> items;
    for (float& v : c) items.emplace_back(v);
    const std::string text(values);
    std::size_t k = 0;
    runtime::Record_Source src = [&](std::string& rec) {
      // Only one record is offered. If it holds too few values, the request for a second meets the
      // end of file and the read fails, so a list cannot continue on the next line.
      if (k++ > 0) return runtime::Io_End_Of_File;
      rec = text;
      return runtime::Io_Ok;
    };
    ok = runtime::List_Read(src, items) == runtime::Io_Ok;
  }
  // All or nothing: a failed read sets every atom to 0, which also wipes the numbers of an earlier
  // `coor` line.
  for (int i = 0; i < n; ++i) at.Atoms[static_cast<std::size_t>(i)].Free_Var[3] = ok ? c[static_cast<std::size_t>(i)] : 0.0f;
  return ok;
}

// Must run after all commands are read: the atom copies take the expected coordination numbers
// with them, the species use the final tolerance and the tables the final dmax. Each stage ends
// the set-up on an error, so the message kept is that of the first failure.
void set_up_bond_valence() {
  Cost_Setup_Type& cs = Cost_Setup;
  Optimiser_Run_Type& run = Optimiser_Run;
  const int n = std::min<int>(run.atoms.N_Atoms, static_cast<int>(run.atoms.Atoms.size()));
  if (n <= 0) {
    Cost_Error_State.set(" Fatal Error: 0 atoms! => Atom-list must be allocated before calling Readn_Set_CostFunctPars");
    return;
  }
  // Cleared first, because an error left by earlier work would otherwise be taken for a failure of
  // this set-up.
  bond_valence::Reset_BV_Error();
  bond_valence::Allocate_BV_Config(n, cs.bv_config);
  for (int i = 0; i < n; ++i) cs.bv_config.Atoms[static_cast<std::size_t>(i)] = run.atoms.Atoms[static_cast<std::size_t>(i)];
  const int mult = run.space_group.Multiplicity;
  bond_valence::Species_Options opt;
  opt.general_multiplicity = &mult;
  opt.tolerance = &cs.bv_tolerance;
  bond_valence::Set_Config_Species(cs.bv_config, opt);
  if (bond_valence::BV_Error_State.flag) {
    Cost_Error_State.set(bond_valence::BV_Error_State.message.trimmed());
    return;
  }
  geometry::Reset_Geometry_Error();
  geometry::Allocate_Coordination_Tables(run.atoms, mult, cs.dmax, cs.max_coor);
  if (geometry::Geometry_Error_State.flag) {
    Cost_Error_State.set(geometry::Geometry_Error_State.message.trimmed());
    return;
  }
  // Anti-bump alone needs the species and the neighbour tables but no bond-valence parameters, so
  // a pair without parameters cannot stop such a job.
  if (cs.term_active[5] == 1 || cs.term_active[6] == 1) {
    bond_valence::Set_Config_BV_Params(cs.bv_config);
    if (bond_valence::BV_Error_State.flag) Cost_Error_State.set(bond_valence::BV_Error_State.message.trimmed());
  }
}

}  // namespace

void Readn_Set_CostFunctPars(const structure_files::File_Lines_Type& lines) {
  // The reset also clears `primed`, which records that a full evaluation has filled the tables;
  // tables from a previous job must not count as current.
  Cost_Setup = Cost_Setup_Type{};
  Cost_Error_State.clear();
  Cost_Setup_Type& cs = Cost_Setup;
  Optimiser_Run.radiation = "NUC";

  read_anti_bump(lines);

  bool coor_read = false;
  const int n = structure_files::usable_lines(lines);
  for (int i = 0; i < n; ++i) {
    std::string line = text::Lower_Case(runtime::Adjust_Left(lines.Lines[static_cast<std::size_t>(i)].view()));
    // The length test comes first, so line[0] is never read from an empty line.
    if (runtime::Trimmed_Length(line) == 0 || line[0] == '!' || line[0] == '#') continue;
    const std::size_t bang = line.find('!');
    if (bang != std::string::npos) line.resize(bang);
    // All four characters count: "tol " needs its blank, and a line holding just "tol" matches
    // nothing. Unknown keys are skipped without a message.
    const std::string_view key = std::string_view(line).substr(0, std::min<std::size_t>(4, line.size()));
    if (key == "opti") {
      read_opti(line, coor_read);
    } else if (key == "coor") {
      coor_read = read_coordination(line);
    } else if (key == "dmax") {
      // Beyond 10 angstrom the neighbour tables would hold millions of
      // entries per atom: such a value is taken as unreadable.
      float d = 0.0f;
      // The comparisons also reject a NaN, for which both are false.
      if (read_real(from_column(line, 5), d) && d > 0.0f && d <= Max_Dmax) cs.dmax = d;
    } else if (key == "tol ") {
      read_real(from_column(line, 5), cs.bv_tolerance);
    } else if (key == "radi") {
      // Two separate tests, so a line that names both kinds ends as "ELE"; a line with neither
      // keeps the current radiation.
      if (line.find("xra") != std::string::npos || line.find("x-ra") != std::string::npos)
        Optimiser_Run.radiation = "XRA";
      if (line.find("elect") != std::string::npos) Optimiser_Run.radiation = "ELE";
    } else if (key == "wave") {
      read_real(from_column(line, 5), cs.cost_wavelength);
    }
  }

  // Done after the whole file, since a later `coor` line may have changed the numbers, and before
  // the weights are scaled, so that a term switched off here takes no share. Expected numbers 4, 4
  // and 2 sum to 10 and give coord_norm = 10.
  if (cs.term_active[8] == 1) {
    const auto& at = Optimiser_Run.atoms;
    float sum = 0.0f;
    const int na = std::min<int>(at.N_Atoms, static_cast<int>(at.Atoms.size()));
    for (int i = 0; i < na; ++i) sum += at.Atoms[static_cast<std::size_t>(i)].Free_Var[3];
    if (sum > 0.0f) {
      cs.coord_norm = 100.0f / sum;
    } else {
      // No expected coordination at all: the term has nothing to compare.
      cs.term_active[8] = 0;
      cs.term_weight[8] = 0.0f;
      instruments::Write_Console_Line(
          " => Warning: the expected coordination numbers sum to zero: coordination term switched off");
    }
  }

  // Weights 3 and 1 become 0.75 and 0.25. The sum runs over all weights, whether or not
  // term_active is set, because term 5 may carry one through "bvs_coulomb". A total of 0, as when
  // no term is on, is left undivided.
  float total = 0.0f;
  for (float w : cs.term_weight) total += w;
  if (total != 0.0f)
    for (float& w : cs.term_weight) w /= total;

  if (cs.term_active[5] == 0 && cs.term_active[6] == 0 && cs.term_active[9] == 0) return;
  set_up_bond_valence();
}

// The weights shown are the scaled ones, not those typed in the input.
void Write_Cost_Setup(int unit) {
  const Cost_Setup_Type& cs = Cost_Setup;
  put(unit, "");
  put(unit, "==================================");
  put(unit, "= Cost functions to be minimized =");
  put(unit, "==================================");
  put(unit, "");
  for (int k = 0; k < N_Cost_Terms; ++k) {
    if (cs.term_active[static_cast<std::size_t>(k)] != 1) continue;
    if (k == 6) {
      put(unit, runtime::Format_Text("(a,f8.4)", {bvs_coulomb_first_label, cs.term_weight[5]}));
      put(unit, runtime::Format_Text("(a,f8.4)", {setup_labels[6], cs.term_weight[6]}));
      continue;
    }
    put(unit, runtime::Format_Text("(a,f8.4)", {setup_labels[static_cast<std::size_t>(k)],
                                               cs.term_weight[static_cast<std::size_t>(k)]}));
  }
}

// Prints whatever the last evaluation left in term_cost; before any evaluation these are the zeros
// of the reset.
void Write_Final_Costs(int unit) {
  const Cost_Setup_Type& cs = Cost_Setup;
  put(unit, "");
  put(unit, "=====================================");
  put(unit, "= Final Cost of minimized functions =");
  put(unit, "=====================================");
  put(unit, "");
  const auto row = [&](std::string_view label, float w, float c) {
    put(unit, runtime::Format_Text("(a,f8.4,a,f12.4)", {label, w, "  Final Cost: ", c}));
  };
  for (int k = 0; k < N_Cost_Terms; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    if (cs.term_active[kk] != 1) continue;
    if (k == 6) {
      row(bvs_coulomb_first_label, cs.term_weight[5], cs.term_cost[5]);
      row(setup_labels[6], cs.term_weight[6], cs.term_cost[6]);
      continue;
    }
    const std::string_view label = k == 0 ? final_label_0 : k == 11 ? final_label_11 : setup_labels[kk];
    row(label, cs.term_weight[kk], cs.term_cost[kk]);
    if (k >= 8) put(unit, "");
    if (k == 8) {
      const auto& bv = cs.bv_config;
      const int na = std::min<int>(bv.Num_Atoms, static_cast<int>(bv.Atoms.size()));
      for (int i = 0; i < na; ++i) {
        const auto& a = bv.Atoms[static_cast<std::size_t>(i)];
        // Atoms whose expected coordination was given as 0 are left out of the list. For the
        // others the expected number is printed first, then the calculated one from free variable
        // 3.
        if (a.Free_Var[3] < 0.001f) continue;
        put(unit, runtime::Format_Text("(a,a,2f8.4)", {"  Obs-Calc Coordination for Atom ", a.Label,
                                                       a.Free_Var[3], a.Free_Var[2]}));
      }
    }
  }
}

}  // namespace qv::structure_optimiser
