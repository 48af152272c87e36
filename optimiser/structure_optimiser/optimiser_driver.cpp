/*
 * Runs one optimisation job, from its .cfl file to the listing and the solution files.
 * Structure_Optimiser_Main calls the steps in a fixed order, and they hand data on through
 * Optimiser_Run, Observation_Data and Cost_Setup rather than by return values. The cost terms read
 * early decide which later steps do any work, and missing observation files switch terms off
 * again. A failure that leaves nothing to go on with stops the program inside the step, so the
 * main routine tests few results. The annealing gets the cost function as a callback and works on
 * a vector whose parameters were set up by the refinement codes.
 */
#include "optimiser/structure_optimiser/optimiser_driver.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "library/atoms/atom_listing.h"
#include "library/bond_valence/bv_config.h"
#include "library/core/module_error_state.h"
#include "library/optimisation_sf/alloc_tables.h"
#include "library/optimisation_sf/strf_data.h"
#include "library/optimisation_sf/strf_list.h"
#include "library/refinement_codes/apply_vector.h"
#include "library/refinement_codes/atom_code_lines.h"
#include "library/refinement_codes/listings.h"
#include "library/refinement_codes/refcodes_error.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/refinement_codes/restraints.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/structure/cell.h"
#include "library/structure_files/cfl_writer.h"
#include "library/structure_files/cif_writer.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "optimiser/annealing/annealing.h"
#include "optimiser/structure_optimiser/cost_function.h"
#include "optimiser/structure_optimiser/cost_setup.h"
#include "optimiser/structure_optimiser/observations.h"
#include "optimiser/structure_optimiser/optimiser_data.h"
#include "optimiser/structure_optimiser/output_files.h"
#include "optimiser/structure_optimiser/site_codes.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace qv::structure_optimiser {
namespace {

namespace rc = refinement_codes;
namespace sf = structure_files;

void console(std::string_view s) { runtime::Write_Record(6, s); }
// Needs the listing unit to be open, so it has no place before open_listing.
void listing(std::string_view s) { runtime::Write_Record(Optimiser_Run.listing, s); }
std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(runtime::Adjust_Left(s))); }

// A keyword line: the upper-cased, left-adjusted copy and the left-adjusted
// line with its case, so that both have the same columns.
struct Keyword_Line {
  std::string upper, kept;
};

// The first line that begins with the key wins. `key` must be upper case, because it is compared
// with the upper-cased copy; it is a plain prefix, so a longer word that starts with it matches
// too. A line shorter than the key simply does not match.
std::optional<Keyword_Line> find_keyword(std::string_view key) {
  const auto& lines = Optimiser_Run.input_lines;
  const int n = sf::usable_lines(lines);
  for (int i = 0; i < n; ++i) {
    Keyword_Line k;
    k.kept = runtime::Adjust_Left(lines.Lines[static_cast<std::size_t>(i)].view());
    k.upper = text::Upper_Case(k.kept);
    if (k.upper.compare(0, key.size(), key) == 0) return k;
  }
  return std::nullopt;
}

// From 1-based column `col` of `s`, cut at the first "!" of the line,
// left-adjusted and trimmed.
std::string value_from(const Keyword_Line& k, const std::string& s, std::size_t col) {
  // `col` may lie past the end of a line that holds the keyword alone; taking substr there would
  // throw, so such a line gives an empty value. For "HKL-OBS data.hkl ! run 2" and column 9 the
  // "!" is at index 17, 17 - 8 = 9 characters are kept, and trimming gives "data.hkl".
  std::string_view v = col - 1 < s.size() ? std::string_view(s).substr(col - 1) : std::string_view{};
  const std::size_t bang = k.upper.find('!');
  if (bang != std::string::npos) {
    // A comment that starts before the value column leaves no value; without this return the
    // unsigned subtraction below would wrap round.
    if (bang < col - 1) return {};
    v = v.substr(0, bang - (col - 1));
  }
  return trim(v);
}

bool active(int k) { return Cost_Setup.term_active[static_cast<std::size_t>(k)] == 1; }
// The flag and the weight are cleared together. any_term looks at the flags alone, so they decide
// whether the run can go on.
void switch_off(std::initializer_list<int> terms) {
  for (int k : terms) {
    Cost_Setup.term_active[static_cast<std::size_t>(k)] = 0;
    Cost_Setup.term_weight[static_cast<std::size_t>(k)] = 0.0f;
  }
}
bool any_term() {
  for (int k = 0; k < N_Cost_Terms; ++k)
    if (active(k)) return true;
  return false;
}

// The smaller of the count and the vector's size, so that loops over the atoms stay inside the
// vector.
int atom_count() {
  const auto& a = Optimiser_Run.atoms;
  return std::min<int>(a.N_Atoms, static_cast<int>(a.Atoms.size()));
}

// Does not return. The messages often come from blank-padded fixed-length texts, hence the
// trimming; the user can read them before the program ends, because the stop waits for Enter.
[[noreturn]] void fail(std::initializer_list<std::string_view> lines) {
  for (std::string_view s : lines) console(runtime::Trim_Right(s));
  Wait_Enter_And_Stop(Status_Failed);
}

void take_file_code() {
  auto& run = Optimiser_Run;
  if (runtime::Command_Argument_Count() >= 1) {
    // cut_file_code returns a view into its argument, so it is copied into a string within this
    // statement, while a temporary argument still exists.
    run.file_code = std::string(cut_file_code(runtime::Command_Argument(1)));
    Write_Optimiser_Banner(6);
  } else {
    Write_Optimiser_Banner(6);
    const std::string_view ask = " => Code of the file xx.cfl (give xx): ";
    // The prompt has no line end, so that the answer is typed behind it; the flush makes it appear
    // before the read blocks.
    runtime::Write_Bytes(6, ask.data(), ask.size());
    runtime::Flush_Unit(6);
    std::string answer;
    if (runtime::Read_Record(5, answer) != runtime::Io_Ok) runtime::Program_Stop(Status_No_Code);
    // Trimmed before the cut, so that blanks typed around the name do not matter, and again for
    // blanks left in front of the suffix.
    run.file_code = trim(cut_file_code(trim(answer)));
  }
  run.file_code = trim(run.file_code);
  // An empty code would lead to files named just ".cfl" and ".out", so the program stops before it
  // opens anything.
  if (run.file_code.empty()) runtime::Program_Stop(Status_No_Code);
}

void open_listing() {
  auto& run = Optimiser_Run;
  runtime::Open_Options o;
  // Replace means that the listing of an earlier run with the same code is overwritten.
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  const std::string name = run.file_code + ".out";
  if (runtime::Open_Unit(run.listing, name, o) != runtime::Io_Ok)
    runtime::Program_Stop(Status_Failed, " => The listing " + name + " cannot be created");
  Write_Optimiser_Banner(run.listing);
}

void read_structure() {
  auto& run = Optimiser_Run;
  const std::string cfl = run.file_code + ".cfl";
  if (!runtime::File_Exists(cfl)) {
    console(" File: " + run.file_code + ".cif (or .cfl) does'nt exist!");
    // The listing is closed before the wait, so it is complete on disk while the program sits at
    // the prompt.
    runtime::Close_Unit(run.listing);
    Wait_Enter_And_Stop(Status_Failed);
  }
  // Cleared before the read, which gets it as an output: the keyword searches and the later steps
  // work on these lines, not on the file.
  run.input_lines = sf::File_Lines_Type{};
  sf::Read_Structure_File(cfl, run.cell, run.space_group, run.atoms, "CFL", std::nullopt, nullptr, &run.input_lines);
  if (sf::Structure_Files_Error_State.flag) {
    console(sf::Structure_Files_Error_State.message.trimmed());
    runtime::Close_Unit(run.listing);
    Wait_Enter_And_Stop(Status_Failed);
  }
}

void list_input_and_read_costs() {
  auto& run = Optimiser_Run;
  cell::Print_Cell_Metrics(run.cell, run.listing);
  symmetry::Print_SpaceGroup_Info(run.space_group, run.listing);
  atoms::Print_Atom_List(run.atoms, 0, run.listing);
  // The vector is emptied and given 11 places per atom, so 4 atoms give 44. This has to come
  // before read_codes, which reads the codes of the refined parameters.
  rc::Refinable_Vector.Vector_Count = 0;
  rc::Alloc_Refinable_Vector(11 * atom_count());
  Readn_Set_CostFunctPars(run.input_lines);
  // The setup is listed after this test, so a rejected one is not written out.
  if (Cost_Error_State.flag) fail({Cost_Error_State.message.view()});
  Write_Cost_Setup(run.listing);
}

void read_restraints_file() {
  auto& run = Optimiser_Run;
  run.restraint_file_used = false;
  // RESTR_FILE counts only while one of the terms 2 to 4 is active; otherwise the line is ignored
  // and the flag stays false.
  if (active(2) || active(3) || active(4)) {
    if (const auto k = find_keyword("RESTR_FILE")) {
      // The name as written; the upper-case name only when that file is missing.
      run.restraint_file = value_from(*k, k->kept, 12);
      if (!runtime::File_Exists(run.restraint_file)) {
        const std::string up = value_from(*k, k->upper, 12);
        if (runtime::File_Exists(up)) run.restraint_file = up;
      }
      sf::Load_File_Lines(run.restraint_file, run.restraint_lines);
      if (sf::Structure_Files_Error_State.flag) fail({sf::Structure_Files_Error_State.message.view()});
      run.restraint_file_used = true;
    }
  }
  // The sizes come from one source, the separate file when it was loaded and the .cfl lines
  // otherwise. read_codes uses the same flag, but it reads both sources when the file is there.
  rc::Alloc_Restraint_Lists(run.restraint_file_used ? run.restraint_lines : run.input_lines);
}

void read_bvs_exclusions() {
  auto& run = Optimiser_Run;
  if (!active(5)) return;
  const int n = atom_count();
  // The zeros are the default and stay in place when the line is missing or cannot be read in
  // full.
  run.bvs_exclusion.assign(static_cast<std::size_t>(n), 0);
  const auto k = find_keyword("BVS_RESTR");
  if (!k || n == 0) return;
  const std::string values = value_from(*k, k->upper, 10);
  std::vector<int> v(static_cast<std::size_t>(n), 0);
  std::vector<runtime::In_Item> items;
  for (int& x : v) items.emplace_back(x);
  bool given = false;
  // Hands out the text once and then reports the end of the file. A list-directed read goes on to
  // further records until its items are filled, so with three atoms and "0 1" it meets the end,
  // and the function returns with the zeros unchanged.
  runtime::Record_Source src = [&](std::string& rec) {
    if (given) return runtime::Io_End_Of_File;
    given = true;
    rec = values;
    return runtime::Io_Ok;
  };
  if (runtime::List_Read(src, items) != runtime::Io_Ok) return;  // short or unreadable: no atom changes
  run.bvs_exclusion = v;
  auto& bv = Cost_Setup.bv_config;
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(v[static_cast<std::size_t>(i)]);
    // The flag is kept in the run's atoms and also in the bond-valence configuration, which has
    // its own atom list; both must agree, and that list may be shorter, hence the size test.
    run.atoms.Atoms[static_cast<std::size_t>(i)].Free_Var[4] = x;
    if (i < static_cast<int>(bv.Atoms.size())) bv.Atoms[static_cast<std::size_t>(i)].Free_Var[4] = x;
  }
}

// Reports without stopping: the run continues after a code error. The line number is given only
// when it is positive.
void report_code_error(std::string_view file) {
  if (!rc::Refcodes_Error_State.flag) return;
  console(rc::Refcodes_Error_State.message.trimmed());
  if (rc::Refcodes_Error_Line > 0)
    console(" => in " + std::string(file) + ", line " + std::to_string(rc::Refcodes_Error_Line));
}

// The refinement codes of the job, with the atoms that start on a special
// position read as the start asks (a random start searches every coordinate
// asked for); what their sites change is said on the console and in the
// listing.
void read_codes(bool random_start) {
  auto& run = Optimiser_Run;
  // The reader is passed as a callback. It starts by clearing all codes, so repeated calls do not
  // build on one another, and `report` lets the caller keep the messages of a pass quiet. The .cfl
  // lines come before the restraint file, and errors are reported after each so that the right
  // file is named.
  const auto read = [&](bool report) {
    rc::Clear_Refinement_Codes(run.atoms);
    rc::Read_Atom_Code_Lines(run.input_lines, 1, sf::usable_lines(run.input_lines), run.atoms, run.space_group);
    if (report) report_code_error(run.file_code + ".cfl");
    if (run.restraint_file_used) {
      rc::Read_Atom_Code_Lines(run.restraint_lines, 1, sf::usable_lines(run.restraint_lines), run.atoms,
                               run.space_group);
      if (report) report_code_error(run.restraint_file);
    }
  };
  const std::vector<Special_Site_Note> notes = Read_Codes_At_Special_Sites(random_start, read);
  if (!notes.empty()) listing("");
  for (const Special_Site_Note& note : notes)
    for (const std::string& line : Special_Site_Lines(note, random_start)) {
      console(line);
      listing(line);
    }
}

// Whether the annealing will start from random values: the conditions read
// ahead of their turn (which reports their failures) for their INITCON line.
bool random_start() {
  annealing::Anneal_Conditions_Type c;
  annealing::Set_Anneal_Conditions(Optimiser_Run.input_lines, c);
  // Drops any error of this early read; Structure_Optimiser_Main reads the same lines again and
  // stops there if they are wrong.
  lib::Clear_Error(annealing::Anneal_Error_State);
  return c.initconfig != 1;
}

void list_anti_bump() {
  const auto& cs = Cost_Setup;
  if (cs.anti_bump_count < 1) return;
  listing("");
  listing(runtime::Format_Text("(a,i5)", {" =>   Anti-Bump relations: ", cs.anti_bump_count}));
  listing(" => Repulsion of the form: (dmin/d)**power ");
  listing(" ");
  listing("   N.A-Bump   Minimal-Distance   Power    Species1  Species2");
  listing(" ===========================================================");
  for (int i = 0; i < cs.anti_bump_count; ++i) {
    const auto& r = cs.anti_bump[static_cast<std::size_t>(i)];
    listing(runtime::Format_Text("(i7,8x,f8.4,i11,9x,a2,9x,a2)", {i + 1, r.dmin, r.power, r.species1, r.species2}));
  }
}

void find_scene_and_local_opt() {
  auto& run = Optimiser_Run;
  run.scene_commands = " ";
  if (const auto k = find_keyword("KVS_CMD")) {
    run.scene_commands = value_from(*k, k->kept, 9);
    // A keyword without commands still asks for the scene, and the text then stays a single blank,
    // as in the default.
    if (run.scene_commands.empty()) run.scene_commands = " ";
    run.scene_wanted = true;
  }
  if (find_keyword("LOCAL_OPT")) run.local_optimisation = true;
}

void both(std::string_view s) {
  console(s);
  listing(s);
}

// The observations the active terms need.
void read_observations() {
  auto& run = Optimiser_Run;
  auto& od = Observation_Data;
  auto& cs = Cost_Setup;
  // The previous name is cleared, so a missing keyword and a name that matches no file end in the
  // same branch.
  run.hkl_file.clear();
  if (const auto k = find_keyword("HKL-OBS")) run.hkl_file = value_from(*k, k->kept, 9);
  if (run.hkl_file.empty() || !runtime::File_Exists(run.hkl_file)) {
    console(" => No hkl-file (or wrong name!) has been provided! ");
    // These are the terms for which the main routine calls this function. With them off it has
    // nothing more to read, and the main routine stops later if no other term is left.
    switch_off({0, 1, 7, 10, 11});
    return;  // the run goes on with the other terms
  }
  // Must be 0 unless the cut below sets it, because Read_Spr_Observations then takes the limit
  // from its own file.
  run.kept_reflections = 0;
  float dmin = 0.0f;
  if (const auto k = find_keyword("MIN-DSPACING")) {
    const std::string v = k->upper.size() > 13 ? k->upper.substr(13) : std::string();
    // A value that is missing, unreadable or not finite becomes 0, which means no resolution cut.
    if (runtime::List_Read_Text(v, {dmin}) != runtime::Io_Ok || !std::isfinite(dmin)) dmin = 0.0f;
  }
  // Term 7 decides how the file is read: as groups with a code column when it is active, as single
  // reflections otherwise.
  if (active(7))
    Read_Intensity_Groups(run.hkl_file, run.cell, run.space_group, true, run.observation_groups, run.reflections);
  else
    Read_Intensity_Observations(run.hkl_file, run.cell, run.space_group, true, run.reflections);
  if (Observations_Error_State.flag) {
    console(" => Error reading observations");
    console(Observations_Error_State.message.trimmed());
    runtime::Program_Stop(Status_Failed);
  }
  if (active(7))
    both(runtime::Format_Text("(a,i0,a,i0,a)", {" => Observations read from " + run.hkl_file + ": ",
                                                 run.observation_groups.N_Groups, " groups of ", run.reflections.NRef,
                                                 " reflections"}));
  else
    both(runtime::Format_Text("(a,i0)", {" => Observations read from " + run.hkl_file + ": ", run.reflections.NRef}));
  // The wavelength of the file replaces the one in the cost setup for terms 7, 10 and 11 alone;
  // with other terms the earlier value stays.
  if ((active(7) || active(10) || active(11)) && od.wavelength > 0.0f) cs.cost_wavelength = od.wavelength;

  if (dmin > 0.001f) {
    // sin(theta)/lambda equals 1/(2d), and 1 percent is added as a margin: dmin = 1.0 gives smax =
    // 0.505, so a reflection with s = 0.503 stays inside.
    const float smax = 0.5f / dmin * 1.01f;
    auto& refl = run.reflections;
    // The search stops at the first S beyond the limit and keeps that reflection as the last one:
    // if index 120 is the first beyond it, NRef becomes 121. This relies on the list being in
    // ascending S.
    for (int i = 0; i < refl.NRef; ++i)
      if (refl.Ref[static_cast<std::size_t>(i)].S > smax) {
        refl.NRef = i + 1;
        refl.Ref.resize(static_cast<std::size_t>(i + 1));
        // two_theta is cut with Ref so that both keep the same positions; it is empty when the
        // file gave no angles, hence the test.
        if (od.two_theta.size() > refl.Ref.size()) od.two_theta.resize(refl.Ref.size());
        run.kept_reflections = refl.NRef;
        break;
      }
    // The observed sum normalises the cost terms, so it is built again from what is left after the
    // cut.
    double sum = 0.0;
    if (active(7)) {
      auto& g = run.observation_groups;
      int kept = g.N_Groups;
      for (int i = 0; i < g.N_Groups; ++i) {
        const auto& grp = g.Groups[static_cast<std::size_t>(i)];
        // The first group whose last listed member lies past the cut ends the groups: if that is
        // index 25, groups 1 to 25 stay and the rest are dropped, even those whose reflections are
        // all in the list.
        if (!grp.index.empty() && grp.index.back() > refl.NRef) {
          kept = i;
          break;
        }
      }
      g.N_Groups = kept;
      g.Groups.resize(static_cast<std::size_t>(kept));
      for (const auto& grp : g.Groups) sum += grp.Gobs;
    } else {
      for (int i = 0; i < refl.NRef; ++i) sum += std::fabs(refl.Ref[static_cast<std::size_t>(i)].Fobs);
    }
    od.observed_sum = static_cast<float>(sum);
    const std::string a = runtime::Format_Text("(a,i5)", {" => Number of reflections to consider: ", refl.NRef});
    const std::string b = runtime::Format_Text("(a,f8.4)", {"    Resolution: ", dmin});
    both("");
    both(a);
    both(b);
    if (active(7)) both(runtime::Format_Text("(a,i5)", {" => Number of Observations to consider: ", run.observation_groups.N_Groups}));
  }
  // Written as a negated comparison so that NaN is refused as well as zero.
  if ((active(0) || active(1) || active(7)) && !(od.observed_sum > 0.0f))
    fail({" => The observed values of " + run.hkl_file + " sum to zero: nothing to fit"});

  if (active(10) || active(11)) {
    // One pass: WEIGHT lines count up to the PROFILE-OBS line.
    run.profile_file.clear();
    run.weight_given = false;
    const auto& lines = run.input_lines;
    for (int i = 0; i < sf::usable_lines(lines); ++i) {
      Keyword_Line k;
      k.kept = runtime::Adjust_Left(lines.Lines[static_cast<std::size_t>(i)].view());
      k.upper = text::Upper_Case(k.kept);
      if (k.upper.compare(0, 11, "PROFILE-OBS") == 0) {
        // Ends the pass, so a WEIGHT line further down has no effect; of several lines above it
        // the last one counts.
        run.profile_file = value_from(k, k.kept, 12);
        break;
      }
      if (k.upper.compare(0, 6, "WEIGHT") == 0) {
        run.weight_given = true;
        int w = 0;
        // A WEIGHT line without a readable number still counts as given, with kind 0.
        if (runtime::List_Read_Text(k.upper.size() > 6 ? k.upper.substr(6) : std::string(), {w}) != runtime::Io_Ok)
          w = 0;
        run.weight_kind = w;
      }
    }
    if (!run.profile_file.empty() && runtime::File_Exists(run.profile_file)) {
      Read_Spr_Observations(run.profile_file);
      if (Observations_Error_State.flag)
        fail({" => Error reading powder profile file", Observations_Error_State.message.view()});
      both(runtime::Format_Text("(a,i0)", {" => Profile points read from " + run.profile_file + ": ", od.npoints}));
      for (int p = 0; p < od.npoints; ++p) {
        const auto& pt = od.profile_points[static_cast<std::size_t>(p)];
        // With a cut applied the reader has already stopped at NRef. Without one its limit came
        // from the profile file, which may number more reflections than the list holds, so the two
        // files are compared here.
        if (pt.NRef2 > run.reflections.NRef)
          fail({" => Error reading powder profile file",
                run.profile_file + ": point " + std::to_string(p + 1) + " names reflection " +
                    std::to_string(pt.NRef2) + ", beyond the " + std::to_string(run.reflections.NRef) +
                    " reflections of " + run.hkl_file});
      }
      // Vector_Count is already set by read_codes. The difference has to be positive: 500 points
      // with 500 parameters are refused, 501 are accepted.
      if (run.weight_given && od.npoints - rc::Refinable_Vector.Vector_Count <= 0)
        fail({" => Number of profile points (N) must exceed the number of refinable parameters (P)",
              " => N = " + std::to_string(od.npoints) + ", P = " + std::to_string(rc::Refinable_Vector.Vector_Count)});
    } else {
      console(" => No profile-file (or wrong name!) has been provided! ");
      // A missing profile switches off just the two profile terms; terms that use the intensity
      // file go on.
      switch_off({10, 11});
    }
  }

  const float w = cs.cost_wavelength;
  // Zero stands for an unknown wavelength and is passed on as no value.
  const std::optional<float> lambda = w > 0.0f ? std::optional<float>(w) : std::nullopt;
  // Runs after the cut, so that the tables match the final reflection list. The list is calculated
  // only if they were set up, and one test after both calls covers either failure.
  optimisation_sf::Alloc_Strf_Tables(run.reflections, run.atoms, run.space_group, run.radiation.view(), lambda,
                                     run.listing);
  if (!optimisation_sf::Strf_Error_State.flag)
    optimisation_sf::Calc_Strf_List(run.atoms, run.space_group, run.reflections, run.radiation.view(), lambda);
  if (optimisation_sf::Strf_Error_State.flag)
    fail({" => Error in Structure factor calculations", optimisation_sf::Strf_Error_State.message.view()});
}

// The cell and the space group come from the run, but the atoms are passed in, because several
// configurations are written one after another. An existing file of that name is replaced.
void write_solution(const std::string& name, const atoms::Atom_Site_List_Type& at, const std::string& title) {
  auto& run = Optimiser_Run;
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  if (unit < 0 || runtime::Open_Unit(unit, name, o) != runtime::Io_Ok)
    fail({" => The file " + name + " cannot be created"});
  sf::Write_CFL(unit, run.cell, run.space_group, at, title);
  runtime::Close_Unit(unit);
}

}  // namespace

std::string_view cut_file_code(std::string_view text) {
  // Only a trailing ".cfl": run.cfl.v2 or run.cfl2 is a code of its own, and
  // never runs (and overwrites the outputs of) the job run.
  return os::name_stem(runtime::Trim_Right(text), ".cfl");
}

void Write_Optimiser_Banner(int unit) {
  const auto put = [&](std::string_view s) { runtime::Write_Record(unit, s); };
  put("");
  put("");
  put(std::string(41, ' ') + "T R E V A L O N");
  put(std::string(21, ' ') + "------ Global Optimization by Simulated Annealing ------");
  put(std::string(29, ' ') + "------  of Crystal Structures  ------");
  put(std::string(30, ' ') + "---- Version 0.5 February-2015 ----");
  put("    " + std::string(88, '*'));
  put("    * Optimizes X-tal structures against combined cost functions described in a *.CFL file *");
  put("    " + std::string(88, '*'));
  put("");
}

void Wait_Enter_And_Stop(int status) {
  console("");
  console(" => Press <Enter> to finish ...");
  runtime::Flush_Unit(6);
  std::string answer;
  // The result of the read is ignored on purpose: a closed or empty input must lead to the stop as
  // well.
  runtime::Read_Record(5, answer);
  runtime::Program_Stop(status);
}

// The single job from start to end; it leaves through Wait_Enter_And_Stop and so does not return
// to its caller.
void Structure_Optimiser_Main() {
  namespace an = annealing;
  Reset_Optimiser_Run();
  auto& run = Optimiser_Run;
  auto& cs = Cost_Setup;
  take_file_code();
  // A job file that is no text, or holds a line longer than the readers
  // take, is refused before the listing is made.
  if (const std::string why = runtime::Check_Text_File(run.file_code + ".cfl"); !why.empty())
    runtime::Program_Stop(Status_Failed, " => " + why + ": no output file is written");
  open_listing();
  read_structure();
  list_input_and_read_costs();
  // These steps depend on one another: the terms read above decide whether the restraint file is
  // loaded, and read_codes then takes codes from its lines as well.
  read_restraints_file();
  read_bvs_exclusions();
  read_codes(random_start());
  list_anti_bump();
  rc::List_Refinable_Params(run.atoms, run.space_group, run.listing);
  find_scene_and_local_opt();
  if (active(0) || active(1) || active(7) || active(10) || active(11)) read_observations();
  // Tested after read_observations, which may have switched off the last active term.
  if (!any_term()) fail({" => No cost function is active: nothing to optimise"});

  an::Anneal_Conditions_Type cond;
  // The module's routines set its error state but never clear it on success.
  lib::Clear_Error(an::Anneal_Error_State);
  an::Set_Anneal_Conditions(run.input_lines, cond);
  if (an::Anneal_Error_State.flag)
    fail({" => Error setting Simulated Annealing conditions", an::Anneal_Error_State.message.view()});
  an::Write_Anneal_Conditions(run.listing, cond);
  run.cpu_start = runtime::Cpu_Seconds();

  auto& rv = rc::Refinable_Vector;
  const int n = rv.Vector_Count;
  // Views into the refinable vector, not copies, so its arrays must not be reallocated while they
  // are in use. The max keeps a negative count from becoming a huge size.
  const lib::Matrix_View<const float> bounds(rv.Vector_Bounds.data(), 3, std::max(n, 0));
  const std::span<const int> bcond(rv.Vector_Conditions.data(), static_cast<std::size_t>(std::max(n, 0)));
  const std::span<const an::Vector_Name_Text> names(rv.Vector_Names.data(), static_cast<std::size_t>(std::max(n, 0)));
  const std::span<const float> values(rv.Vector_Values.data(), static_cast<std::size_t>(std::max(n, 0)));
  std::optional<an::Anneal_Scene> scene;
  if (run.scene_wanted)
    scene = an::Anneal_Scene{run.file_code + ".kvs  " + trim(run.scene_commands),
                             [](std::string_view text, std::span<const float, an::Max_Anneal_Params> v, float c) {
                               Write_KVS(text, v, c);
                             }};
  const an::Cost_Function_Callback cost = [](std::span<const float> v, float& c) { General_Cost_Function(v, c); };

  an::Anneal_State_Type state;
  an::Anneal_Multi_State_Type multi;
  // One configuration uses `state`, several use `multi`. The other object stays unfilled, so the
  // choice made here has to be followed in the steps below.
  const bool single = cond.num_conf == 1;
  if (single)
    an::Set_Anneal_State(n, bcond, bounds, names, values, state);
  else
    an::Set_Anneal_Multi_State(n, cond.num_conf, bcond, bounds, names, values, multi);
  if (an::Anneal_Error_State.flag)
    fail({" => Error setting Simulated Annealing State Vector", an::Anneal_Error_State.message.view()});
  if (single) {
    an::Write_Anneal_State(run.listing, state, "INITIAL STATE");
    an::Simanneal_Gen(cost, cond, state, run.listing, std::nullopt, scene);
  } else {
    an::Write_Anneal_Multi_State(run.listing, multi, "INITIAL STATE");
    // LOCAL_OPT matters here alone; with a single configuration the setting is not looked at.
    if (run.local_optimisation)
      an::SimAnneal_MultiConf_LocOpt(cost, cond, multi, run.listing, std::nullopt, scene);
    else
      an::SimAnneal_MultiConf(cost, cond, multi, run.listing, std::nullopt, scene);
  }
  // A run the algorithm refused has no result to write.
  if (an::Anneal_Error_State.flag) fail({an::Anneal_Error_State.message.view()});
  if (single)
    an::Write_Anneal_State(run.listing, state, "FINAL STATE");
  else
    an::Write_Anneal_Multi_State(run.listing, multi, "FINAL STATE", true);
  // The solutions are built on this copy, so writing several configurations leaves run.atoms,
  // which the final listings use, unchanged.
  run.result_atoms = run.atoms;

  if (single) {
    write_solution(run.file_code + "_sol.cfl", run.result_atoms,
                   runtime::Format_Text("(a,f12.2)", {"  Best Configuration found by Simanneal_Gen,  cost=", state.cost}));
  } else {
    for (int l = 1; l <= multi.nconf; ++l) {
      const auto& st = multi.state[static_cast<std::size_t>(l - 1)];
      // Loads the configuration's values into the shared vector, from which Apply_Vector_To_Atoms
      // moves them into the atoms. The vector therefore ends up holding the last configuration.
      for (int i = 0; i < std::min(n, static_cast<int>(st.size())); ++i)
        rv.Vector_Values[static_cast<std::size_t>(i)] = st[static_cast<std::size_t>(i)];
      rc::Apply_Vector_To_Atoms(run.result_atoms, "V");
      // i2.2 pads with a zero, so configuration 3 of the job "run" goes to run_sol03.cfl.
      const std::string name = run.file_code + runtime::Format_Text("(a,i2.2,a)", {"_sol", l, ".cfl"});
      write_solution(name, run.result_atoms,
                     runtime::Format_Text("(a,i2,a,f12.2)", {"  Configuration #", l, " found by SimAnneal_MultiConf,  cost=",
                                                             multi.cost[static_cast<std::size_t>(l - 1)]}));
    }
  }

  Write_Final_Costs(run.listing);
  atoms::Print_Atom_List(run.atoms, 0, run.listing);
  if (active(1)) List_Reflection_Fit(run.listing, run.reflections, run.radiation.view());
  // Comes after the reflection listing because it replaces the scale that listing prints with.
  if (active(7)) List_Group_Fit(run.listing, run.observation_groups, run.reflections, run.radiation.view());
  if (active(2) || active(3) || active(4)) rc::Report_Restraint_Fit(run.atoms, run.listing);
  if (active(5) || active(6)) bond_valence::Calc_BVS(cs.bv_config, &run.listing);
  if (active(10) || active(11)) Write_Profile_Prf(run.file_code);
  run.cif_title = " CIF file generated by Trevalon ";
  sf::Write_CIF_Submission_Form(run.file_code + "_gen.cif", 2, run.cif_title.view(), run.cell, run.space_group,
                                run.atoms);
  Write_Optimised_Vesta();

  console(" Normal End of: PROGRAM FOR OPTIMIZING X-TAL STRUCTURES ");
  console(" Results in File: " + run.file_code + ".out");
  // Processor time, not elapsed time, counted from just before the annealing was set up; reading
  // the input is left out. A value of 90 seconds is also shown as 1.50 minutes.
  const double t = runtime::Cpu_Seconds() - run.cpu_start;
  console(runtime::Format_Text("(a,f10.2,a)", {"  CPU-Time: ", t, " seconds"}));
  console(runtime::Format_Text("(a,f10.2,a)", {"  CPU-Time: ", t / 60.0, " minutes"}));
  listing("");
  listing(runtime::Format_Text("(a,f10.2,a)", {"  CPU-Time: ", t, " seconds"}));
  // Closed before the final prompt, so that the results can be opened while the program waits for
  // Enter.
  runtime::Close_Unit(run.listing);
  Wait_Enter_And_Stop(Status_Done);
}

}  // namespace qv::structure_optimiser
